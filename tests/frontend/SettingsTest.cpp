/*
 * Drives the settings popup the way a player reaches it, from the menu's gear or the pause card,
 * and checks what its buttons do to sound, stored values, links and ad consent. OpenFromMenu
 * builds the menu in a given runtime and returns the popup's handler; Press and Find then work its
 * buttons by name. The persistence tests open their own store on a temporary folder, where a new
 * Runtime on the same folder stands for a restart, while the other tests share the services
 * fixture's runtime.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "architecture/db/DBBool.h"
#include "architecture/events/GameEventWithParam.h"
#include "audio/SoundManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Ui.h"
#include "frontend/MainMenuHandler.h"
#include "frontend/PopupsManager.h"
#include "frontend/SettingsHandler.h"
#include "match/PauseHandler.h"
#include "scenes/FrontEndScenes.h"
#include "scenes/PlatformSystems.h"
#include "scenes/templates/Popups.h"
#include "services/ServicesFixture.h"
#include "tests/storage/TempDir.h"

using namespace engine;
using BaseArchitecture::Events::EventHandler;
using BaseArchitecture::Events::GameEventWithBool;
using BaseArchitecture::Variables::DBBool;

namespace {

constexpr float kDt = 1.f / 60.f;

// Raises the click directly, without pointer input. A failed ASSERT here leaves Press alone, not
// the calling test, which runs on.
void Press(GameObject* go) {
  ASSERT_NE(go, nullptr);
  auto* b = go->GetComponent<ui::Button>();
  ASSERT_NE(b, nullptr) << go->name();
  b->onClick.Invoke();
}

GameObject* Find(GameObject& root, const std::string& name) {
  if (root.name() == name) return &root;
  for (size_t i = 0; i < root.transform().childCount(); ++i)
    if (GameObject* hit = Find(root.transform().GetChild(i)->gameObject(), name)) return hit;
  return nullptr;
}

// The menu scene, with the settings popup opened by its gear button.
SettingsHandler* OpenFromMenu(Runtime& rt) {
  // Scenes and popup templates are registered before the menu loads, as the menu shows a popup's
  // button once that popup exists.
  scenes::EnsurePlatformSystems(rt);
  scenes::RegisterFrontEndScenes(rt);
  scenes::RegisterPopupTemplates();
  rt.scenes().LoadSceneNow("MainMenu");
  rt.RunFrames(2, kDt);
  auto* menu = rt.FindObjectOfType<MainMenuHandler>();
  if (!menu) return nullptr;
  GameObject* gear = nullptr;
  for (auto& b : menu->screenButtons)
    if (b.popup == PopupName::Settings) gear = b.button.get();
  EXPECT_TRUE(gear && gear->activeSelf()) << "the gear button shows once the popup exists";
  Press(gear);
  rt.Step(kDt);
  return rt.FindObjectOfType<SettingsHandler>();
}

// The first raw source plays the background music; null while there is no SoundManager.
audio::AudioSource* MusicChannel() {
  return SoundManager::Instance ? SoundManager::Instance->AudioSourcRaw[0].get() : nullptr;
}

class SettingsTest : public testutil::ServicesTest {
 protected:
  void TearDown() override {
    // The link test installs an opener that refers to its own locals; left in place, this static
    // function would outlive them.
    Application::openURL = nullptr;
    ServicesTest::TearDown();
  }
};

// Each switch acts when pressed, and what it was left at is what a later run starts with.
TEST(SettingsPersistence, SwitchesActAtOnceAndHoldAcrossARestart) {
  testutil::TempDir dir;
  {
    // Each block is one run of the game on the same folder. The Runtime is declared after the
    // store, so it is destroyed first, while the store is still there.
    ScopedPrefStore store(PrefStore::Open(dir.path()));
    Runtime rt;
    SettingsHandler* s = OpenFromMenu(rt);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->musicOff->activeSelf());
    EXPECT_FALSE(s->soundOff->activeSelf());
    ASSERT_NE(MusicChannel(), nullptr);
    EXPECT_TRUE(MusicChannel()->isPlaying()) << "menu music before the switch";
    Press(Find(s->gameObject(), "Music"));
    EXPECT_TRUE(s->musicOff->activeSelf());
    EXPECT_FALSE(s->music->Value);
    EXPECT_FALSE(MusicChannel()->isPlaying());
    Press(Find(s->gameObject(), "Sound"));
    EXPECT_TRUE(s->soundOff->activeSelf());
    EXPECT_FALSE(s->sound->Value);
    rt.Step(kDt);
  }
  {
    ScopedPrefStore store(PrefStore::Open(dir.path()));
    Runtime rt;
    SettingsHandler* s = OpenFromMenu(rt);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->musicOff->activeSelf()) << "music stayed off";
    EXPECT_TRUE(s->soundOff->activeSelf()) << "sound stayed off";
    EXPECT_FALSE(MusicChannel()->isPlaying()) << "no menu music after the restart";
    Press(Find(s->gameObject(), "Music"));
    Press(Find(s->gameObject(), "Sound"));
    // Checked before any step, so the switch itself has to restart the music.
    EXPECT_TRUE(MusicChannel()->isPlaying()) << "music on again at once";
    EXPECT_FALSE(s->musicOff->activeSelf());
    rt.Step(kDt);
  }
  {
    ScopedPrefStore store(PrefStore::Open(dir.path()));
    Runtime rt;
    auto music = rt.assets().Get<DBBool>("PersistedVariables/music");
    auto sfx = rt.assets().Get<DBBool>("PersistedVariables/sfx");
    EXPECT_TRUE(music->Value);
    EXPECT_TRUE(sfx->Value);
  }
}

// A store that cannot write (a full disk): the switch still acts, holds for the run, and reaches
// the file once the store can write again.
TEST(SettingsPersistence, ASwitchSetWhileTheStoreCannotWriteHoldsForTheRun) {
  testutil::TempDir dir;
  ScopedPrefStore store(PrefStore::Open(dir.path()));
  Runtime rt;
  SettingsHandler* s = OpenFromMenu(rt);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(store.store().Flush());
  sqlite3* db = store.store().connection();
  // SQLite will not set the limit below the file's present size, so the effect is that the file
  // cannot grow. The flush before this leaves nothing pending that could fail on its own account.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA max_page_count = 3", nullptr, nullptr, nullptr), SQLITE_OK);
  // 50 strings of 2000 characters are about 100,000 bytes, far more than the room left in the
  // capped file.
  for (int i = 0; i < 50; ++i) store.store().SetString("filler" + std::to_string(i), std::string(2000, 'x'));
  {
    LogCapture log;
    Press(Find(s->gameObject(), "Music"));
    EXPECT_FALSE(store.store().Flush());
  }
  EXPECT_FALSE(MusicChannel()->isPlaying());
  Press(Find(s->gameObject(), "Close"));
  rt.Step(kDt);
  // Closing destroys the popup, so the old pointer is dropped, and the new popup has to show the
  // value from memory, not from the file.
  s = nullptr;
  for (auto& b : rt.FindObjectOfType<MainMenuHandler>()->screenButtons)
    if (b.popup == PopupName::Settings) Press(b.button.get());
  rt.Step(kDt);
  s = rt.FindObjectOfType<SettingsHandler>();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->musicOff->activeSelf()) << "still off for this run";
  // Looks at the file itself, past the store: a "0" here would mean the switch got in although the
  // flush failed.
  EXPECT_NE(testutil::RawDb(dir.db()).ValueOf("music"), "0") << "nothing half-written reached the file meanwhile";
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA max_page_count = 100000", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_TRUE(store.store().Flush());
  EXPECT_EQ(testutil::RawDb(dir.db()).ValueOf("music"), "0");
}

TEST_F(SettingsTest, ShowsTheVersionAndClosesGivingTheMenuItsCharacterBack) {
  auto toggle = rt.assets().Get<GameEventWithBool>("Events/menuCharacterToggle");
  std::vector<bool> raised;
  EventHandler<void(bool)> seen{[&](bool v) { raised.push_back(v); }};
  toggle->Handler.Subscribe(seen);
  SettingsHandler* s = OpenFromMenu(rt);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->buildVersion->text, "v" + PauseHandler::ApplicationVersion());
  EXPECT_EQ(CountDesign("Settings:Open"), 1u);
  Press(Find(s->gameObject(), "Close"));
  rt.Step(kDt);
  EXPECT_EQ(rt.FindObjectOfType<SettingsHandler>(), nullptr);
  EXPECT_EQ(CountDesign("Settings:Closed"), 1u);
  // The handler writes to a local vector and must not stay subscribed after the test.
  toggle->Handler.Unsubscribe(seen);
  // Loading the menu may raise the event too, so just the last two values count: false on opening,
  // true on closing. The size check guards the index.
  ASSERT_GE(raised.size(), 2u);
  EXPECT_FALSE(raised[raised.size() - 2]);
  EXPECT_TRUE(raised.back());
}

// Over a paused match the popup opens from the pause card, the pause key leaves it alone, and
// music switched back on is the match's.
TEST_F(SettingsTest, OpensFromThePausePopupAndBringsBackTheMatchMusic) {
  // Opened once from the menu just to load the scene and its managers; this popup has to be gone
  // before the count at the end.
  ASSERT_NE(OpenFromMenu(rt), nullptr);
  Press(Find(rt.FindObjectOfType<SettingsHandler>()->gameObject(), "Close"));
  rt.Step(kDt);
  ASSERT_NE(PopupsManager::Instance->ShowPopup(PopupName::Pause), nullptr);
  rt.Step(kDt);
  auto* pause = rt.FindObjectOfType<PauseHandler>();
  ASSERT_NE(pause, nullptr);
  Press(Find(pause->gameObject(), "Settings"));
  rt.Step(kDt);
  auto* s = rt.FindObjectOfType<SettingsHandler>();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->inMatch);
  Press(Find(s->gameObject(), "Music"));
  EXPECT_FALSE(MusicChannel()->isPlaying());
  Press(Find(s->gameObject(), "Music"));
  ASSERT_TRUE(MusicChannel()->isPlaying());
  // The popup was opened from the pause card, so switching on must pick the match clip, though the
  // menu scene is the one loaded.
  EXPECT_EQ(MusicChannel()->clip, SoundManager::Instance->gamePlayBG.audioClip);
  pause->Settings();  // a second press opens no second popup
  rt.Step(kDt);
  EXPECT_EQ(rt.FindObjectsOfType<SettingsHandler>().size(), 1u);
}

// A link nothing can open: the player is told in the popup, the log says why, the popup stays.
TEST_F(SettingsTest, APrivacyLinkThatCannotOpenShowsAToastAndIsLogged) {
  struct Case {
    const char* name;
    std::function<bool(const std::string&, std::string*)> opener;
    bool opened;
  } cases[] = {
      {"no browser", [](const std::string&, std::string* e) { *e = "no browser found"; return false; }, false},
      {"no opener in this run", nullptr, false},
      {"a browser", [](const std::string&, std::string*) { return true; }, true},
  };
  SettingsHandler* s = OpenFromMenu(rt);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->privacyPolicyUrl.empty()) << "the address comes from the game's data";
  for (auto& c : cases) {
    std::string asked;
    // An empty opener has to stay empty: wrapped in the lambda, it would look installed and throw
    // std::bad_function_call when called.
    Application::openURL = c.opener ? [&](const std::string& u, std::string* e) { asked = u; return c.opener(u, e); }
                                    : std::function<bool(const std::string&, std::string*)>{};
    ui::Text* toast = Find(s->gameObject(), "Toast")->GetComponent<ui::Text>();
    // The popup stays open from case to case, so the last toast is wiped, or the browser case
    // would find it.
    toast->text.clear();
    toast->color.a = 0;
    LogCapture log;
    Press(Find(s->gameObject(), "PrivacyPolicy"));
    rt.RunFrames(60, kDt);
    if (c.opener) {
      EXPECT_EQ(asked, s->privacyPolicyUrl) << c.name;
    }
    bool warned = false;
    for (auto& l : log.lines()) warned |= l.level >= LogLevel::Warning && l.text.find(s->privacyPolicyUrl) != std::string::npos;
    EXPECT_EQ(warned, !c.opened) << c.name;
    EXPECT_EQ(toast->text, c.opened ? "" : SettingsHandler::kLinkFailedToast) << c.name;
    if (!c.opened) {
      EXPECT_GT(toast->color.a, 0.9f) << c.name << ": visible a second later";
    }
    ASSERT_EQ(rt.FindObjectOfType<SettingsHandler>(), s) << c.name;
  }
  // Three presses, three events: it is sent also when the link fails to open.
  EXPECT_EQ(CountDesign("Settings:PrivacyPolicyOpened"), 3u);
}

// The consent choice goes through the ad service's own dialog; its answer is the service's at
// once and the popup reports it and closes.
TEST_F(SettingsTest, ConsentChangeReachesTheAdServiceAtOnce) {
  InstallAds(QuickAds());
  network->ShowConsentFlowForExistingUser();
  network->AnswerConsentDialog(true);  // the answer given at the first start
  // Starts from consent given, so both rounds change the answer: ON to false, then OFF to true.
  // The label read on opening is the state before the change.
  for (bool allow : {false, true}) {
    SettingsHandler* s = OpenFromMenu(rt);
    ASSERT_NE(s, nullptr);
    ui::Text* state = s->consentState.get();
    EXPECT_EQ(state->text, allow ? "Personalised ads: OFF" : "Personalised ads: ON");
    Press(Find(s->gameObject(), "Consent"));
    ASSERT_TRUE(network->consentDialogOpen());
    rt.RunFrames(5, kDt);
    ASSERT_EQ(rt.FindObjectOfType<SettingsHandler>(), s) << "waits for the answer";
    network->AnswerConsentDialog(allow);
    // Asked of the service before any step; the popup gets two more steps to report and close.
    EXPECT_EQ(network->IsUserConsentGiven(), allow);
    rt.Step(kDt);
    rt.Step(kDt);
    EXPECT_EQ(rt.FindObjectOfType<SettingsHandler>(), nullptr);
  }
  EXPECT_EQ(CountDesign("Settings:ConsentUpdated"), 2u);
}

}  // namespace
