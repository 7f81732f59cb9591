// Game-logic cost of one match frame with bots deciding, walking, sensing and throwing: the
// Blastara scene at its last level (9 bots, two statues) plus extra bots up to the count asked,
// physics, navigation and perception included, no drawing. Bots are made unkillable so the count
// holds for the whole measurement. per_bot_us is the mean frame cost divided by the bots alive:
// flat across the counts when the cost grows linearly with the field. The _cpu figures count
// this thread's processor time only, so a busy machine that takes the core away now and then
// does not inflate them. What the crowd's avoidance saves has to keep the walk smooth, so the
// walk is measured too, outside the timed step: turn_p99_deg is the 99th percentile of how far
// a walking bot's heading turns in one frame, and overlaps counts the pairs of bots closer than
// 0.6 m (their bodies are 0.8 m across) per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include "bots/BotHandler.h"
#include "bots/FieldOfView.h"
#include "bots/NpcController.h"
#include "combatants/HealthManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/storage/Prefs.h"
#include "match/GameManager.h"
#include "scenes/MatchScene.h"
#include "scenes/arena/Arena.h"
#include "scenes/templates/BotsTemplates.h"
#include "scenes/templates/CombatTemplates.h"
#include "MatchExtras.h"

namespace {
using namespace engine;

// The bots' walk, frame by frame: turns of the heading while walking, and bodies that overlap.
struct Walks {
  std::vector<Vec3> last, heading;
  std::vector<float> turns;
  int64_t overlaps = 0;

  void Sample(BotHandler& roster) {
    const auto& bots = roster.spawnedBots;
    last.resize(bots.size(), Vec3(NAN));
    heading.resize(bots.size(), Vec3(0));
    for (size_t i = 0; i < bots.size(); ++i) {
      if (!bots[i]) continue;
      const Vec3 p = bots[i]->transform().position();
      const Vec3 d(p.x - last[i].x, 0, p.z - last[i].z);
      last[i] = p;
      const float step = glm::length(d);
      if (!(step > 0.03f && step < 1.f)) {  // standing, or placed anew: no heading to compare
        heading[i] = Vec3(0);
        continue;
      }
      const Vec3 h = d / step;
      if (heading[i] != Vec3(0)) turns.push_back(glm::degrees(std::acos(std::clamp(glm::dot(h, heading[i]), -1.f, 1.f))));
      heading[i] = h;
    }
    for (size_t i = 0; i < bots.size(); ++i)
      for (size_t j = i + 1; j < bots.size(); ++j)
        if (bots[i] && bots[j] && glm::length(Vec2(last[i].x - last[j].x, last[i].z - last[j].z)) < 0.6f) ++overlaps;
  }
  double TurnPercentile(double q) {
    if (turns.empty()) return 0;
    auto at = turns.begin() + ptrdiff_t(q * double(turns.size() - 1));
    std::nth_element(turns.begin(), at, turns.end());
    return *at;
  }
};

void BM_BotsMatchFrame(benchmark::State& st) {
  const int bots = int(st.range(0));
  Log::SetConsoleLevel(LogLevel::Error);
  Prefs::Exchange(PrefStore::InMemory());
  Runtime rt;
  GameManager* gm = bench::LoadMatch(rt, 12);
  auto* roster = gm->botHandler.get();
  bench::AddBots(rt, *gm, bots);
  bench::KeepAlive(*gm);
  bench::RunIntoPlay(rt, *gm, 60);  // everyone is deciding
  bench::KeepAlive(*gm);
  auto cpuNow = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
  };
  double seconds = 0, cpu = 0;
  Walks walks;
  for (auto _ : st) {
    auto t0 = std::chrono::steady_clock::now();
    double c0 = cpuNow();
    rt.Step(1.f / 60.f);
    cpu += cpuNow() - c0;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    walks.Sample(*roster);
  }
  int alive = 0;
  for (auto& b : roster->spawnedBots)
    if (b && !b->isKilled) ++alive;
  const double meanUs = seconds / double(st.iterations()) * 1e6;
  st.counters["bots"] = double(alive);
  st.counters["frame_mean_us"] = meanUs;
  st.counters["per_bot_us"] = alive > 0 ? meanUs / alive : 0;
  const double cpuUs = cpu / double(st.iterations()) * 1e6;
  st.counters["frame_cpu_us"] = cpuUs;
  st.counters["per_bot_cpu_us"] = alive > 0 ? cpuUs / alive : 0;
  st.counters["turn_p99_deg"] = walks.TurnPercentile(0.99);
  st.counters["overlaps"] = double(walks.overlaps) / double(st.iterations());
  // Each bot's detection and range volumes meet the bodies and pickup spheres of the bots near
  // it, so in one arena the pairs grow with the square of the field; what each pair costs per
  // step is what has to stay small.
  if (auto* w = rt.GetSystem<PhysicsWorld>()) st.counters["triggerPairs"] = double(w->triggerPairCount());
  st.counters["statues"] = double(rt.FindObjectsOfType<EnemyHandler>().size());
  Prefs::Exchange(nullptr);
}
BENCHMARK(BM_BotsMatchFrame)->Arg(9)->Arg(25)->Arg(50)->Unit(benchmark::kMicrosecond)->Iterations(1200);
// The growth curve: the cost per bot at 100 bots should stay within 1.3 times the cost at 10.
BENCHMARK(BM_BotsMatchFrame)->Name("BM_BotsPerBot")->Arg(10)->Arg(20)->Arg(50)->Arg(100)->Arg(200)
    ->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
