// Runtime core costs: per-frame dispatch, waiting routines, object churn, event raise.
#include <benchmark/benchmark.h>

#include "engine/core/Runtime.h"

namespace {
using namespace engine;

struct Ticker : Component {
  int n = 0;
  void Update() override { ++n; }
};

void BM_FrameDispatch10k(benchmark::State& st) {
  Runtime rt;
  for (int i = 0; i < 10000; ++i) rt.CreateObject("o")->AddComponent<Ticker>();
  // Stepping once before the loop keeps any first-frame work of the 10,000 new components out of
  // the measured frames.
  rt.Step(1 / 60.f);
  for (auto _ : st) rt.Step(1 / 60.f);
  st.SetLabel("10,000 objects, one ticking component each");
}
BENCHMARK(BM_FrameDispatch10k)->Unit(benchmark::kMicrosecond);

Routine Waiter() {
  // At 1/60 s a step, one wait lasts about 60,000 steps, so nearly every measured frame finds the
  // routines still waiting. The endless loop begins another wait when one ends, which holds the
  // count at 10,000.
  for (;;) co_await WaitForSeconds{1000.f};
}
struct Holder : Component {};

void BM_WaitingRoutines10k(benchmark::State& st) {
  Runtime rt;
  auto* h = rt.CreateObject("h")->AddComponent<Holder>();
  for (int i = 0; i < 10000; ++i) h->StartCoroutine(Waiter());
  rt.Step(1 / 60.f);
  for (auto _ : st) rt.Step(1 / 60.f);
  st.SetLabel("10,000 routines waiting on game time");
}
BENCHMARK(BM_WaitingRoutines10k)->Unit(benchmark::kMicrosecond);

void BM_CreateDestroy1000(benchmark::State& st) {
  Runtime rt;
  std::vector<GameObject*> objs(1000);
  for (auto _ : st) {
    for (auto& o : objs) {
      o = rt.CreateObject("o");
      o->AddComponent<Ticker>();
    }
    for (auto* o : objs) rt.Destroy(o);
    // The step is inside the timed loop, so work the runtime leaves to the frame after Destroy is
    // counted too.
    rt.Step(1 / 60.f);
  }
  st.SetLabel("create and destroy 1,000 objects with a component, one frame");
}
BENCHMARK(BM_CreateDestroy1000)->Unit(benchmark::kMicrosecond);
}  // namespace
