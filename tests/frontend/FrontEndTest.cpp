#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "architecture/variables/Int.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "frontend/GDPRHandler.h"
#include "frontend/LoadMainMenu.h"
#include "frontend/MainMenuHandler.h"
#include "frontend/PopupsManager.h"
#include "frontend/SceneLoader.h"
#include "match/LevelData.h"
#include "preferences/PreferenceHandler.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/FrontEndScenes.h"
#include "scenes/PlatformSystems.h"
#include "services/ServicesFixture.h"
#include "support/QuietMatch.h"
#include "match/GameplayHandler.h"
#include "match/PauseHandler.h"
#include "match/GameManager.h"
#include "progression/GameEndHandler.h"
#include "scenes/ResultScene.h"

using namespace engine;
using BaseArchitecture::Events::GameEvent;
using BaseArchitecture::Variables::DBInt;

namespace {

constexpr float kDt = 1.f / 60.f;

struct SplashCase {
  const char* name;
  int directlyInGameplay;
  bool onboardingBuilt;
  float adsInitDelay;
  const char* expected;  // the scene after the splash; null: still on the splash after 6 s
};
// Printed by name: the raw bytes hold addresses, which would change the tests' listed names each run.
void PrintTo(const SplashCase& c, std::ostream* os) { *os << c.name; }

class SplashTest : public testutil::ServicesTest, public ::testing::WithParamInterface<SplashCase> {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    scenes::EnsurePlatformSystems(rt);
    scenes::RegisterFrontEndScenes(rt);
    rt.scenes().Register("BlastaraOnBoarding", {[](Runtime&) {}, {}});
  }
};

