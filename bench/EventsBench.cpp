/*
 * Times one Invoke of an event with 100 handlers, each adding to its own subscriber's counter.
 */
#include <benchmark/benchmark.h>

#include "architecture/events/GameEvent.h"

namespace {
using namespace BaseArchitecture::Events;

struct Sub {
  int n = 0;
  void On() { ++n; }
};

void BM_RaiseEvent100Subscribers(benchmark::State& st) {
  GameEvent e;
  std::vector<Sub> subs(100);
  // Handlers are bound to element addresses, so the vector is sized first and must not grow
  // afterwards.
  for (auto& s : subs) e.Handler += GameEventHandler::Bind(&s, &Sub::On);
  for (auto _ : st) e.Invoke();
  benchmark::DoNotOptimize(subs[0].n);
  st.SetLabel("raise one event with 100 subscribers");
}
BENCHMARK(BM_RaiseEvent100Subscribers)->Unit(benchmark::kNanosecond);
}  // namespace
