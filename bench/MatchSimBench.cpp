// Whole matches simulated headless, as the match runner plays them: the match scene with its
// bots, statues and the autoplayer steering the human through the controls. Reports game seconds
// simulated per wall second, the per-frame cost (median and 99th percentile) and peak memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <sys/resource.h>

#include "architecture/db/DBInt.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputMap.h"
#include "engine/storage/Prefs.h"
#include "engine/window/Platform.h"
#include "input/AutoPlayer.h"
#include "match/GameManager.h"
#include "scenes/PlatformSystems.h"
#include "scenes/SceneRegistry.h"
#include "MatchExtras.h"

namespace {
using namespace engine;
using Clock = std::chrono::steady_clock;

// Arguments: the level, and the number of bots to fill the roster up to (0: the level's own).
void BM_FullMatch(benchmark::State& st) {
  const int level = int(st.range(0));
  const int bots = int(st.range(1));
  Log::SetConsoleLevel(LogLevel::Error);
  Prefs::Exchange(PrefStore::InMemory());
  Runtime rt;
  scenes::RegisterAll(rt);
  // As the headless runner sets it up: its frame hook feeds the input map the autoplayer steers.
  Application::isHeadless = true;
  rt.AddSystem<HeadlessSystem>(InputMap::LoadDefault());
  auto* autoplayer = rt.AddSystem<AutoPlayer>(0.5f, 9);
  scenes::EnsurePlatformSystems(rt);
  auto currentLevel = rt.assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/currentLevel");
  rt.assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/onBoardingLevel")->SetValue(4);
  std::vector<double> frameMs;
  double game = 0, wall = 0, cpu = 0;
  // This thread's processor time: on a shared machine the wall clock also counts the waits.
  auto cpuNow = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
  };
  uint64_t seed = 1;
  for (auto _ : st) {
    currentLevel->SetValue(level);
    rt.random().Seed(seed);
    autoplayer->Reseed(seed++);
    rt.scenes().LoadSceneNow("Blastara");
    double start = rt.time().time;
    auto w0 = Clock::now();
    const double c0 = cpuNow();
    bool filled = bots == 0;
    while (!(GameManager::Instance && GameManager::Instance->HasGameEnded()) && rt.time().time - start < 600) {
      auto f0 = Clock::now();
      // The roster spawns the level's bots in the first frame; the extra ones join after it.
      if (!filled && rt.time().frameCount > 0 && GameManager::Instance && GameManager::Instance->botHandler &&
          GameManager::Instance->botHandler->BotCount() > 0) {
        bench::AddBots(rt, *GameManager::Instance, bots);
        filled = true;
      }
      rt.Step(1.f / 60.f);
      frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
    }
    wall += std::chrono::duration<double>(Clock::now() - w0).count();
    cpu += cpuNow() - c0;
    game += rt.time().time - start;
  }
  std::sort(frameMs.begin(), frameMs.end());
  auto pct = [&](double p) { return frameMs.empty() ? 0 : frameMs[size_t(p * double(frameMs.size() - 1))]; };
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  st.counters["gameSecondsPerWallSecond"] = wall > 0 ? game / wall : 0;
  st.counters["gameSecondsPerCpuSecond"] = cpu > 0 ? game / cpu : 0;
  st.counters["frame_p50_ms"] = pct(0.5);
  st.counters["frame_p99_ms"] = pct(0.99);
  st.counters["peakRSS_MB"] = double(ru.ru_maxrss) / 1024.0;
  st.counters["gameSecondsPerMatch"] = game / double(st.iterations());
  st.counters["bots"] = GameManager::Instance ? double(GameManager::Instance->players.size() - 1) : 0;
}
// The default level (3 bots), the last level (9 bots), and the last level filled up to 50 bots.
BENCHMARK(BM_FullMatch)->Args({1, 0})->Args({12, 0})->Args({12, 50})->Iterations(3)->Unit(benchmark::kMillisecond);
// Every match at one fixed level (the level is set again before each), easy, middle and last:
// each should simulate at 300 times real time or more.
BENCHMARK(BM_FullMatch)->Name("BM_FixedLevelMatch")->ArgNames({"level", "bots"})->Args({1, 0})->Args({6, 0})
    ->Args({12, 0})->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace
