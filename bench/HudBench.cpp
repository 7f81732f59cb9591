// Frame cost of the match HUD with two fingers on it: one on the stick, one dragging the look pad.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/storage/Prefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"
#include "frontend/PopupsManager.h"
#include "input/FixedJoystick.h"
#include "input/TouchControls.h"
#include "scenes/templates/Popups.h"

using namespace engine;

static void BM_HudFrameTwoFingers(benchmark::State& state) {
  ScopedPrefStore prefs;
  Runtime rt;
  rt.AddSystem<tween::TweenSystem>();
  auto* ui = rt.AddSystem<ui::UiSystem>();
  ui->SetScreenSize({1280, 720});
  scenes::RegisterPopupTemplates();
  PopupsManager::Ensure(rt);
  GameObject* hud = Templates::Instantiate(scenes::popup_paths::GamePlay);
  rt.RunFrames(240);  // through the countdown: the in-match group is up
  auto* controls = hud->GetComponentInChildren<TouchControls>();
  int looks = 0;
  if (controls) controls->lookEvent->Handler.Subscribe([&](Vec2) { ++looks; });
  Input& in = Input::Get();
  in.Reset();
  in.BeginFrame();
  in.PointerDown(1, {313, 413});   // the stick
  in.PointerDown(2, {900, 300});   // the look pad
  rt.Step(1.f / 60.f);
  int frame = 0;
  for (auto _ : state) {
    in.BeginFrame();
    const float t = float(frame++ % 60) / 60.f;
    in.PointerMove(1, {313 + 60 * t, 413 - 40 * t});
    in.PointerMove(2, {900 + 200 * t, 300});
    rt.Step(1.f / 60.f);
  }
  state.counters["stickHeld"] = controls && controls->joystick && controls->joystick->held() ? 1 : 0;
  in.Reset();
  state.counters["graphics"] = double(ui->graphicCount());
  state.counters["lookEvents"] = benchmark::Counter(double(looks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HudFrameTwoFingers)->Unit(benchmark::kMicrosecond);
