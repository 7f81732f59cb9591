#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <string>

#include "architecture/events/GameEventWithParam.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Ui.h"
#include "frontend/EditNameHandler.h"
#include "frontend/MainMenuHandler.h"
#include "frontend/PopupsManager.h"
#include "preferences/PreferenceHandler.h"
#include "progression/AvatarData.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/FrontEndScenes.h"
#include "scenes/PlatformSystems.h"
#include "scenes/ResultScene.h"
#include "scenes/templates/Popups.h"
#include "services/AnalyticsService.h"
#include "tests/storage/TempDir.h"

using namespace engine;
using BaseArchitecture::Events::EventHandler;
using BaseArchitecture::Events::GameEventWithBool;
using P = EditNameHandler::NameProblem;

namespace {

constexpr float kDt = 1.f / 60.f;

GameObject* Find(GameObject& root, const std::string& name) {
  if (root.name() == name) return &root;
  for (size_t i = 0; i < root.transform().childCount(); ++i)
    if (GameObject* hit = Find(root.transform().GetChild(i)->gameObject(), name)) return hit;
  return nullptr;
}

void Press(GameObject* go) {
  ASSERT_NE(go, nullptr);
  auto* b = go->GetComponent<ui::Button>();
  ASSERT_NE(b, nullptr) << go->name();
  ASSERT_TRUE(b->enabled() && b->IsInteractable()) << go->name() << " does not respond";
  b->onClick.Invoke();
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct NameCase {
  const char* what;
  std::string typed;
  P problem;
  std::string kept;  // what is stored when accepted
};
// Printed by name: the raw bytes hold addresses, which would change the tests' listed names each run.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class NameValidation : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameValidation, RefusesWhatCannotBeANameAndTrimsTheRest) {
  const NameCase& c = GetParam();
  EXPECT_EQ(EditNameHandler::Validate(c.typed), c.problem) << c.what;
  if (c.problem == P::None) EXPECT_EQ(EditNameHandler::Trim(c.typed), c.kept) << c.what;
  else EXPECT_FALSE(EditNameHandler::Message(c.problem).empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameValidation,
    ::testing::Values(
        NameCase{"empty", "", P::Empty, ""}, NameCase{"plain", "Blaze", P::None, "Blaze"},
        NameCase{"spaces around", "  Ann Lee  ", P::None, "Ann Lee"},
        NameCase{"only spaces", "    ", P::OnlySpaces, ""},
        NameCase{"only wide and no-break spaces", "\u3000\u00a0 \u2003", P::OnlySpaces, ""},
        NameCase{"exactly the limit", Repeat("a", 20), P::None, Repeat("a", 20)},
        NameCase{"one past the limit", Repeat("a", 21), P::TooLong, ""},
        NameCase{"limit in two-byte letters", Repeat("\u00e9", 20), P::None, Repeat("\u00e9", 20)},
        NameCase{"past the limit in three-byte letters", Repeat("\u65e5", 21), P::TooLong, ""},
        NameCase{"spaces do not count against the limit", "  " + Repeat("b", 20) + "  ", P::None, Repeat("b", 20)},
        NameCase{"four-byte letters", "\U0001F525Fire", P::None, "\U0001F525Fire"},
        NameCase{"tab", "Ann\tLee", P::ControlCharacter, ""}, NameCase{"newline", "Ann\n", P::ControlCharacter, ""},
        NameCase{"delete", "Ann\x7f", P::ControlCharacter, ""},
        NameCase{"next-line control", "Ann\xc2\x85", P::ControlCharacter, ""},
        NameCase{"stray byte", "Ann\xff", P::BrokenText, ""},
        NameCase{"overlong slash", "\xc0\xaf", P::BrokenText, ""},
        NameCase{"surrogate half", "\xed\xa0\x80", P::BrokenText, ""},
        NameCase{"cut short", "Ann\xe6\x97", P::BrokenText, ""}));

// The menu of a run whose profile store lives in `dir`, with the popups registered.
struct MenuRun {
  Runtime rt;
  explicit MenuRun() {
    scenes::EnsurePlatformSystems(rt);
    scenes::RegisterFrontEndScenes(rt);
    scenes::RegisterPopupTemplates();
    scenes::RegisterResultScene(rt);
    rt.scenes().LoadSceneNow("MainMenu");
    rt.RunFrames(2, kDt);
  }
  MainMenuHandler* menu() { return rt.FindObjectOfType<MainMenuHandler>(); }
  std::string shownName() { return menu() ? menu()->playerName->text : "<no menu>"; }
  EditNameHandler* Open() {
    MainMenuHandler* m = menu();
    if (!m) return nullptr;
    Press(Find(m->gameObject(), "PlayerName"));  // the whole pill opens it
    rt.RunFrames(2, kDt);
    return rt.FindObjectOfType<EditNameHandler>();
  }
};

class EditNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Get().Reset();
    analytics = std::make_shared<services::MemoryAnalyticsService>();
    services::SetAnalytics(analytics);
    // A profile past the menu's first-visit hints, which would otherwise leave only their button on.
    PreferenceHandler::DailyGiftTutorial = 1;
    PreferenceHandler::PowerupTutorial = 1;
    PreferenceHandler::MenuFirstTime = 1;
  }
  void TearDown() override {
    Input::Get().Reset();
    services::SetAnalytics(nullptr);
  }
  size_t Count(const std::string& id) const {
    size_t n = 0;
    for (auto& d : analytics->DesignIds()) n += d == id;
    return n;
  }
  // Stores a profile named `name` as an older build could have left it.
  void StoreProfileNamed(const std::string& name) {
    Runtime rt;
    auto profile = rt.assets().Get<PlayerInventoryManager>("StartingProfile");
    PlayerInventory p = profile->startingProfile();
    p.name = name;
    PreferenceHandler::PlayerProgress = p.ToJson();
    PreferenceHandler::SavePrefs();
  }
  testutil::TempDir dir;
  ScopedPrefStore store{PrefStore::Open(dir.path())};
  std::shared_ptr<services::MemoryAnalyticsService> analytics;
};

