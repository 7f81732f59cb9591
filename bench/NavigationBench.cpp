// Navigation costs: building the arena's mesh and stepping crowds of 10 and 100 agents.
#include <benchmark/benchmark.h>

#include "engine/core/Runtime.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "scenes/arena/Arena.h"

namespace {
using namespace engine;

// Builds the arena into the runtime and gathers the colliders under its map, telling AddCollider
// which ones are tagged as ground.
NavMeshGeometry ArenaGeometry(Runtime& rt) {
  scenes::ArenaMap* map = scenes::BuildArena(rt);
  NavMeshGeometry g;
  for (auto* c : map->gameObject().GetComponentsInChildren<Collider>(true))
    g.AddCollider(*c, c->gameObject().CompareTag("Ground"));
  return g;
}

void BM_NavMeshBuildArena(benchmark::State& st) {
  Runtime rt;
  // Gathered once outside the loop, so each iteration times the mesh build alone.
  NavMeshGeometry g = ArenaGeometry(rt);
  auto* nav = rt.GetSystem<NavigationSystem>();
  for (auto _ : st) benchmark::DoNotOptimize(nav->Build(g));
  st.SetLabel(std::to_string(nav->polygonCount()) + " polygons, cell 0.2 m");
}
BENCHMARK(BM_NavMeshBuildArena)->Unit(benchmark::kMillisecond);

void BM_CrowdUpdate(benchmark::State& st) {
  Runtime rt;
  scenes::ArenaMap* map = scenes::BuildArena(rt);
  auto* nav = rt.GetSystem<NavigationSystem>();
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < st.range(0); ++i) {
    Vec3 p;
    nav->RandomPoint({0, 0, 0}, 22, p);
    auto* go = rt.CreateObject("Agent");
    go->transform().SetPosition(p);
    auto* a = go->AddComponent<NavMeshAgent>();
    a->speed = 3.5f;
    a->radius = 0.4f;
    // Alternates 1 and 2 by index, so the crowd is split evenly between two avoidance priorities.
    a->avoidancePriority = 1 + i % 2;
    agents.push_back(a);
  }
  // Agents that are walking or awaiting a path keep their goal. One for which no random point is
  // found stays idle until the next call.
  auto retarget = [&] {
    for (auto* a : agents)
      if (!a->hasPath() && !a->pathPending()) {
        Vec3 p;
        if (nav->RandomPoint(a->transform().position(), 15, p)) a->SetDestination(p);
      }
  };
  retarget();
  // One second of game time, so the agents are already under way when timing starts.
  for (int i = 0; i < 60; ++i) nav->UpdateAgents(1 / 60.f);
  int frame = 0;
  for (auto _ : st) {
    // New goals come every half second of game time, and choosing them is kept off the clock.
    if (++frame % 30 == 0) {
      st.PauseTiming();
      retarget();
      st.ResumeTiming();
    }
    nav->UpdateAgents(1 / 60.f);
  }
  (void)map;
  st.SetLabel(std::to_string(st.range(0)) + " agents walking in the arena");
}
BENCHMARK(BM_CrowdUpdate)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
