#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <fmt/format.h>

#include "audio/SoundManager.h"
#include "bombs/BombExecution.h"
#include "bots/FieldOfView.h"
#include "combatants/Controller.h"
#include "combatants/HealthManager.h"
#include "combatants/PlayerController.h"
#include "combatants/ThirdPersonController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Ui.h"
#include "engine/window/Platform.h"
#include "input/CustomTouchPad.h"
#include "match/GameManager.h"
#include "match/GameTimer.h"
#include "match/GameplayHandler.h"
#include "match/PauseHandler.h"
#include "support/QuietMatch.h"

using namespace engine;

namespace {

// Everything of the match that a pause must hold still, written out so two states compare as
// text and a difference names itself.
std::string MatchState(Runtime& rt) {
  std::ostringstream s;
  s.precision(9);
  s << "time " << rt.time().time << "\n";
  for (auto* c : rt.FindObjectsOfType<Controller>()) {
    Vec3 p = c->transform().position();
    Vec3 r = c->transform().eulerAngles();
    s << c->name() << " at " << p.x << " " << p.y << " " << p.z << " facing " << r.y;
    if (auto* h = c->myHealthManager) s << " health " << h->PlayerHealth;
    s << (c->isKilled ? " dead" : "") << "\n";
  }
  // Bombs in a fixed order: which pool slot a new one takes is no part of the match.
  std::vector<std::string> bombs;
  for (auto* b : rt.FindObjectsOfType<BombExecution>()) {
    Vec3 p = b->transform().position();
    bombs.push_back(fmt::format("bomb at {} {} {}\n", p.x, p.y, p.z));
  }
  std::sort(bombs.begin(), bombs.end());
  for (auto& b : bombs) s << b;
  for (auto* f : rt.FindObjectsOfType<FieldOfView>()) s << "statue view " << f->transform().eulerAngles().y << "\n";
  if (auto* t = rt.FindObjectOfType<GameTimer>()) s << "timer " << t->secondsElapsed << " " << t->timerText->text << "\n";
  if (auto* tpc = rt.FindObjectOfType<ThirdPersonController>())
    s << "look " << tpc->cameraTargetYaw << " " << tpc->cameraTargetPitch << "\n";
  if (auto* p = rt.FindObjectOfType<PlayerController>()) s << "sprinting " << p->isSprinting() << "\n";
  return s.str();
}

class PauseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::Instance.reset();
    Input::Get().Reset();
  }
  void TearDown() override {
    Input::Get().Reset();
    GameManager::Instance.reset();
  }

  // The match scene driven through the authored input map, past its countdown and a few
  // seconds of play, so bots walk, statues turn and the timer counts.
  void StartMatch(Runtime& rt) {
    testsupport::PrepareQuietMatch(rt, 6, 11);
    rt.AddSystem<HeadlessSystem>(InputMap::LoadDefault());
    SoundManager::Create(rt);
    rt.scenes().LoadSceneNow("Blastara");
    rt.RunFrames(1);
    GameManager* gm = GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    testsupport::RunUntilMatchStart(rt, started, 8.f);  // a member: the event outlives this call
    // The player walks forward, then keeps walking right (D stays held), so a frozen body shows.
    Input::Get().SetKey("W", true);
    rt.RunFrames(150);
    Input::Get().SetKey("W", false);
    Input::Get().SetKey("D", true);
    rt.RunFrames(30);
    // A finger rests on the look pad.
    auto* pad = rt.FindObjectOfType<CustomTouchPad>();
    ASSERT_NE(pad, nullptr);
    padAt = ui::GetRect(&pad->gameObject())->ScreenCenter();
    Input::Get().PointerDown(3, padAt);
    rt.RunFrames(2);
  }

  void Press(Runtime& rt, const std::string& key) {
    Input::Get().SetKey(key, true);
    rt.RunFrames(1);
    Input::Get().SetKey(key, false);
    rt.RunFrames(1);
  }

  ScopedPrefStore prefs;
  Vec2 padAt{0};
  int started = 0;
};