// A refused name says why on the popup and changes nothing; a good one is kept (trimmed), shown
// by the menu, the lobby's source and the result screen, and is there after a restart.
TEST_F(EditNameTest, RefusedNamesChangeNothingAndAGoodOneIsKeptEverywhere) {
  {
    MenuRun run;
    int hidden = 0, shown = 0;
    auto toggle = run.rt.assets().Get<GameEventWithBool>("Events/menuCharacterToggle");
    EventHandler<void(bool)> count{[&](bool on) { ++(on ? shown : hidden); }};
    toggle->Handler.Subscribe(count);
    const std::string before = run.shownName();
    EditNameHandler* popup = run.Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Count("UserProfile:Open"), 1u);
    EXPECT_EQ(hidden, 1) << "the menu's character steps aside";
    EXPECT_EQ(popup->playerName->text(), before) << "the field starts with the stored name";
    EXPECT_TRUE(popup->playerName->isFocused()) << "ready to type without a tap";

    for (const char* bad : {"", "     ", "Ann\x7fLee"}) {
      popup->playerName->SetText(bad);
      Press(Find(popup->gameObject(), "Save"));
      run.rt.RunFrames(2, kDt);
      ASSERT_EQ(run.rt.FindObjectOfType<EditNameHandler>(), popup) << "the popup stays for '" << bad << "'";
      EXPECT_EQ(popup->message->text, EditNameHandler::Message(EditNameHandler::Validate(bad)));
      EXPECT_EQ(run.shownName(), before);
    }
    auto profile = run.rt.assets().Get<PlayerInventoryManager>("StartingProfile");
    EXPECT_EQ(profile->GetName(), before);
    EXPECT_EQ(Count("UserProfile:NameChanged"), 0u);
    popup->playerName->SetText("  Blaze ");
    EXPECT_TRUE(popup->message->text.empty()) << "editing clears the refusal";
    Press(Find(popup->gameObject(), "Save"));
    run.rt.RunFrames(2, kDt);
    EXPECT_EQ(run.rt.FindObjectOfType<EditNameHandler>(), nullptr);
    EXPECT_EQ(profile->GetName(), "Blaze");
    EXPECT_EQ(run.shownName(), "Blaze");
    EXPECT_EQ(Count("UserProfile:NameChanged"), 1u);
    EXPECT_EQ(shown, 1) << "the character comes back";
    toggle->Handler.Unsubscribe(count);
  }
  MenuRun again;
  EXPECT_EQ(again.shownName(), "Blaze") << "kept across a restart";
  again.rt.scenes().LoadSceneNow("WinFailScene");
  again.rt.RunFrames(2, kDt);
  GameObject* canvas = again.rt.Find("LevelEnd");  // the result screen's popup
  ASSERT_NE(canvas, nullptr);
  GameObject* pill = Find(*canvas, "PlayerName");
  ASSERT_NE(pill, nullptr);
  EXPECT_EQ(Find(*pill, "Name")->GetComponent<ui::Text>()->text, "Blaze") << "the result screen names the player";
  auto* avatar = pill->GetComponentInChildren<AvatarData>();
  ASSERT_NE(avatar, nullptr);
  EXPECT_EQ(avatar->shownIndex(), again.rt.assets().Get<PlayerInventoryManager>("StartingProfile")->GetCurrentCharacterIndex());
}

