/*
 * Checks the match HUD, the one-time bomb graphics and the popup opener by building real templates
 * in a Runtime and stepping it by hand. A HUD test calls Build to store the level and make the
 * HUD, then Started to run through the countdown, and after that feeds input or raises events
 * frame by frame. The bomb tests instead clear the asset cache to stand for a new run, so that
 * what carries over has to come from the preference store. Input, GameManager::Instance and
 * PopupsManager::Instance are reached statically, so the fixtures and tests reset or set them up
 * before use. The last test loads the whole match scene and follows a touch from the stick to the
 * player.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventWithParam.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/storage/Prefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "frontend/PopupsManager.h"
#include "combatants/Controller.h"
#include "combatants/LocomotionInputs.h"
#include "input/FixedJoystick.h"
#include "input/JoystickOutput.h"
#include "input/TouchControls.h"
#include "match/GameManager.h"
#include "scenes/MatchScene.h"
#include "match/BombsInfoGraphics.h"
#include "match/CountDownHandler.h"
#include "match/GameTimer.h"
#include "match/GameplayHandler.h"
#include "match/LevelData.h"
#include "match/OnBombClaim.h"
#include "match/PauseHandler.h"
#include "match/UiManager.h"
#include "preferences/PreferenceHandler.h"
#include "scenes/templates/Popups.h"

using namespace engine;
using BaseArchitecture::Events::GameEvent;
namespace paths = scenes::popup_paths;

namespace {

// Every hand-made step lasts the same 1/60 s, so results do not depend on the speed of the
// machine.
constexpr float kDt = 1.f / 60.f;

// Keeps the order of the given kinds, which matters: the record introduces the first listed kind
// that has not been shown. The 2 is the same for each entry and plays no part in these checks.
std::vector<BombSpawningData> Bombs(std::initializer_list<BombTypes> kinds) {
  std::vector<BombSpawningData> v;
  for (auto k : kinds) v.push_back({k, 2});
  return v;
}

// The shown-kinds record as a fresh run reads it from the store.
std::shared_ptr<BombsInfoGraphics> LoadRecord(Runtime& rt) {
  // Without the Clear, Get could hand back the cached record and the test would see flags from
  // memory instead of the stored ones. A record the caller still holds stays alive through its
  // shared_ptr.
  rt.assets().Clear();
  return rt.assets().Get<BombsInfoGraphics>("BombsInfoGraphics");
}

struct InfoGraphicsTest : ::testing::Test {
  // Declared before rt, so the scoped store is in place before the runtime exists and is taken
  // down after it.
  ScopedPrefStore prefs;
  Runtime rt;
  InfoGraphicsTest() { scenes::RegisterPopupTemplates(); }
};

TEST_F(InfoGraphicsTest, FirstRunStoresEveryKindUnshownInTheRecordsOwnShape) {
  // The result is dropped on purpose: loading alone has to write the default record to the
  // preference.
  LoadRecord(rt);
  const std::string stored = PreferenceHandler::NewBombsInLevel;
  // An exact text match, so field names, their order and the lack of spaces are all part of the
  // stored format. Kind 2 is Stinger and 3 is Ice; Regular has no entry, which is why it never
  // brings up a graphic.
  EXPECT_EQ(stored,
            R"({"bombs":[{"bombType":2,"isUnlocked":false,"bombInfoGraphics":"Popups/StingerInfoGraphic"},)"
            R"({"bombType":3,"isUnlocked":false,"bombInfoGraphics":"Popups/IceInfoGraphic"}]})");
}

TEST_F(InfoGraphicsTest, EachNewKindShowsOnceAndTheFlagIsStoredAtOnce) {
  auto record = LoadRecord(rt);
  // Only Regular bombs: nothing to show.
  EXPECT_EQ(record->CheckAndShowInfoGraphics(Bombs({BombTypes::Regular})), "");
  // Stinger and Ice both new: only the first listed shows this match.
  EXPECT_EQ(record->CheckAndShowInfoGraphics(Bombs({BombTypes::Regular, BombTypes::Stinger, BombTypes::Ice})),
            paths::StingerInfoGraphic);
  // The run ends right after the graphic: the next run still knows it was shown.
  record = LoadRecord(rt);
  // The empty answer can only come from the stored flag, since the record was loaded anew.
  EXPECT_EQ(record->CheckAndShowInfoGraphics(Bombs({BombTypes::Stinger})), "");
  // Regular has no entry and Stinger is already flagged, so the search moves on to Ice, the third
  // in the list.
  EXPECT_EQ(record->CheckAndShowInfoGraphics(Bombs({BombTypes::Regular, BombTypes::Stinger, BombTypes::Ice})),
            paths::IceInfoGraphic);
  record = LoadRecord(rt);
  EXPECT_EQ(record->CheckAndShowInfoGraphics(Bombs({BombTypes::Ice, BombTypes::Stinger})), "");
  // Both flags came back from the store as true: isUnlocked means the graphic has been shown.
  for (const auto& b : record->levelBombs) EXPECT_TRUE(b.isUnlocked) << int(b.bombType);
}

TEST_F(InfoGraphicsTest, IceListedFirstShowsIceAndStoredRecordsResolveTheirGraphic) {
  auto record = LoadRecord(rt);
  // The level's order decides, not the record's: Ice is second in the record but first in this
  // list.
  EXPECT_EQ(record->CheckAndShowInfoGraphics(Bombs({BombTypes::Ice, BombTypes::Stinger})), paths::IceInfoGraphic);
  // A stored record naming a graphic that no longer exists shows the kind's current one.
  PreferenceHandler::NewBombsInLevel = R"({"bombs":[{"bombType":2,"isUnlocked":false,"bombInfoGraphics":"Old/Gone"}]})";
  // The stored list is taken as it is, with its single entry; the missing Ice entry is not added
  // back. The graphic is found by bombType, so the outdated path does no harm.
  record = LoadRecord(rt);
  ASSERT_EQ(record->levelBombs.size(), 1u);
  EXPECT_EQ(record->CheckAndShowInfoGraphics(Bombs({BombTypes::Stinger})), paths::StingerInfoGraphic);
  // A record without its list reads as empty: nothing more is ever introduced.
  PreferenceHandler::NewBombsInLevel = "{}";
  // An object without "bombs" counts as valid and empty, unlike the unreadable texts in the next
  // test, which bring the default entries back.
  record = LoadRecord(rt);
  EXPECT_TRUE(record->levelBombs.empty());
  EXPECT_EQ(record->CheckAndShowInfoGraphics(Bombs({BombTypes::Ice})), "");
}

TEST_F(InfoGraphicsTest, AnUnreadableRecordIsKeptAsACopyReportedAndStartedOver) {
  // Four ways to fail: text that is not JSON, a list that is an object, a kind number that does
  // not exist, and a flag of the wrong type.
  for (const char* bad : {"{not json", R"({"bombs":{"x":1}})", R"({"bombs":[{"bombType":9}]})",
                          R"({"bombs":[{"bombType":2,"isUnlocked":"yes"}]})"}) {
    SCOPED_TRACE(bad);
    // Emptied each round, so that the copy kept for the previous text cannot satisfy the check
    // below.
    PreferenceHandler::SetString(BombsInfoGraphics::kUnreadableCopyKey, "");
    PreferenceHandler::NewBombsInLevel = bad;
    LogCapture log;
    auto record = LoadRecord(rt);
    EXPECT_TRUE(log.Contains("NewBombsInLevel")) << "the report names the preference";
    EXPECT_EQ(PreferenceHandler::GetString(BombsInfoGraphics::kUnreadableCopyKey), bad);
    // Two entries are the defaults, Stinger and Ice, both unshown again.
    ASSERT_EQ(record->levelBombs.size(), 2u);
    NewBombsInLevelWrapper w;
    std::string err;
    // The preference itself must have been replaced with readable text; otherwise each later run
    // would report the same fault and start over again.
    EXPECT_TRUE(BombsInfoGraphics::FromJson(PreferenceHandler::NewBombsInLevel, w, err)) << err;
    EXPECT_EQ(record->CheckAndShowInfoGraphics(Bombs({BombTypes::Stinger})), paths::StingerInfoGraphic);
  }
}

// --- the HUD -----------------------------------------------------------------------------------

struct HudTest : ::testing::Test {
  // Comes before rt for the same reason as in the fixture above: members are destroyed in reverse
  // order.
  ScopedPrefStore prefs;
  Runtime rt;
  tween::TweenSystem* tweens = rt.AddSystem<tween::TweenSystem>();
  ui::UiSystem* uiSystem = rt.AddSystem<ui::UiSystem>();
  GameObject* hud = nullptr;
  UiManager* ui = nullptr;

  HudTest() {
    // Input is one object for the whole process, so a key left down by an earlier test would still
    // be down here. The destructor does the same for the next test.
    Input::Get().Reset();
    uiSystem->SetScreenSize({1280, 720});
    scenes::RegisterPopupTemplates();
    // The manager has to exist before Build, because the HUD hands it its canvas when it comes up.
    PopupsManager::Ensure(rt);
  }
  ~HudTest() override { Input::Get().Reset(); }

  // The level is stored before the HUD is made, as the HUD takes its level from there. A
  // replacement table goes in after Instantiate but before the first Step, which is when the HUD
  // reads it; set any later, the labels would still show the shipped table.
  void Build(int level, std::shared_ptr<LevelData> table = nullptr) {
    rt.assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/currentLevel")->SetValue(level);
    hud = Templates::Instantiate(paths::GamePlay);
    ui = hud->GetComponent<UiManager>();
    if (table) ui->levelData = table;
    rt.Step(kDt);
  }
  // BeginFrame has to come first: it opens a new input frame, so what feed sets afterwards counts
  // as this frame's input when Step runs.
  void Frame(const std::function<void(Input&)>& feed = {}) {
    Input::Get().BeginFrame();
    if (feed) feed(Input::Get());
    rt.Step(kDt);
  }
  // Takes two frames, one down and one up, so a second Press of the same button is a new press and
  // not a held one.
  void Press(const char* button) {
    Frame([&](Input& in) { in.SetButton(button, true); });
    Frame([&](Input& in) { in.SetButton(button, false); });
  }
  // Runs until the start event is raised or the limit of 6 is reached. Call it after Build and
  // before the countdown ends, since an event raised earlier is missed. It answers false on a
  // timeout and also when the event came twice.
  bool Started() {
    // Shared: the handler stays subscribed after this call returns.
    auto started = std::make_shared<int>(0);
    auto ev = rt.assets().Get<GameEvent>("Events/OnGameStart");
    ev->Handler.Subscribe([started] { ++*started; });
    rt.RunUntil([&] { return *started > 0; }, 6.f);
    return *started == 1;
  }
};

TEST_F(HudTest, ALevelOfRegularBombsCountsDownAndShowsTheInMatchGroupAtTheStart) {
  Build(1);
  EXPECT_EQ(PopupsManager::Instance->canvas.get(), ui->gamePlayCanvas.get());
  EXPECT_EQ(ui->showCurrentLevel->text, "L : 1");
  EXPECT_EQ(ui->showTotalPlayers->text, "P : 3");
  EXPECT_EQ(ui->infoGraphic(), nullptr);
  auto* cd = rt.FindObjectOfType<CountDownHandler>();
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cd->transform().parent(), &ui->gamePlayCanvas->transform());
  // The in-match group stays hidden during the countdown, so a plain component search for what
  // lies in it belongs after Started.
  EXPECT_FALSE(ui->gamePlay->activeSelf());
  EXPECT_TRUE(Started());
  EXPECT_TRUE(ui->gamePlay->activeSelf());
  EXPECT_TRUE(rt.FindObjectOfType<GameTimer>()->setTimer);
  EXPECT_EQ(rt.FindObjectOfType<CountDownHandler>(), nullptr);
}

TEST_F(HudTest, TheFirstStingerLevelShowsItsGraphicAndClaimingItStartsTheCountdown) {
  // The store is fresh, so Stinger has not been shown and its graphic holds back the countdown.
  Build(3);
  ASSERT_NE(ui->infoGraphic(), nullptr);
  EXPECT_EQ(ui->infoGraphic()->name(), "StingerInfoGraphic");
  EXPECT_EQ(ui->infoGraphic()->transform().parent(), &ui->gamePlayCanvas->transform());
  EXPECT_EQ(rt.FindObjectOfType<CountDownHandler>(), nullptr) << "the countdown waits for the claim";
  Frame();
  EXPECT_EQ(rt.FindObjectOfType<CountDownHandler>(), nullptr);
  // Claimed with the keyboard's Submit and a tap in the same frame: one countdown. The graphic
  // goes at the end of that frame.
  auto* claim = ui->infoGraphic()->GetComponent<OnBombClaim>();
  // Both claims land before the same Step, so the graphic still exists for the second one; the
  // handler must ignore it or two countdowns would start.
  Frame([claim](Input& in) {
    in.SetButton("Submit", true);
    claim->OnCliam();
  });
  Frame();
  EXPECT_EQ(ui->infoGraphic(), nullptr);
  EXPECT_EQ(rt.FindObjectsOfType<CountDownHandler>().size(), 1u);
  EXPECT_TRUE(Started());
}

TEST_F(HudTest, TheSameStingerLevelAgainGoesStraightToTheCountdown) {
  Build(3);
  ASSERT_NE(ui->infoGraphic(), nullptr);
  // The run ends without claiming; the next run reads the record from the store again.
  rt.DestroyImmediate(ui->infoGraphic());
  rt.DestroyImmediate(hud);
  // Drops the cached record, so the second Build depends on the flag in the store. That flag was
  // written when the graphic was shown, not when it was claimed.
  rt.assets().Clear();
  Build(3);
  EXPECT_EQ(ui->infoGraphic(), nullptr);
  EXPECT_NE(rt.FindObjectOfType<CountDownHandler>(), nullptr);
}

TEST_F(HudTest, CountsRemainingPlayersAndTheEndFade) {
  auto table = std::make_shared<LevelData>();
  LevelInformation nine;
  nine.TypeOfAiToSpawn.assign(9, 0);
  nine.bombSpawningData = {{BombTypes::Regular, 4}};
  table->levelInfo = {nine};
  Build(1, table);
  // This label counts the table's bots, 9 here, while AlivePlayerShow below is given 10 because it
  // counts the player too.
  EXPECT_EQ(ui->showTotalPlayers->text, "P : 9");
  ui->AlivePlayerShow(0, 10);  // nine bots and the player
  EXPECT_EQ(ui->alivePlayers->text, "<color=white>Remaining Players:</color> <color=red>10</color>");
  // 3 out of 10 leaves 7; the colour tags are stripped so that only the words are compared.
  ui->AlivePlayerShow(3, 10);
  EXPECT_EQ(ui::StripRichText(ui->alivePlayers->text), "Remaining Players: 7");
  ui->LevelShow("12");
  EXPECT_EQ(ui->currentLevelText->text, "12");
  ui->ShowPlayerRank("#2");
  EXPECT_EQ(ui->showPlayerRank->text, "#2");
  EXPECT_FALSE(ui->fadeOutPanel->activeSelf());
  ui->DisableHUD();
  EXPECT_TRUE(ui->fadeOutPanel->activeSelf());
  // Enough frames for the fade to finish; it stops at 0.8 alpha, so the scene stays faintly
  // visible behind it.
  rt.RunFrames(70);
  EXPECT_NEAR(ui->fadeOutPanel->GetComponent<ui::Image>()->color.a, 0.8f, 0.01f);
}

TEST_F(HudTest, FireButtonFollowsTheBombInHandAndTheFireKeyPressesItOnlyWhenShown) {
  Build(1);
  ASSERT_TRUE(Started());
  auto* gameplay = hud->GetComponentInChildren<GameplayHandler>();
  ASSERT_NE(gameplay, nullptr);
  EXPECT_FALSE(gameplay->firesOnboarding());  // onboarding is over from level 3 of it, and absent here
  ui::Button* fire = gameplay->fireButton.get();
  int clicks = 0;
  fire->onClick.AddListener([&] { ++clicks; });
  // The match starts with nothing in hand: the slot under the button shows, the key does nothing.
  EXPECT_FALSE(fire->gameObject().activeSelf());
  EXPECT_TRUE(hud->transform().Find("GamePlay/FireSlot")->gameObject().activeInHierarchy());
  Press("Fire");
  EXPECT_EQ(clicks, 0);
  // Raising the event stands in for the player picking up a bomb; the button follows the event's
  // value alone.
  gameplay->onPlayerFireBtnStatus->Raise(true);  // a bomb in hand
  EXPECT_TRUE(fire->gameObject().activeSelf());
  Press("Fire");
  EXPECT_EQ(clicks, 1);
  gameplay->onPlayerFireBtnStatus->Raise(false);  // thrown
  EXPECT_FALSE(fire->gameObject().activeSelf());
  Press("Fire");
  EXPECT_EQ(clicks, 1);
  gameplay->onPlayerFireBtnStatus->Raise(true);  // a new bomb in hand
  EXPECT_TRUE(fire->gameObject().activeSelf());
  // A tap on the button itself.
  Vec2 at = ui::GetRect(&fire->gameObject())->ScreenCenter();
  Frame([&](Input& in) { in.PointerDown(1, at); });
  Frame([&](Input& in) { in.PointerUp(1, at); });
  // One click from the key and one from the tap. The release alone does not add another.
  EXPECT_EQ(clicks, 2);
  // A disabled handler no longer follows the event.
  gameplay->SetEnabled(false);
  // An enabled handler would hide the button on this false, as it did above.
  gameplay->onPlayerFireBtnStatus->Raise(false);
  EXPECT_TRUE(fire->gameObject().activeSelf());
}

TEST_F(HudTest, PauseOpensOnceShowsTheVersionStopsTheClockAndResumes) {
  Build(1);
  ASSERT_TRUE(Started());
  auto* gameplay = hud->GetComponentInChildren<GameplayHandler>();
  gameplay->Pause();
  // Comes before any frame has run, so the first popup must already count as open at once.
  gameplay->Pause();  // a double tap
  Frame();
  ASSERT_EQ(rt.FindObjectsOfType<PauseHandler>().size(), 1u);
  auto* pause = rt.FindObjectOfType<PauseHandler>();
  EXPECT_EQ(pause->transform().parent(), &ui->gamePlayCanvas->transform());
  EXPECT_TRUE(std::regex_match(pause->buildVersion->text, std::regex(R"(v\d+\.\d+\.\d+)"))) << pause->buildVersion->text;
  EXPECT_EQ(pause->buildVersion->text, "v" + PauseHandler::ApplicationVersion());
  EXPECT_FLOAT_EQ(rt.time().timeScale, 0.f);
  const double before = rt.time().time;
  Frame();
  pause->ShowConfirmPopUp();
  EXPECT_TRUE(pause->confirmationPopup->activeSelf());
  Frame();
  // Exact equality is right here: with a time scale of 0 each step adds nothing to the clock.
  EXPECT_EQ(rt.time().time, before) << "the game clock stands still, also while leaving is asked";
  pause->Resume();
  Frame();
  EXPECT_EQ(rt.FindObjectOfType<PauseHandler>(), nullptr);
  EXPECT_FLOAT_EQ(rt.time().timeScale, 1.f);
  Frame();
  EXPECT_GT(rt.time().time, before);

  // Keyboard or gamepad: Pause opens it, Pause again closes it.
  Press("Pause");
  // Press also ran the release frame, so this shows that letting go of the key does not close the
  // popup again.
  EXPECT_NE(rt.FindObjectOfType<PauseHandler>(), nullptr);
  Press("Pause");
  EXPECT_EQ(rt.FindObjectOfType<PauseHandler>(), nullptr);
  EXPECT_FLOAT_EQ(rt.time().timeScale, 1.f);
}

TEST_F(HudTest, PauseMainMenuLoadsTheMenuScene) {
  int menus = 0;
  // A stub scene that only counts its loads, so the real menu is not built.
  rt.scenes().Register("MainMenu", {[&](Runtime&) { ++menus; }, {}});
  Build(1);
  // The true lets the search reach inactive objects: the countdown is still running and the
  // in-match group is hidden.
  auto* gameplay = hud->GetComponentInChildren<GameplayHandler>(true);
  ASSERT_NE(gameplay, nullptr);
  ASSERT_TRUE(Started());
  gameplay->Pause();
  Frame();
  rt.FindObjectOfType<PauseHandler>()->MainMenu();
  Frame();
  // One load, although the match was paused with its clock stopped: leaving does not wait for game
  // time.
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(rt.scenes().activeSceneName(), "MainMenu");
}

// --- the popup opener ----------------------------------------------------------------------------

TEST(PopupsManagerTest, OwnCanvasPopupsSwitchTheMainCanvasToCameraSpaceAndPlainOnesBack) {
  Runtime rt;
  rt.AddSystem<ui::UiSystem>();
  // The two templates differ in one thing, the canvas on Settings, and that is what decides the
  // parent and the render mode below.
  Templates::Register("TestPopups/Settings", [](Runtime& r) {
    GameObject* go = ui::CreateUiObject(r, "Settings");
    go->AddComponent<ui::Canvas>();
    return go;
  });
  Templates::Register("TestPopups/Shop", [](Runtime& r) { return ui::CreateUiObject(r, "Shop"); });
  auto* manager = PopupsManager::Ensure(rt);
  // A second manager leaves the first in charge.
  rt.CreateObject("Another")->AddComponent<PopupsManager>();
  EXPECT_EQ(PopupsManager::Instance, manager);
  // The popup's name is appended to this, so Settings is looked up as "TestPopups/Settings".
  manager->path = "TestPopups/";
  GameObject* canvasGo = ui::CreateUiObject(rt, "MainCanvas");
  auto* main = canvasGo->AddComponent<ui::Canvas>();
  manager->SetCanvas(main);

  GameObject* own = manager->ShowPopup(PopupName::Settings);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->transform().parent(), nullptr);
  EXPECT_EQ(main->renderMode, ui::RenderMode::ScreenSpaceCamera);
  EXPECT_TRUE(manager->isCanvasScreenSpaceCamera);
  GameObject* plain = manager->ShowPopup(PopupName::Shop);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->transform().parent(), &canvasGo->transform());
  EXPECT_EQ(main->renderMode, ui::RenderMode::ScreenSpaceOverlay);
  EXPECT_FALSE(manager->isCanvasScreenSpaceCamera);
  EXPECT_TRUE(own->activeSelf()) << "opening never closes anything";

  LogCapture log;
  // No template is registered under this name: the caller gets null and the log names the full
  // path that was tried.
  EXPECT_EQ(manager->ShowPopup(PopupName::RateUs), nullptr);
  EXPECT_TRUE(log.Contains("TestPopups/RateUs"));
  // The manager outlives scene changes.
  rt.scenes().Register("Other", {[](Runtime&) {}, {}});
  rt.scenes().LoadSceneNow("Other");
  EXPECT_EQ(PopupsManager::Instance, manager);
}

TEST(PopupsManagerTest, NamesRoundTrip) {
  EXPECT_EQ(PopupNameText(PopupName::CountDown), "CountDown");
  EXPECT_EQ(PopupNameText(PopupName::CharacterReward), "CharacterReward");
  EXPECT_EQ(ParsePopupName("Pause"), PopupName::Pause);
  // An unknown name gives no value instead of some default popup, so callers have to check before
  // using it.
  EXPECT_EQ(ParsePopupName("Nope"), std::nullopt);
  EXPECT_EQ(LoadSceneText(LoadScene::Blastara), "Blastara");
  // Pins the number as well as the name, so reordering the enum shows up here.
  EXPECT_EQ(int(*ParseLoadScene("WinFailScene")), 4);
}

}  // namespace

// --- the HUD in the match scene ----------------------------------------------------------------

namespace {
TEST(HudInMatchTest, TheStickDrivesThePlayerAndTheMatchCanSwitchItOff) {
  ScopedPrefStore prefs;
  Runtime rt;
  Input::Get().Reset();
  scenes::RegisterMatchScene(rt);
  // Drops a manager left by an earlier test, so the instance checked below is the one this scene
  // makes.
  GameManager::Instance.reset();
  LogCapture quiet;
  rt.scenes().LoadSceneNow("Blastara");
  rt.RunFrames(240);  // past the countdown
  auto* gm = GameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  ASSERT_TRUE(gm->UiManager);
  auto* controls = rt.FindObjectOfType<TouchControls>();
  ASSERT_NE(controls, nullptr);
  EXPECT_EQ(gm->joystickOutput.get(), controls->joystickOutput.get());
  auto* player = gm->mainPlayer ? gm->mainPlayer->GetComponent<LocomotionInputs>() : nullptr;
  if (!player) GTEST_SKIP() << "the match has no human combatant yet";
  const Vec2 centre = ui::GetRect(&controls->joystick->gameObject())->ScreenCenter();
  auto frame = [&](const std::function<void(Input&)>& feed) {
    Input::Get().BeginFrame();
    if (feed) feed(Input::Get());
    rt.Step(kDt);
  };
  frame([&](Input& in) { in.PointerDown(1, centre); });
  // Screen y grows downwards, so subtracting 200 moves the finger up, and that reads as a positive
  // move.y.
  frame([&](Input& in) { in.PointerMove(1, centre - Vec2(0, 200)); });  // push up
  // A frame without new input gives the stick's value time to reach the player before it is read.
  frame({});
  EXPECT_GT(player->move.y, 0.9f);
  // Frozen by the match: the stick no longer reaches the body; the last value stays.
  gm->DisableJoystickOutput();
  // Pushing right would bring move.y down to about 0 if the stick were still connected, so a value
  // above 0.9 proves it is cut off.
  frame([&](Input& in) { in.PointerMove(1, centre + Vec2(200, 0)); });
  frame({});
  EXPECT_GT(player->move.y, 0.9f);
  frame([&](Input& in) { in.PointerUp(1, centre); });
  Input::Get().Reset();
}
}  // namespace
