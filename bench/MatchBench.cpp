// Game-logic cost of one frame of a full match, physics included (no drawing): the Blastara
// scene with 10 combatants carrying their whole combat rig besides the level's own bots, 30 bomb
// pads and 20 bombs kept in flight (thrown again as they go off).
#include <benchmark/benchmark.h>

#include <cmath>

#include "bombs/BombExecution.h"
#include "bombs/BombCollection.h"
#include "combatants/HealthManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/storage/Prefs.h"
#include "match/BombManager.h"
#include "match/EnvironmentHandler.h"
#include "match/GameManager.h"
#include "scenes/MatchScene.h"
#include "scenes/arena/Arena.h"
#include "scenes/templates/CombatTemplates.h"
#include "MatchExtras.h"

namespace {
using namespace engine;

// The constructor builds the whole field once. After that BM_MatchFrame only calls TopUpBombs and
// InFlight around each step, so the load stays level while the match runs.
struct MatchFixture {
  Runtime rt;
  std::vector<Controller*> fighters;
  int pads = 0;

  MatchFixture() {
    Log::SetConsoleLevel(LogLevel::Error);
    Prefs::Exchange(PrefStore::InMemory());
    audio::AudioSystem::Options quiet;
    quiet.openDevice = false;
    rt.AddSystem<audio::AudioSystem>(quiet);
    scenes::RegisterMatchScene(rt);
    // Set before LoadSceneNow, so the level number is already in place when the scene comes up.
    rt.assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/currentLevel")->SetValue(12);
    rt.scenes().LoadSceneNow("Blastara");
    auto* gm = GameManager::Instance.get();
    auto* map = rt.FindObjectOfType<scenes::ArenaMap>();
    {
      ConstructionScope scope(rt);
      for (int i = 0; i < 10; ++i) {
        auto* go = rt.CreateObject(i == 0 ? "Player" : "Bot" + std::to_string(i));
        auto* c = go->AddComponent<scenes::SparringCombatant>();
        // The player takes the start point and bots 1 to 9 take spawn points 0 to 8, so the map
        // must have at least nine.
        Vec3 at = i == 0 ? map->playerStart->position() : map->botSpawnPoints[size_t(i - 1)]->position();
        go->transform().SetPosition(at);
        auto rig = scenes::AttachCombatantRig(*go, Color(0.3f + 0.07f * float(i), 0.4f, 0.8f, 1), i == 0);
        if (rig.health) rig.health->PlayerHealth = rig.health->defaultHealth = 1e9f;  // nobody leaves
        fighters.push_back(c);
        gm->players.push_back({c, 0});
        if (i == 0) gm->mainPlayer = c;
      }
    }
    rt.RunFrames(2);
    // The level lays out its pads; more stand beside the arena's points to make 30.
    pads = int(rt.FindObjectOfType<BombManager>()->availableBombs.size());
    // Only the shortfall is added: with 20 pads laid out, i runs from 0 to 9 and x from -18 to 18.
    // A level with 30 or more gets none, and pads keeps the level's own count.
    for (int i = 0; pads < 30; ++i, ++pads)
      Templates::Instantiate(scenes::combat_paths::RegularPad, Placement{Vec3(-18.f + 4.f * float(i), 0.f, 17.f)});
    bench::KeepAlive(*gm);  // the level's own bots too
    bench::RunIntoPlay(rt, *gm, 0);
  }

  // Bombs that have exploded but still exist as objects are left out, so TopUpBombs replaces them
  // without waiting for their removal.
  int InFlight() {
    int n = 0;
    for (auto* b : rt.FindObjectsOfType<BombExecution>())
      if (!b->exploded()) ++n;
    return n;
  }

  // Counts once, then throws the difference: 17 in flight with a target of 20 gives three new
  // bombs. A field already at or above the target is left alone.
  void TopUpBombs(int target) {
    // The regular bomb fills two of the four slots, so an even pick makes about half the throws
    // regular and a quarter each ice and stinger.
    static const char* kinds[] = {scenes::combat_paths::RegularBomb, scenes::combat_paths::RegularBomb,
                                  scenes::combat_paths::IceBomb, scenes::combat_paths::StingerBomb};
    for (int n = InFlight(); n < target; ++n) {
      Controller* owner = fighters[size_t(rt.random().Range(0, int(fighters.size())))];
      Vec3 from = owner->transform().position() + Vec3(0, 2, 0);
      GameObject* bomb = Templates::Instantiate(kinds[rt.random().Range(0, 4)], Placement{from});
      if (auto* exec = bomb->GetComponent<BombExecution>()) {
        // The owner goes in first, since IgnoreOwnerBodies is not told whose bodies to ignore.
        exec->owner = owner;
        exec->IgnoreOwnerBodies();
      }
      // A full turn in radians. Any angle gives the same horizontal speed of 6 with 7 upward; an
      // angle of 0 gives {6, 7, 0}.
      float a = rt.random().Range(0.f, 6.2831853f);
      if (auto* rb = bomb->GetComponent<Rigidbody>()) rb->SetVelocity({std::cos(a) * 6.f, 7.f, std::sin(a) * 6.f});
    }
  }
};

void BM_MatchFrame(benchmark::State& state) {
  MatchFixture m;
  m.TopUpBombs(20);
  m.rt.RunFrames(30);
  int64_t inFlight = 0, frames = 0;
  for (auto _ : state) {
    // Refilling and counting both happen with the clock stopped, so only the step is measured.
    state.PauseTiming();
    m.TopUpBombs(20);
    state.ResumeTiming();
    m.rt.Step(1.f / 60.f);
    state.PauseTiming();
    // Sampled after the step, so bombs that went off during it pull the reported average below 20:
    // counts of 20 and 18 give 19.
    inFlight += m.InFlight();
    ++frames;
    state.ResumeTiming();
  }
  state.counters["combatants"] = double(m.fighters.size());
  state.counters["pads"] = double(m.pads);
  state.counters["bombsInFlight"] = frames ? double(inFlight) / double(frames) : 0;
  state.counters["objects"] = double(m.rt.objectCount());
}
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