// The keyboard path a desktop player takes: typed text (several letters a frame, multi-byte ones
// among them) goes into the focused field, stops at the field's room without splitting a letter,
// Backspace takes one letter (held, it goes on), Return saves; Escape closes without saving.
TEST_F(EditNameTest, TypingOnAKeyboardStopsAtTheLimitAndReturnSaves) {
  MenuRun run;
  EditNameHandler* popup = run.Open();
  ASSERT_NE(popup, nullptr);
  const InputMap map = InputMap::LoadDefault();  // Return is "Submit" through the authored map
  auto frame = [&](auto&& input) {
    Input::Get().BeginFrame();
    input(Input::Get());
    map.Apply(Input::Get());
    run.rt.Step(kDt);
  };
  auto backspace = [&] {
    frame([](Input& in) { in.SetKey("Backspace", true); });
    frame([](Input& in) { in.SetKey("Backspace", false); });
  };
  for (int i = 0; i < 8; ++i) backspace();  // longer than "Player": ends empty
  EXPECT_EQ(popup->playerName->text(), "");
  frame([](Input& in) { in.AddText(Repeat("x", 18)); });
  frame([](Input& in) { in.AddText("\u65e5\u672c\u8a9e"); });  // three 3-byte letters, room for two
  EXPECT_EQ(popup->playerName->text(), Repeat("x", 18) + "\u65e5\u672c");
  EXPECT_EQ(EditNameHandler::CodePoints(popup->playerName->text()), 20u);
  EXPECT_EQ(popup->counter->text, "20/20");
  backspace();
  EXPECT_EQ(popup->playerName->text(), Repeat("x", 18) + "\u65e5") << "one whole letter goes";
  frame([](Input& in) { in.SetKey("Return", true); });
  frame([](Input& in) { in.SetKey("Return", false); });
  run.rt.RunFrames(2, kDt);
  EXPECT_EQ(run.rt.FindObjectOfType<EditNameHandler>(), nullptr);
  EXPECT_EQ(run.shownName(), Repeat("x", 18) + "\u65e5");

  popup = run.Open();
  ASSERT_NE(popup, nullptr);
  // A held Backspace takes one letter, and after a short wait goes on taking them.
  auto hold = [&](float seconds) {
    for (int i = 0; i < int(seconds / kDt + 0.5f); ++i) frame([](Input& in) { in.SetKey("Backspace", true); });
  };
  hold(0.3f);
  EXPECT_EQ(EditNameHandler::CodePoints(popup->playerName->text()), 18u);
  hold(0.5f);
  EXPECT_LT(EditNameHandler::CodePoints(popup->playerName->text()), 14u);
  hold(1.5f);
  EXPECT_EQ(popup->playerName->text(), "");
  frame([](Input& in) { in.SetKey("Backspace", false); });
  frame([](Input& in) { in.AddText("zz"); });
  frame([](Input& in) { in.SetKey("Escape", true); });
  frame([](Input& in) { in.SetKey("Escape", false); });
  run.rt.RunFrames(2, kDt);
  EXPECT_EQ(run.rt.FindObjectOfType<EditNameHandler>(), nullptr);
  EXPECT_EQ(Count("UserProfile:Closed"), 1u);
  EXPECT_EQ(run.shownName(), Repeat("x", 18) + "\u65e5") << "closing keeps the old name";
}

