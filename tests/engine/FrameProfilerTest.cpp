#include <gtest/gtest.h>

#include "engine/core/FrameProfiler.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {
// A clock that moves only when told, and counts how often it was read.
struct FakeClock {
  int64_t now = 0;
  int reads = 0;
  FrameProfiler::Clock fn() {
    return [this] {
      ++reads;
      return now;
    };
  }
  void Advance(double ms) { now += int64_t(ms * 1e6); }
};
constexpr int64_t kMs = 1'000'000;

int SlotNamed(const FrameProfiler& p, const std::string& label) {
  for (size_t i = 0; i < p.slots().size(); ++i)
    if (p.slots()[i].label == label) return int(i);
  return -1;
}
}  // namespace

// Nested scopes book their own time only; what no scope covers is the runtime's; the sections
// add up to the step; intervals run from frame start to frame start.
TEST(FrameProfilerTest, ScopesAreExclusiveAndAddUpToTheFrame) {
  FakeClock clock;
  FrameProfiler p(clock.fn());
  int a = p.Section("a"), b = p.Section("b");
  EXPECT_EQ(p.Section("a"), a);  // one slot per label

  EXPECT_FALSE(p.Push(a)) << "outside a frame nothing is recorded";
  clock.now = 100 * kMs;
  p.BeginFrame();
  clock.Advance(1);
  ASSERT_TRUE(p.Push(a));
  clock.Advance(2);
  ASSERT_TRUE(p.Push(b));
  clock.Advance(4);
  p.Pop();  // b: 4
  clock.Advance(3);
  p.Pop();  // a: 2 + 3
  clock.Advance(2);
  ASSERT_TRUE(p.Push(b));  // b again in the same frame: 1 more
  clock.Advance(1);
  p.Pop();
  clock.Advance(1);
  p.EndFrame();

  EXPECT_EQ(p.frames(), 1);
  EXPECT_DOUBLE_EQ(p.StepMs(), 14.0);
  EXPECT_DOUBLE_EQ(p.SlotMs(a), 5.0);
  EXPECT_DOUBLE_EQ(p.SlotMs(b), 5.0);
  EXPECT_DOUBLE_EQ(p.SlotMs(p.runtimeSlot()), 4.0);
  EXPECT_DOUBLE_EQ(p.IntervalMs(), 0.0) << "the first frame has nothing before it";

  // A second frame 20 ms after the first; a scope left open ends with the frame.
  clock.now = 120 * kMs;
  p.BeginFrame();
  ASSERT_TRUE(p.Push(a));
  clock.Advance(6);
  p.EndFrame();
  EXPECT_DOUBLE_EQ(p.IntervalMs(), 20.0);
  EXPECT_DOUBLE_EQ(p.SlotMs(a), 6.0);
  EXPECT_DOUBLE_EQ(p.SlotMs(a, 1), 5.0);
  EXPECT_DOUBLE_EQ(p.SlotMs(b), 0.0);
  EXPECT_DOUBLE_EQ(p.SlotAverageMs(a), 5.5);
  EXPECT_DOUBLE_EQ(p.SlotMaxMs(a), 6.0);
  EXPECT_DOUBLE_EQ(p.AverageIntervalMs(), 20.0);
  EXPECT_FALSE(p.Push(a)) << "after the frame";
}

// The history keeps the last kHistory frames, oldest first in the graph, and Reset forgets them.
TEST(FrameProfilerTest, HistoryKeepsTheLastFramesInOrder) {
  FakeClock clock;
  FrameProfiler p(clock.fn());
  const int total = FrameProfiler::kHistory + 7;
  for (int i = 1; i <= total; ++i) {
    p.BeginFrame();
    clock.Advance(i * 0.01);  // frame i takes i/100 ms
    p.EndFrame();
    clock.Advance(1);
  }
  EXPECT_EQ(p.frames(), FrameProfiler::kHistory);
  std::vector<float> steps;
  p.StepHistory(steps);
  ASSERT_EQ(int(steps.size()), FrameProfiler::kHistory);
  EXPECT_NEAR(steps.front(), (total - FrameProfiler::kHistory + 1) * 0.01, 1e-6);
  EXPECT_NEAR(steps.back(), total * 0.01, 1e-6);
  EXPECT_NEAR(p.StepMs(0), total * 0.01, 1e-9);
  EXPECT_NEAR(p.MaxIntervalMs(), 1 + (total - 1) * 0.01, 1e-9) << "the newest interval ends the longest frame but one";
  p.Reset();
  EXPECT_EQ(p.frames(), 0);
  p.StepHistory(steps);
  EXPECT_TRUE(steps.empty());
}

namespace {
FakeClock* g_clock = nullptr;

struct TimedSystem : System {
  void FixedStep(float) override { g_clock->Advance(2); }
  void Render() override { g_clock->Advance(0.5); }
};
struct BotLike : Component {
  void Update() override { g_clock->Advance(3); }
};
struct Scripted : Component {
  void LateUpdate() override { g_clock->Advance(1); }
};
Routine Busy() {
  for (;;) {
    g_clock->Advance(5);
    co_await NextFrame{};
  }
}
struct RoutineOwner : Component {};
}  // namespace

// Through a runtime: system hooks go to the system's slot (its class name unless labelled),
// ticks and routines to their component's label ("scripts" unless labelled); detached, the
// runtime reads no clock at all.
TEST(FrameProfilerTest, RuntimeBooksSystemsComponentsAndRoutines) {
  FakeClock clock;
  g_clock = &clock;
  Runtime rt;
  rt.AddSystem<TimedSystem>();
  rt.CreateObject("bot")->AddComponent<BotLike>();
  rt.CreateObject("script")->AddComponent<Scripted>();
  auto* owner = rt.CreateObject("owner")->AddComponent<RoutineOwner>();
  owner->StartCoroutine(Busy());  // runs to its first wait now, outside any frame
  rt.Step(0.02f);                 // Start runs; from here one fixed step per frame
  const int before = clock.reads;

  FrameProfiler p(clock.fn());
  p.SetLabel<BotLike>("bots");
  p.SetLabel<RoutineOwner>("owners");
  rt.SetProfiler(&p);
  rt.Step(0.02f);
  EXPECT_GT(clock.reads, before);
  EXPECT_EQ(p.frames(), 1);
  EXPECT_DOUBLE_EQ(p.SlotMs(SlotNamed(p, "TimedSystem")), 2.5);
  EXPECT_DOUBLE_EQ(p.SlotMs(SlotNamed(p, "bots")), 3.0);
  EXPECT_DOUBLE_EQ(p.SlotMs(SlotNamed(p, "scripts")), 1.0);
  EXPECT_DOUBLE_EQ(p.SlotMs(SlotNamed(p, "owners")), 5.0);
  EXPECT_DOUBLE_EQ(p.SlotMs(SlotNamed(p, "routines")), 0.0) << "the routine's time is its owner's, not twice";
  EXPECT_DOUBLE_EQ(p.SlotMs(p.runtimeSlot()), 0.0);
  EXPECT_DOUBLE_EQ(p.StepMs(), 11.5);

  rt.SetProfiler(nullptr);
  const int reads = clock.reads;
  rt.RunFrames(5, 0.02f);
  EXPECT_EQ(clock.reads, reads) << "a detached profiler is never asked the time";
  EXPECT_EQ(p.frames(), 1);
  g_clock = nullptr;
}
