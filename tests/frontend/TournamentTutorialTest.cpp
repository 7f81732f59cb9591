#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "architecture/events/GameEvent.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "frontend/DailyGiftHandler.h"
#include "frontend/MainMenuHandler.h"
#include "frontend/PopupsManager.h"
#include "frontend/TournamentTutorial.h"
#include "frontend/TutorialHand.h"
#include "preferences/PreferenceHandler.h"
#include "scenes/FrontEndScenes.h"
#include "scenes/PlatformSystems.h"
#include "scenes/templates/Popups.h"

using namespace engine;
using Hint = TournamentTutorial::Hint;

namespace {

constexpr float kDt = 1.f / 60.f;
class TournamentTutorialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Get().Reset();
    scenes::EnsurePlatformSystems(rt);
    scenes::RegisterFrontEndScenes(rt);
    scenes::RegisterPopupTemplates();
  }
  void TearDown() override { Input::Get().Reset(); }

  static void Prefs(int firstMatch, int gift, int powerup) {
    PreferenceHandler::MenuFirstTime = firstMatch;
    PreferenceHandler::DailyGiftTutorial = gift;
    PreferenceHandler::PowerupTutorial = powerup;
  }
  // The menu at `screen` pixels; `absent`: a button the menu leaves off, as it does for a screen
  // missing from the build, with the hints run again over the menu without it.
  void OpenMenu(const char* absent = nullptr, Vec2 screen = {1280, 720}) {
    rt.GetSystem<ui::UiSystem>()->SetScreenSize(screen);
    rt.scenes().LoadSceneNow("MainMenu");
    rt.RunFrames(3, kDt);
    if (absent) {
      GameObject* go = nullptr;
      if (auto* m = rt.FindObjectOfType<MainMenuHandler>())
        for (ui::Button* b : m->gameObject().GetComponentsInChildren<ui::Button>(true))
          if (b->gameObject().name() == absent) go = &b->gameObject();
      ASSERT_NE(go, nullptr) << absent;
      go->SetActive(false);
      rt.assets().Get<BaseArchitecture::Events::GameEvent>("Events/onMenuTutorial")->Invoke();
      rt.RunFrames(2, kDt);
    }
    menu = rt.FindObjectOfType<MainMenuHandler>();
    tutorial = rt.FindObjectOfType<TournamentTutorial>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(tutorial, nullptr);
    for (ui::Button* b : menu->gameObject().GetComponentsInChildren<ui::Button>()) {
      Ref<ui::Button> ref(b);
      clicks[b->gameObject().name()] = 0;
      std::string name = b->gameObject().name();
      b->onClick.AddListener([this, name] { ++clicks[name]; });
      buttons.push_back(ref);
    }
  }
  void Tap(Vec2 p) {
    Input::Get().BeginFrame();
    Input::Get().PointerDown(0, p);
    rt.Step(kDt);
    Input::Get().BeginFrame();
    Input::Get().PointerUp(0, p);
    rt.Step(kDt);
  }
  void TapButton(const std::string& name) {
    for (auto& b : buttons)
      if (b.get() && b->gameObject().name() == name) return Tap(ui::GetRect(&b->gameObject())->ScreenCenter());
    ADD_FAILURE() << "no button " << name;
  }
  // The menu's shown buttons that a tap reaches. Taps only those expected off, so nothing opens.
  std::vector<std::string> Responding(const std::vector<std::string>& expectedOn) {
    std::vector<std::string> on;
    for (auto& b : buttons) {
      ui::Button* button = b.get();
      if (!button || !button->gameObject().activeInHierarchy()) continue;
      const std::string name = button->gameObject().name();
      bool expected = std::find(expectedOn.begin(), expectedOn.end(), name) != expectedOn.end();
      if (!expected) {
        int before = clicks[name];
        Tap(ui::GetRect(&button->gameObject())->ScreenCenter());
        rt.RunFrames(15, kDt);  // past the menu's tap lock, in case it was pressed
        if (clicks[name] != before) on.push_back(name);
      } else if (button->enabled()) {
        on.push_back(name);
      }
    }
    return on;
  }
  std::vector<std::string> ShownHands() {
    std::vector<std::string> shown;
    for (TutorialHand* h : menu->gameObject().GetComponentsInChildren<TutorialHand>())
      shown.push_back(h->gameObject().name());
    return shown;
  }
  std::vector<std::string> AllShownButtons() {
    std::vector<std::string> all;
    for (auto& b : buttons)
      if (b.get() && b->gameObject().activeInHierarchy()) all.push_back(b->gameObject().name());
    return all;
  }

  ScopedPrefStore store;
  Runtime rt;
  MainMenuHandler* menu = nullptr;
  TournamentTutorial* tutorial = nullptr;
  std::vector<Ref<ui::Button>> buttons;
  std::map<std::string, int> clicks;
};