// A match paused for five seconds of real time, with every control worked meanwhile, is where it
// was; resumed, it plays on exactly as a match that was never paused.
TEST_F(PauseTest, APausedMatchStandsStillAndResumesExactlyWhereItStopped) {
  std::string unpausedLater;
  {
    Runtime rt;
    ASSERT_NO_FATAL_FAILURE(StartMatch(rt));
    Input::Get().PointerUp(3, padAt);  // the finger that the pause takes away
    rt.RunFrames(119);
    unpausedLater = MatchState(rt);
    Input::Get().Reset();
  }
  Runtime rt;
  ASSERT_NO_FATAL_FAILURE(StartMatch(rt));
  auto* gameplay = rt.FindObjectOfType<GameplayHandler>();
  ASSERT_NE(gameplay, nullptr);
  // An effect is playing when the pause comes.
  SoundManager* sound = SoundManager::Instance;
  ASSERT_NE(sound, nullptr);
  sound->sfx->Value = true;
  sound->PlaySound(SoundMetaData::Authored(rt.assets(), "StingerHum"), Vec3(0));
  audio::AudioSource* hum = nullptr;
  for (auto& s : sound->AudioSourcRaw)
    if (s && s->gameObject().activeSelf() && s->isPlaying() && s->loop && s.get() != sound->AudioSourcRaw[0].get()) hum = s.get();
  ASSERT_NE(hum, nullptr);

  gameplay->Pause();
  const std::string atPause = MatchState(rt);
  const double realAtPause = rt.time().realtimeSinceStartup;
  const float humAt = hum->time();
  auto* pause = rt.FindObjectOfType<PauseHandler>();
  ASSERT_NE(pause, nullptr);
  Transform* card = pause->transform().Find("Safe/Card");  // the card sits in the box that keeps it under the top bar
  ASSERT_NE(card, nullptr);

  // Five seconds of every control: walking, looking with keys and the finger, sprint, jump, fire.
  for (int i = 0; i < 300; ++i) {
    Input& in = Input::Get();
    in.SetKey("W", i % 60 < 40);
    in.SetKey("Left Ctrl", i % 50 < 25);
    in.SetKey("Left", i % 50 < 25);
    in.SetKey("Left Shift", i % 30 == 0);
    in.SetKey("J", i % 45 == 0);
    in.SetKey("Space", i % 20 == 0);
    in.SetGamepadConnected(true);
    in.SetGamepadAxis("rightx", i % 2 ? 0.9f : -0.4f);
    in.PointerMove(3, padAt + Vec2(float(i % 40), 0));
    if (i == 150) pause->ShowConfirmPopUp();  // leaving is asked, not yet done
    rt.RunFrames(1);
    ASSERT_EQ(MatchState(rt), atPause) << "after " << i + 1 << " paused frames";
  }
  for (const char* key : {"W", "Left Ctrl", "Left", "Left Shift", "J", "Space"}) Input::Get().SetKey(key, false);
  Input::Get().SetGamepadAxis("rightx", 0);
  Input::Get().SetGamepadConnected(false);
  Input::Get().PointerUp(3, padAt);
  rt.RunFrames(1);
  EXPECT_EQ(MatchState(rt), atPause);
  EXPECT_GE(rt.time().realtimeSinceStartup - realAtPause, 5.0);
  EXPECT_FLOAT_EQ(hum->time(), humAt) << "the effect holds while paused";
  EXPECT_TRUE(hum->isPlaying());
  EXPECT_FLOAT_EQ(card->localScale().x, 1.f) << "the popup's own animation ran on real time";
  EXPECT_TRUE(pause->confirmationPopup->activeSelf());

  // The confirmation is declined; Resume.
  pause->confirmationPopup->SetActive(false);
  pause->Resume();
  rt.RunFrames(1);
  EXPECT_EQ(rt.FindObjectOfType<PauseHandler>(), nullptr);
  EXPECT_FLOAT_EQ(rt.time().timeScale, 1.f);
  EXPECT_FALSE(hum->isPaused());
  rt.RunFrames(119);
  EXPECT_NE(MatchState(rt), atPause) << "the match plays on";
  EXPECT_EQ(MatchState(rt), unpausedLater);
  EXPECT_GT(hum->time(), humAt);
  sound->StopSingleSound(SoundMetaData::Authored(rt.assets(), "StingerHum"));
}

// The pause key opens and closes it; leaving for the menu from it leaves nothing frozen.
TEST_F(PauseTest, ThePauseKeyTogglesItAndLeavingForTheMenuThawsTheClock) {
  Runtime rt;
  int menus = 0;
  ASSERT_NO_FATAL_FAILURE(StartMatch(rt));
  rt.scenes().Register("MainMenu", {[&](Runtime&) { ++menus; }, {}});
  Press(rt, "Escape");
  ASSERT_NE(rt.FindObjectOfType<PauseHandler>(), nullptr);
  EXPECT_FLOAT_EQ(rt.time().timeScale, 0.f);
  const double t = rt.time().time;
  rt.RunFrames(30);
  EXPECT_EQ(rt.time().time, t);
  Press(rt, "Escape");
  EXPECT_EQ(rt.FindObjectOfType<PauseHandler>(), nullptr);
  EXPECT_FLOAT_EQ(rt.time().timeScale, 1.f);
  rt.RunFrames(3);
  EXPECT_GT(rt.time().time, t);
  EXPECT_FALSE(Input::Get().actionsBlocked());

  Press(rt, "P");
  auto* pause = rt.FindObjectOfType<PauseHandler>();
  ASSERT_NE(pause, nullptr);
  pause->ShowConfirmPopUp();
  rt.RunFrames(2);
  EXPECT_FLOAT_EQ(rt.time().timeScale, 0.f);
  pause->MainMenu();
  rt.RunFrames(2);
  EXPECT_EQ(menus, 1);
  EXPECT_FLOAT_EQ(rt.time().timeScale, 1.f);
  EXPECT_FALSE(Input::Get().actionsBlocked());
}

}  // namespace
