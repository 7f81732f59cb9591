// What the debug overlay costs. A match frame at the last level (9 bots, two statues, no
// drawing) without the overlay, with it installed but off, with its panel's profiler on, and with
// the world view's scene walk added; and the runtime's bare dispatch of 10,000 ticking components
// and 1,000 waiting routines the same ways. allocs_per_frame counts heap allocations inside the
// measured frames: off must equal none (no clock read either: the overlay's tests check that).
#include <benchmark/benchmark.h>

#include "MatchExtras.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <new>

#include "bots/NpcController.h"
#include "combatants/HealthManager.h"
#include "debugview/DebugOverlay.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Prefs.h"
#include "match/GameManager.h"
#include "scenes/MatchScene.h"
#include "scenes/arena/Arena.h"
#include "scenes/templates/BotsTemplates.h"
#include "scenes/templates/CombatTemplates.h"

namespace {
bool g_counting = false;
long long g_allocs = 0;
}  // namespace

// Counting only while a benchmark asks (main thread only; everything else passes straight on).
// The replacements pair malloc with free, which the compiler cannot tell from a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (g_counting) ++g_allocs;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {
using namespace engine;
using debugview::DebugOverlay;
using debugview::OverlayMode;

// -1: no overlay; 0 off; 1 panel (profiler attached); 2 world view too.
DebugOverlay* Install(Runtime& rt, int mode) {
  if (mode < 0) return nullptr;
  return rt.AddSystem<DebugOverlay>(rt, mode == 0 ? OverlayMode::Off : mode == 1 ? OverlayMode::Panel : OverlayMode::World);
}

const char* ModeLabel(int mode) {
  switch (mode) {
    case -1: return "no overlay";
    case 0: return "overlay off";
    case 1: return "panel: profiler on, panel drawn";
    default: return "world view too";
  }
}

double ThreadCpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

template <class Frame>
void Measure(benchmark::State& st, Frame&& frame) {
  double cpu = 0;
  long long allocs = 0;
  for (auto _ : st) {
    double c0 = ThreadCpu();
    g_allocs = 0;
    g_counting = true;
    frame();
    g_counting = false;
    allocs += g_allocs;
    cpu += ThreadCpu() - c0;
  }
  st.counters["frame_cpu_us"] = cpu / double(st.iterations()) * 1e6;
  st.counters["allocs_per_frame"] = double(allocs) / double(st.iterations());
}

void BM_OverlayMatchFrame(benchmark::State& st) {
  const int mode = int(st.range(0));
  Log::SetConsoleLevel(LogLevel::Error);
  Prefs::Exchange(PrefStore::InMemory());
  GameManager::Instance.reset();
  {
    Runtime rt;
    GameManager* gm = bench::LoadMatch(rt, 12);
    bench::KeepAlive(*gm);
    DebugOverlay* overlay = Install(rt, mode);
    bench::RunIntoPlay(rt, *gm, 60);  // everyone is deciding
    bench::KeepAlive(*gm);
    // No window here, but the UI builds its ImGui frame all the same, so the panel and the world
    // view are drawn (into draw lists nobody shows) as in a window.
    Measure(st, [&] { rt.Step(1.f / 60.f); });
    if (mode == 2) {
      st.counters["world_segments"] = double(overlay->world().segments().size());
      st.counters["world_labels"] = double(overlay->world().labels().size());
    }
    st.SetLabel(ModeLabel(mode));
  }
  GameManager::Instance.reset();
  Prefs::Exchange(nullptr);
}
BENCHMARK(BM_OverlayMatchFrame)->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Iterations(1200);

struct Ticker : Component {
  int n = 0;
  void Update() override { ++n; }
};
Routine Waiter() {
  for (;;) co_await NextFrame{};
}

void BM_OverlayDispatch(benchmark::State& st) {
  const int mode = int(st.range(0));
  Runtime rt;
  for (int i = 0; i < 10000; ++i) rt.CreateObject("o")->AddComponent<Ticker>();
  auto* h = rt.CreateObject("h")->AddComponent<Ticker>();
  for (int i = 0; i < 1000; ++i) h->StartCoroutine(Waiter());
  Install(rt, std::min(mode, 1));
  rt.RunFrames(3);
  Measure(st, [&] { rt.Step(1 / 60.f); });
  st.SetLabel(ModeLabel(std::min(mode, 1)));
}
BENCHMARK(BM_OverlayDispatch)->Arg(-1)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