struct HintCase {
  const char* what;
  int firstMatch, gift, powerup;
  const char* absent;  // a button taken off the menu, or none
  Hint hint;
  std::vector<std::string> hands;
  std::vector<std::string> on;  // empty: every shown button responds
};

// Printed by name: the raw bytes hold addresses, which would change the tests' listed names each run.
void PrintTo(const HintCase& c, std::ostream* os) { *os << c.what; }

class TournamentTutorialCases : public TournamentTutorialTest, public ::testing::WithParamInterface<HintCase> {};

// Which hint shows and which buttons a tap still reaches, tapped the way a player taps.
TEST_P(TournamentTutorialCases, ShowsOneHandAndLeavesOnlyItsButtonOn) {
  const HintCase& c = GetParam();
  Prefs(c.firstMatch, c.gift, c.powerup);
  OpenMenu(c.absent);
  EXPECT_EQ(tutorial->shownHint(), c.hint) << c.what;
  EXPECT_EQ(ShownHands(), c.hands) << c.what;
  if (c.on.empty()) {
    for (auto& b : buttons) EXPECT_TRUE(!b.get() || b->enabled()) << c.what << ": " << b->gameObject().name() << " is off";
  } else {
    EXPECT_EQ(Responding(c.on), c.on) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Menu, TournamentTutorialCases,
    ::testing::Values(
        HintCase{"all done", 1, 1, 1, nullptr, Hint::None, {}, {}},
        HintCase{"all done, gift button absent", 1, 1, 1, "DailyReward", Hint::None, {}, {}},
        HintCase{"before the first match, gift followed", 0, 1, 0, nullptr, Hint::Play, {"PlayHand"}, {"Play"}},
        HintCase{"gift hint", 0, 0, 0, nullptr, Hint::DailyGift, {"DailyGiftHand"}, {"DailyReward"}},
        HintCase{"gift hint waits for its button", 0, 0, 0, "DailyReward", Hint::None, {}, {}},
        HintCase{"heroes hint", 1, 1, 0, nullptr, Hint::Heroes, {"HeroesHand"}, {"Heroes"}},
        HintCase{"heroes hint waits for its button", 1, 0, 0, "Heroes", Hint::None, {}, {}}),
    // Named from the description, so ctest's discovered names stay the same from run to run.
    [](const ::testing::TestParamInfo<HintCase>& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

// Following a hint hides its hand; the gift and heroes hints then give every button back, the
// play hint leaves the rest off (the player is on the way into a match).
TEST_F(TournamentTutorialTest, FollowingAHintEndsIt) {
  Prefs(0, 0, 0);
  OpenMenu();
  ASSERT_EQ(tutorial->shownHint(), Hint::DailyGift);
  TapButton("DailyReward");
  EXPECT_EQ(clicks["DailyReward"], 1);
  rt.RunFrames(2, kDt);
  DailyGiftHandler* gift = rt.FindObjectOfType<DailyGiftHandler>();
  ASSERT_NE(gift, nullptr) << "the gift screen opened";
  EXPECT_EQ(tutorial->shownHint(), Hint::None);
  EXPECT_TRUE(ShownHands().empty());
  for (auto& b : buttons) EXPECT_TRUE(b->enabled()) << b->gameObject().name();
  gift->Close();  // back on the menu

  rt.RunFrames(20, kDt);  // past the menu's tap lock
  Prefs(0, 1, 0);
  tutorial->ActivateMenuTutorial();
  rt.RunFrames(2, kDt);
  ASSERT_EQ(tutorial->shownHint(), Hint::Play);
  TapButton("Play");
  EXPECT_EQ(clicks["Play"], 1);
  EXPECT_TRUE(ShownHands().empty());
}

// Coming back from a popup raises the event the hints listen to: the menu decides again from
// what the player has done meanwhile.
TEST_F(TournamentTutorialTest, ReturningFromAPopupRerunsTheHints) {
  Prefs(0, 0, 0);
  OpenMenu();
  EXPECT_EQ(tutorial->shownHint(), Hint::DailyGift);
  EXPECT_EQ(ShownHands(), std::vector<std::string>{"DailyGiftHand"});
  auto onMenuTutorial = rt.assets().Get<BaseArchitecture::Events::GameEvent>("Events/onMenuTutorial");
  PreferenceHandler::DailyGiftTutorial = 1;  // what the heroes screen's hint stores
  onMenuTutorial->Invoke();
  rt.RunFrames(2, kDt);
  EXPECT_EQ(tutorial->shownHint(), Hint::Play);
  EXPECT_EQ(ShownHands(), std::vector<std::string>{"PlayHand"});
  EXPECT_EQ(Responding({"Play"}), std::vector<std::string>{"Play"});

  Prefs(1, 1, 1);  // a match later, the upgrade hint followed
  onMenuTutorial->Invoke();
  rt.RunFrames(2, kDt);
  EXPECT_EQ(tutorial->shownHint(), Hint::None);
  EXPECT_TRUE(ShownHands().empty());
  EXPECT_EQ(Responding(AllShownButtons()), AllShownButtons());
}

// On a monitor and on a wide phone the hand's fingertip rests on its button and the whole hand
// stays on the screen, all the way through its bob.
TEST_F(TournamentTutorialTest, TheHandPointsAtItsButtonOnEveryScreen) {
  for (Vec2 screen : {Vec2(1280, 720), Vec2(844, 390), Vec2(2400, 1080)}) {
    for (int which = 0; which < 2; ++which) {
      SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)) + (which ? " heroes" : " play"));
      if (which == 0) Prefs(0, 1, 0);
      else Prefs(1, 1, 0);
      buttons.clear();
      OpenMenu(nullptr, screen);
      const char* target = which == 0 ? "Play" : "Heroes";
      const char* handName = which == 0 ? "PlayHand" : "HeroesHand";
      GameObject* hand = rt.Find(handName);
      ASSERT_NE(hand, nullptr);
      ui::RectTransform* button = nullptr;
      for (auto& b : buttons)
        if (b->gameObject().name() == target) button = ui::GetRect(&b->gameObject());
      ASSERT_NE(button, nullptr);
      for (int f = 0; f < 60; f += 6) {
        rt.RunFrames(6, kDt);
        Vec2 bmin, bmax, hmin, hmax;
        button->ScreenBounds(bmin, bmax);
        ui::GetRect(hand)->ScreenBounds(hmin, hmax);
        Vec2 tip = hand->GetComponent<TutorialHand>()->FingertipScreen();
        EXPECT_TRUE(tip.x > bmin.x && tip.x < bmax.x && tip.y > bmin.y && tip.y < bmax.y)
            << "tip " << tip.x << "," << tip.y << " button " << bmin.x << "," << bmin.y << " - " << bmax.x << "," << bmax.y;
        EXPECT_TRUE(hmin.x >= 0 && hmin.y >= 0 && hmax.x <= screen.x && hmax.y <= screen.y)
            << "hand " << hmin.x << "," << hmin.y << " - " << hmax.x << "," << hmax.y;
        EXPECT_GT(hmax.y - hmin.y, screen.y * 0.06f) << "big enough to see";
      }
      rt.scenes().LoadSceneNow("MainMenu");  // the next size starts from a fresh menu
      rt.Step(kDt);
    }
  }
}

}  // namespace
