// Game-logic cost of the human's combatant in one frame: walking under the keyboard with the
// follow camera, armed (the arc solved toward its aim every frame) and sprinting with the
// button's drain running. No drawing.
#include <benchmark/benchmark.h>

#include "architecture/db/DBInt.h"
#include "bombs/WeaponController.h"
#include "combatants/PlayerController.h"
#include "combatants/SprintBooster.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/physics/Physics.h"
#include "engine/storage/Prefs.h"
#include "engine/tween/Tween.h"
#include "engine/window/Platform.h"
#include "input/SprintButton.h"
#include "scenes/arena/GameLayers.h"
#include "scenes/templates/PlayerTemplate.h"

namespace {
using namespace engine;

void BM_PlayerFrame(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  Prefs::Exchange(PrefStore::InMemory());
  Input::Get().Reset();
  Runtime rt;
  auto* physics = rt.AddSystem<PhysicsWorld>();
  scenes::NameGameLayers();
  scenes::ConfigureLayerCollisions(*physics);
  rt.AddSystem<tween::TweenSystem>();
  rt.AddSystem<animation::AnimationSystem>();
  rt.AddSystem<HeadlessSystem>(InputMap::LoadDefault());
  {
    ConstructionScope scope(rt);
    auto* g = rt.CreateObject("Ground");
    g->SetLayer(scenes::layers::Ground);
    g->transform().SetPosition({0, -0.5f, 0});
    g->AddComponent<BoxCollider>(Vec3(400, 1, 400));
  }
  auto onboarding = rt.assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/onBoardingLevel");
  onboarding->Value = 1;  // the editor stats: a 2 s sprint, refilled in 3.1 s
  PlayerController* p = scenes::BuildPlayer(rt, {0, 0.05f, 0});
  scenes::AttachPlayerCamera(rt, *p);
  SpeedBooster* booster = BuildSprintButton(rt, nullptr, p, onboarding);
  rt.RunFrames(2);
  p->OnWeaponEquiped(BombTypes::Regular);
  Input::Get().SetKey("W", true);
  Input::Get().SetKey("D", true);
  int64_t frames = 0, sprinting = 0;
  for (auto _ : state) {
    if (booster->IsReady()) booster->Sprint();
    rt.Step(1.f / 60.f);
    if (frames % 600 == 599) {  // back to the middle before it walks off the ground
      state.PauseTiming();
      p->transform().SetPosition({0, 0.05f, 0});
      state.ResumeTiming();
    }
    ++frames;
    sprinting += p->isSprinting() ? 1 : 0;
  }
  Input::Get().Reset();
  state.counters["sprintingShare"] = frames ? double(sprinting) / double(frames) : 0;
  state.counters["armed"] = p->IsWeaponEquiped() ? 1 : 0;
}
BENCHMARK(BM_PlayerFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
