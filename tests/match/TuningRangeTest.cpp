/*
 * Presses the tuning panel's buttons far past the end of each range and checks that the saved
 * preference stops exactly at that end. The panel stands alone here, with loaded settings but no
 * match, and every case goes through the same loop. Each case tests one end of its range, the
 * lower one for most.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Prefs.h"
#include "match/TuningPanel.h"
#include "preferences/PreferenceHandler.h"

namespace {

using P = PreferenceHandler;

// Pressing a button far past the end of its range stops at the end, on screen and in the store.
TEST(TuningRangeTest, ThePanelsStepsStopAtTheEndsOfEachRange) {
  // Comes first so that loading the settings and all the presses below work on the scoped store.
  engine::ScopedPrefStore prefs;
  engine::Runtime rt;
  auto settings = std::make_shared<GameSettingsSO>();
  settings->Load();
  MechanicsAdjuster* panel;
  {
    engine::ConstructionScope scope(rt);
    panel = rt.CreateObject("Panel")->AddComponent<MechanicsAdjuster>();
    panel->gameSettingsSo = settings;
  }
  rt.RunFrames(2);
  // The result is read back from the preference, not from the panel, so a limit applied only to
  // the display would fail. Whole-number preferences are cast to float to share one comparison.
  struct Case {
    const char* what;
    std::function<void(bool)> press;
    bool up;
    std::function<float()> saved;
    float end;
  };
  std::vector<Case> cases = {
      {"bot speed", [&](bool s) { panel->SetBotSpeed(s); }, false, [] { return P::BotSpeed.Get(); }, P::BotSpeed.min},
      {"player speed", [&](bool s) { panel->PlayerSpeed(s); }, false, [] { return P::PlayerSpeed.Get(); },
       P::PlayerSpeed.min},
      {"field of view", [&](bool s) { panel->AdjustFOV(s); }, true, [] { return P::CameraFOV.Get(); },
       P::CameraFOV.max},
      {"scary child", [&](bool s) { panel->AdjustScaleOfScaryChild(s); }, false,
       [] { return P::ScaryChildScale.Get(); }, P::ScaryChildScale.min},
      {"throw range", [&](bool s) { panel->AdjustrangeAndAngleOfProjectile(s); }, false,
       [] { return P::ProjectilePos.Get(); }, P::ProjectilePos.min},
      {"statue speed", [&](bool s) { panel->SetEnemySpeed(s); }, false, [] { return float(P::EnemySpeed.Get()); },
       float(P::EnemySpeed.min)},
      {"camera height", [&](bool s) { panel->AdjustCameraAngleY(s); }, true, [] { return P::CameraAdjustmentY.Get(); },
       P::CameraAdjustmentY.max},
      {"booster", [&](bool s) { panel->BoosterTimer(s); }, false, [] { return float(PrefKeys::Booster.Get()); },
       float(PrefKeys::Booster.min)},
      {"cool down", [&](bool s) { panel->CoolDownTimer(s); }, false, [] { return float(PrefKeys::CoolDown.Get()); },
       float(PrefKeys::CoolDown.min)},
  };
  // Capture starts after setup, so only lines logged by the presses count.
  engine::LogCapture log;
  for (auto& c : cases) {
    // At 0.5 a press, bot speed would fall by 500 without its limit.
    for (int i = 0; i < 1000; ++i) c.press(c.up);
    EXPECT_FLOAT_EQ(c.saved(), c.end) << c.what;
  }
  EXPECT_EQ(panel->botSpeedText, "1");
  EXPECT_EQ(panel->fieldOfViewGUI, "179.0");
  EXPECT_EQ(panel->boosterSpeedText, "1");
  EXPECT_TRUE(log.lines().empty());  // nothing out of range was ever saved
  // One step back from an end moves again.
  panel->SetBotSpeed(true);
  // From the minimum of 1, one step of 0.5 gives 1.5. Presses past the end must not pile up, or
  // this one would change nothing.
  EXPECT_FLOAT_EQ(P::BotSpeed.Get(), 1.5f);
}

}  // namespace