// A name an older build stored that today's rules refuse is shown as it is and survives opening,
// closing and a refused save.
TEST_F(EditNameTest, AStoredNameThatFailsTheRulesIsShownAndNeverLost) {
  StoreProfileNamed("   ");
  {
    MenuRun run;
    EXPECT_EQ(run.shownName(), "   ");
    EditNameHandler* popup = run.Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->playerName->text(), "   ");
    Press(Find(popup->gameObject(), "Save"));  // unchanged: refused
    run.rt.RunFrames(2, kDt);
    EXPECT_EQ(popup->message->text, EditNameHandler::Message(P::OnlySpaces));
    Press(Find(popup->gameObject(), "Close"));
    run.rt.RunFrames(2, kDt);
    EXPECT_EQ(run.rt.FindObjectOfType<EditNameHandler>(), nullptr);
  }
  MenuRun again;
  EXPECT_EQ(again.rt.assets().Get<PlayerInventoryManager>("StartingProfile")->GetName(), "   ");
}

// The portrait follows the selected character and then every character the event names; an index
// outside the catalogue leaves it as it was.
TEST(AvatarDataTest, FollowsTheSelectionAndTheCharacterEvent) {
  Runtime rt;
  scenes::EnsurePlatformSystems(rt);
  auto catalogue = rt.assets().Get<CharactersData>("Characters");
  auto profile = rt.assets().Get<PlayerInventoryManager>("StartingProfile");
  auto event = rt.assets().Get<BaseArchitecture::Events::GameEventWithInt>("Events/updateCurrentCharacter");
  ASSERT_GE(catalogue->GetCharactersCount(), 3);
  GameObject* go = ui::CreateUiObject(rt, "Portrait");
  auto* img = go->AddComponent<ui::Image>();
  auto* avatar = go->AddComponent<AvatarData>();
  avatar->avatarImage = img;
  avatar->charactersData = catalogue;
  avatar->playerInventoryManager = profile;
  avatar->updateCurrentCharacter = event;
  rt.Step(kDt);
  EXPECT_EQ(avatar->shownIndex(), profile->GetCurrentCharacterIndex());
  EXPECT_EQ(img->sprite, catalogue->GetCharacterSprite(profile->GetCurrentCharacterIndex()));
  event->Raise(2);
  EXPECT_EQ(avatar->shownIndex(), 2);
  EXPECT_EQ(img->sprite, catalogue->GetCharacterSprite(2));
  EXPECT_NE(img->sprite, catalogue->GetCharacterSprite(1)) << "each character has its own portrait";
  event->Raise(catalogue->GetCharactersCount());
  EXPECT_EQ(avatar->shownIndex(), 2);
  rt.Destroy(go);
  rt.Step(kDt);
  event->Raise(1);  // nobody listens any more: must not reach the freed component
}

}  // namespace