// The splash waits for the ad service, then half a second, then loads for at least two seconds
// and holds 0.2 s on the full bar: the next scene never comes before ads + 2.7 s.
TEST_P(SplashTest, LeadsOnOnlyAfterTheAdServiceAndTheMinimumTime) {
  const SplashCase& c = GetParam();
  PreferenceHandler::DirectlyInGameplay.Set(c.directlyInGameplay);
  if (!c.onboardingBuilt) {
    // A build without the onboarding: the splash's choice falls back to the menu.
    engine::Runtime other;
    scenes::RegisterFrontEndScenes(other);
    EXPECT_EQ(GDPRHandler::NextScene(other), "MainMenu");
    if (c.directlyInGameplay == 0) return;
  }
  auto ads = QuickAds();
  ads.initDelay = c.adsInitDelay;
  InstallAds(ads);
  rt.scenes().LoadSceneNow("Splash");
  float switchedAt = -1;
  float fill = 0, lastFill = 0;
  bool fillNeverFell = true;
  for (int i = 0; i < 6 * 60 && switchedAt < 0; ++i) {
    rt.Step(kDt);
    if (rt.scenes().activeSceneName() != "Splash") {
      switchedAt = float(rt.time().time);
      break;
    }
    if (auto* h = rt.FindObjectOfType<GDPRHandler>(); h && h->loadingBarImage) fill = h->loadingBarImage->fillAmount;
    fillNeverFell = fillNeverFell && fill >= lastFill;
    lastFill = fill;
  }
  if (!c.expected) {
    EXPECT_LT(switchedAt, 0) << "left the splash without the ad service";
    EXPECT_EQ(CountDesign("Splash:Show"), 0u);
    return;
  }
  ASSERT_GE(switchedAt, 0) << "still on the splash";
  EXPECT_EQ(rt.scenes().activeSceneName(), c.expected);
  EXPECT_GE(switchedAt, c.adsInitDelay + 0.5f + 2.f + 0.2f - 0.02f);
  EXPECT_LE(switchedAt, c.adsInitDelay + 0.5f + 2.f + 0.2f + 0.15f);
  EXPECT_TRUE(fillNeverFell);
  EXPECT_FLOAT_EQ(lastFill, 1.f);
  auto shown = TimesOf("Splash:Show");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_GE(shown[0], c.adsInitDelay + 0.5f - 0.02f);
  EXPECT_EQ(CountDesign("Splash:MainMenu"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Flow, SplashTest,
    ::testing::Values(SplashCase{"ReturningPlayerGoesToTheMenu", 1, true, 0.3f, "MainMenu"},
                      SplashCase{"NewPlayerGoesToTheOnboarding", 0, true, 0.3f, "BlastaraOnBoarding"},
                      SplashCase{"SlowAdServiceDelaysTheSplash", 1, true, 1.5f, "MainMenu"},
                      SplashCase{"NoOnboardingInTheBuildMeansTheMenu", 0, false, 0.3f, "MainMenu"},
                      SplashCase{"AdServiceNeverUpNeverLeaves", 1, true, 60.f, nullptr}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(LoadingBar, FillEasesTowardTheLoadShare) {
  struct Case {
    float fill, progress, dt, expected;
  } cases[] = {
      {0, 0.9f, 0.1f, 0.5f},     // the preload through: the bar heads for full
      {0, 0.45f, 0.1f, 0.25f},   // half the preload: half the bar is the target
      {0.2f, 1.f, 0.1f, 0.6f},   // a share past 0.9 counts as full
      {0.8f, 0.f, 0.1f, 0.4f},   // a target below the bar pulls it back
      {0.3f, 0.9f, 0.5f, 1.f},   // a long frame lands on the target, never past it
      {0.3f, 0.9f, 0.f, 0.3f},   // no time, no move
  };
  for (auto& c : cases)
    EXPECT_NEAR(StepLoadingFill(c.fill, c.progress, c.dt), c.expected, 1e-5f)
        << c.fill << " " << c.progress << " " << c.dt;
}

// The plain loader back to the menu follows the preload step by step, waits for nothing else and
// switches 0.2 s after the bar is full.
TEST(LoadingBar, LoadMainMenuFollowsThePreloadAndSwitches) {
  Runtime rt;
  scenes::EnsurePlatformSystems(rt);
  int built = 0;
  SceneDefinition menu{[&](Runtime&) { ++built; }, {}};
  for (int i = 0; i < 6; ++i) menu.preload.push_back([] {});
  rt.scenes().Register("MainMenu", std::move(menu));
  rt.scenes().Register("Loading", {[](Runtime& r) {
                                     GameObject* bar = ui::CreateUiObject(r, "Bar");
                                     auto* img = bar->AddComponent<ui::Image>();
                                     img->fillAmount = 0;
                                     r.CreateObject("Loader")->AddComponent<LoadMainMenu>()->loadingBarImage = img;
                                   },
                                   {}});
  rt.scenes().LoadSceneNow("Loading");
  std::vector<float> fills;
  int frames = 0;
  while (built == 0 && frames < 120) {
    rt.Step(kDt);
    ++frames;
    if (built == 0) fills.push_back(rt.FindObjectOfType<ui::Image>()->fillAmount);
  }
  ASSERT_EQ(built, 1);
  EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
  // The bar passes through the preload's steps rather than jumping to full.
  EXPECT_TRUE(std::any_of(fills.begin(), fills.end(), [](float f) { return f > 0.05f && f < 0.5f; }));
  EXPECT_FLOAT_EQ(fills.back(), 1.f);
  // Six preload frames, then 0.2 s on the full bar.
  EXPECT_GE(frames, 6 + 12);
  EXPECT_LE(frames, 6 + 12 + 3);
}

// --- the menu ----------------------------------------------------------------------------------

class MainMenuTest : public testutil::ServicesTest {
 protected:
  int matches = 0;
  void SetUp() override {
    ServicesTest::SetUp();
    scenes::EnsurePlatformSystems(rt);
    scenes::RegisterFrontEndScenes(rt);
    rt.scenes().Register("Blastara", {[this](Runtime&) { ++matches; }, {}});
    // Stand-in screens live under a folder of their own, so the game's real popups do not matter.
    static bool registered = [] {
      for (const char* name : {"Abilities", "Settings"})
        Templates::Register(std::string("MenuTestPopups/") + name,
                            [name](Runtime& r) { return ui::CreateUiObject(r, std::string("Stand-in ") + name); });
      return true;
    }();
    (void)registered;
  }
  MainMenuHandler* OpenMenu() {
    if (PopupsManager::Instance) PopupsManager::Instance->path = "Popups/";
    rt.scenes().LoadSceneNow("MainMenu");
    rt.RunFrames(3, kDt);
    return rt.FindObjectOfType<MainMenuHandler>();
  }
  static void UseStandInScreens() { PopupsManager::Instance->path = "MenuTestPopups/"; }
  void TearDown() override {
    if (PopupsManager::Instance) PopupsManager::Instance->path = "Popups/";
    ServicesTest::TearDown();
  }
};

TEST_F(MainMenuTest, OpensItsPopupWithTheProfilesValuesAndFollowsTheirEvents) {
  auto profile = rt.assets().Get<PlayerInventoryManager>("StartingProfile");
  profile->SetCurrency(CurrencyType::Coins, 1234);
  profile->SetCurrency(CurrencyType::Gems, 56);
  profile->UpdateName("Robin");
  rt.assets().Get<DBInt>("PersistedVariables/currentLevel")->SetValue(7);

  MainMenuHandler* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(rt.scenes().activeSceneName(), "MainMenu");
  EXPECT_EQ(menu->showLevel->text, "7");
  EXPECT_EQ(menu->coins->text, "1234");
  EXPECT_EQ(menu->gems->text, "56");
  EXPECT_EQ(menu->playerName->text, "Robin");
  EXPECT_EQ(CountDesign("MainMenu:Show"), 1u);
  // The popup sits under the menu canvas, which the popup opener now parents to.
  ASSERT_NE(PopupsManager::Instance->canvas.get(), nullptr);
  EXPECT_EQ(menu->transform().parent(), &PopupsManager::Instance->canvas->transform());

  profile->SetCurrency(CurrencyType::Coins, 99);
  rt.assets().Get<GameEvent>("Events/updateCurrency")->Invoke();
  EXPECT_EQ(menu->coins->text, "99");
  profile->UpdateName("Sam");
  rt.assets().Get<GameEvent>("Events/onPlayerNameShow")->Invoke();
  EXPECT_EQ(menu->playerName->text, "Sam");
  rt.assets().Get<GameEvent>("Events/menuPanelDestroy")->Invoke();
  rt.Step(kDt);
  EXPECT_EQ(rt.FindObjectOfType<MainMenuHandler>(), nullptr);
}

TEST_F(MainMenuTest, PlayStartsTheMatchWithoutAbilitySelectionAndOpensItWhenItExists) {
  MainMenuHandler* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  PopupsManager::Instance->path = "NoPopupsHere/";
  menu->Play();
  // Double taps are absorbed while the buttons are locked.
  for (auto& b : menu->menuButtons) EXPECT_FALSE(b->interactable);
  rt.Step(kDt);
  EXPECT_EQ(matches, 1);
  EXPECT_EQ(rt.scenes().activeSceneName(), "Blastara");

  menu = OpenMenu();
  UseStandInScreens();
  menu->Play();
  rt.Step(kDt);
  EXPECT_EQ(matches, 1);
  EXPECT_NE(rt.Find("Stand-in Abilities"), nullptr);
  rt.RunFrames(15, kDt);  // 0.25 s
  for (auto& b : menu->menuButtons) EXPECT_TRUE(b->interactable);
}

TEST_F(MainMenuTest, AButtonShowsOnlyWhenItsScreenExists) {
  MainMenuHandler* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_FALSE(menu->screenButtons.empty());
  UseStandInScreens();
  menu->RefreshScreenButtons();
  bool sawSettings = false;
  for (auto& b : menu->screenButtons) {
    bool exists = b.popup == PopupName::Settings;
    sawSettings = sawSettings || exists;
    EXPECT_EQ(b.button->activeSelf(), exists) << PopupNameText(b.popup);
  }
  EXPECT_TRUE(sawSettings);
  menu->Settings();
  EXPECT_NE(rt.Find("Stand-in Settings"), nullptr);
}

TEST_F(MainMenuTest, LevelStepperStaysInsideTheLevelTable) {
  MainMenuHandler* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  auto level = rt.assets().Get<DBInt>("PersistedVariables/currentLevel");
  const int last = int(rt.assets().Get<LevelData>("Levels")->levelInfo.size());
  struct Case {
    int from;
    bool up;
    int to;
  } cases[] = {{1, false, 1}, {1, true, 2}, {last, true, last}, {last, false, last - 1}};
  for (auto& c : cases) {
    level->SetValue(c.from);
    menu->showLevel->text = "";
    menu->IncLevel(c.up);
    EXPECT_EQ(level->GetValue(), c.to) << c.from << (c.up ? " up" : " down");
    EXPECT_EQ(menu->showLevel->text, std::to_string(c.to));
  }
}

TEST_F(MainMenuTest, AComputerPlayerPressesPlayByItself) {
  MainMenuHandler* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  PopupsManager::Instance->path = "NoPopupsHere/";
  menu->autoPlayAfter = 1.f;
  rt.RunFrames(50, kDt);
  EXPECT_EQ(matches, 0);
  rt.RunFrames(20, kDt);
  EXPECT_EQ(matches, 1);
}

// The whole loop through the real scenes: menu, Play, the match, its pause popup's "main menu",
// and the menu again with its popup under the menu's own canvas.
TEST(FrontEndFlow, MenuToMatchAndBackThroughThePausePopup) {
  Runtime rt;
  testsupport::PrepareQuietMatch(rt, 1, 7);
  scenes::EnsurePlatformSystems(rt);
  scenes::RegisterFrontEndScenes(rt);
  rt.scenes().LoadSceneNow("MainMenu");
  rt.RunFrames(3, kDt);
  auto* menu = rt.FindObjectOfType<MainMenuHandler>();
  ASSERT_NE(menu, nullptr);
  PopupsManager::Instance->path = "NoPopupsHere/";  // no ability selection, whatever this build has
  menu->Play();
  PopupsManager::Instance->path = "Popups/";
  rt.RunFrames(5, kDt);
  ASSERT_EQ(rt.scenes().activeSceneName(), "Blastara");
  auto* gameplay = rt.FindObjectOfType<GameplayHandler>(true);
  ASSERT_NE(gameplay, nullptr);
  gameplay->Pause();
  rt.Step(kDt);
  auto* pause = rt.FindObjectOfType<PauseHandler>();
  ASSERT_NE(pause, nullptr);
  pause->MainMenu();
  rt.RunFrames(3, kDt);
  ASSERT_EQ(rt.scenes().activeSceneName(), "MainMenu");
  EXPECT_EQ(rt.FindObjectsOfType<MainMenuHandler>().size(), 1u);
  menu = rt.FindObjectOfType<MainMenuHandler>();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(PopupsManager::Instance->canvas.get(), nullptr);
  EXPECT_EQ(PopupsManager::Instance->canvas->gameObject().name(), "MainMenuCanvas");
  EXPECT_EQ(menu->transform().parent(), &PopupsManager::Instance->canvas->transform());
}

// A whole session over the real scenes and the local ad network: splash, menu, a match, its result
// with the doubled reward (a rewarded ad), the menu, a second match and its result with the home
// button (an interstitial on the way). The ad revenue reporter starts in the splash and must
// outlive it: every ad shown anywhere is counted as exactly one impression.
class SessionTest : public testutil::ServicesTest {};

TEST_F(SessionTest, EveryAdShownInASessionIsCountedAsOneImpression) {
  GameManager::Instance.reset();
  testsupport::PrepareQuietMatch(rt, 3, 17);  // from level 3 the way home shows an interstitial
  scenes::EnsurePlatformSystems(rt);
  scenes::RegisterFrontEndScenes(rt);
  scenes::RegisterResultScene(rt);
  rt.scenes().Register("BlastaraOnBoarding", {[](Runtime&) {}, {}});
  PreferenceHandler::DirectlyInGameplay.Set(1);
  auto ads = QuickAds();
  ads.headlessRewardedWatched = true;
  InstallAds(ads);
  auto on = [&](const char* scene, float seconds) {
    return rt.RunUntil([&] { return rt.scenes().activeSceneName() == scene; }, seconds);
  };
  rt.scenes().LoadSceneNow("Splash");
  ASSERT_TRUE(on("MainMenu", 8));
  for (bool doubled : {true, false}) {
    SCOPED_TRACE(doubled);
    rt.scenes().LoadSceneNow("Blastara");
    rt.RunFrames(3, kDt);
    ASSERT_NE(GameManager::Instance.get(), nullptr);
    GameManager::Instance->OnGameEnd();
    ASSERT_TRUE(on("WinFailScene", 5));
    rt.RunFrames(2, kDt);
    auto* result = rt.FindObjectOfType<GameEndHandler>();
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(rt.RunUntil([] { return MediationHandler::Instance->IsRewardedAdReady() &&
                                        MediationHandler::Instance->IsInterstitialAdReady(); }, 5));
    if (doubled) result->doubleReward->onClick.Invoke();
    else result->homeButton->onClick.Invoke();
    ASSERT_TRUE(on("MainMenu", 15));
  }
  rt.RunFrames(30, kDt);
  size_t impressions = 0;
  for (auto& e : analytics->OfKind("event")) impressions += e["name"] == "ad_impression";
  size_t shown = CountDesign("AdNetwork:iAd:Displayed") + CountDesign("AdNetwork:rAd:Displayed") +
                 CountDesign("AdNetwork:Banner:PaidEvent");
  EXPECT_EQ(CountDesign("AdNetwork:rAd:Displayed"), 1u);
  EXPECT_EQ(CountDesign("AdNetwork:iAd:Displayed"), 1u);
  EXPECT_EQ(impressions, shown);
  GameManager::Instance.reset();
}

}  // namespace
