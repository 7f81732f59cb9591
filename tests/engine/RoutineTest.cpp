/*
 * Checks how coroutines and delayed calls advance with a runtime's frames. Host is the component
 * that owns them: a test starts a routine or an invocation on it, drives Step or RunFrames, then
 * reads the counter, flag or log that was written. StartCoroutine runs a routine to its first wait
 * at once, so tick counts include one made before any frame. Due times follow the frame deltas
 * passed in, so the tests can name the frame where a wait ends.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

struct Host : Component {
  std::vector<std::string> log;
  int fired = 0;
  // Invoke looks a callback up by this name, so it must be registered first; AddComponent on an
  // active object runs Awake at once, which is early enough.
  void Awake() override { RegisterInvokable("Fire", [this] { ++fired; log.push_back("Fire@" + std::to_string(Time::frameCount())); }); }
};

Routine Steps(Host* h) {
  h->log.push_back("begin");
  co_await NextFrame{};
  h->log.push_back("next");
  co_await WaitForSeconds{0.5f};
  h->log.push_back("half");
}

TEST(RoutineTest, WaitsInGameTimeAndFrames) {
  Runtime rt;
  auto* h = rt.CreateObject("h")->AddComponent<Host>();
  h->StartCoroutine(Steps(h));
  EXPECT_EQ(h->log, (std::vector<std::string>{"begin"}));  // runs to its first wait at once
  rt.Step(0.1f);
  EXPECT_EQ(h->log.size(), 2u);
  // The 0.5 s wait began in the frame before, so these four frames bring it to 0.4 s and the fifth
  // completes it.
  rt.RunFrames(4, 0.1f);  // 0.4 s after the wait began
  EXPECT_EQ(h->log.size(), 2u);
  rt.Step(0.1f);
  EXPECT_EQ(h->log.back(), "half");
  EXPECT_EQ(rt.scheduler().RunningCount(), 0u);
}

Routine Forever(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await NextFrame{};
  }
}

TEST(RoutineTest, DeactivationAndDestructionStopRoutines) {
  Runtime rt;
  auto* go = rt.CreateObject("h");
  auto* h = go->AddComponent<Host>();
  int ticks = 0;
  h->StartCoroutine(Forever(&ticks));
  rt.RunFrames(3);
  // One tick from StartCoroutine plus one for each of the three frames.
  EXPECT_EQ(ticks, 4);
  go->SetActive(false);
  rt.RunFrames(3);
  EXPECT_EQ(ticks, 4);
  go->SetActive(true);  // reactivation does not restart it
  rt.RunFrames(3);
  EXPECT_EQ(ticks, 4);

  h->StartCoroutine(Forever(&ticks));
  rt.Destroy(go);
  rt.Step(0.01f);  // the routine still ticks in the frame that destroys its object
  EXPECT_EQ(ticks, 6);
  rt.RunFrames(3);
  EXPECT_EQ(ticks, 6);
  EXPECT_EQ(rt.scheduler().RunningCount(), 0u);
}

TEST(RoutineTest, RealtimeWaitIgnoresTimeScale) {
  Runtime rt;
  auto* h = rt.CreateObject("h")->AddComponent<Host>();
  rt.time().timeScale = 0;
  bool done = false;
  struct L {
    static Routine Run(bool* d) {
      co_await WaitForSecondsRealtime{0.2f};
      *d = true;
    }
  };
  h->StartCoroutine(L::Run(&done));
  // Eleven frames make 0.22 s of unscaled time, past the 0.2 s wait, while game time stands still.
  rt.RunFrames(11, 0.02f);
  EXPECT_TRUE(done);
}

Routine Child(int* n) {
  ++*n;
  co_return;
}
// Each child finishes without suspending, so resuming the parent by nested calls would deepen the
// stack 200000 times. The whole loop completes inside StartCoroutine, before any frame.
Routine ManyChildren(int* n) {
  for (int i = 0; i < 200000; ++i) co_await Child(n);
}
Routine Thrower() {
  co_await NextFrame{};
  throw std::runtime_error("routine broke");
}
Routine Parent(bool* caught) {
  try {
    co_await Thrower();
  } catch (const std::runtime_error&) {
    *caught = true;
  }
}

TEST(RoutineTest, NestedRoutinesKeepTheStackFlatAndPassFailures) {
  Runtime rt;
  auto* h = rt.CreateObject("h")->AddComponent<Host>();
  int n = 0;
  h->StartCoroutine(ManyChildren(&n));
  EXPECT_EQ(n, 200000);
  bool caught = false;
  h->StartCoroutine(Parent(&caught));
  rt.Step(0.1f);
  EXPECT_TRUE(caught);
  // With no awaiting routine to catch it, the exception ends up in the log as an error instead of
  // leaving Step.
  LogCapture cap;
  h->StartCoroutine(Thrower());
  rt.Step(0.1f);
  EXPECT_TRUE(cap.Contains("routine broke", LogLevel::Error));
}

TEST(RoutineTest, WaitUntilAndStopByHandle) {
  Runtime rt;
  auto* h = rt.CreateObject("h")->AddComponent<Host>();
  bool flag = false, after = false;
  struct L {
    static Routine Run(bool* f, bool* a) {
      co_await WaitUntil{[f] { return *f; }};
      *a = true;
    }
  };
  h->StartCoroutine(L::Run(&flag, &after));
  rt.RunFrames(3);
  EXPECT_FALSE(after);
  flag = true;
  rt.Step(0.1f);
  EXPECT_TRUE(after);

  int ticks = 0;
  auto handle = h->StartCoroutine(Forever(&ticks));
  EXPECT_TRUE(rt.scheduler().IsRunning(handle));
  h->StopCoroutine(handle);
  rt.RunFrames(2);
  EXPECT_EQ(ticks, 1);
}

TEST(InvokeTest, RescheduleRestartsTheDelayAndCancelWorks) {
  Runtime rt;
  auto* h = rt.CreateObject("h")->AddComponent<Host>();
  h->Invoke("Fire", 1.0f);
  rt.RunFrames(8, 0.1f);  // 0.8 s
  EXPECT_TRUE(h->IsInvoking("Fire"));
  h->Invoke("Fire", 1.0f);  // restarts: due 1.0 s from now
  // Now 1.6 s in, past the first due time of 1.0 s but only 0.8 s into the new delay; three more
  // frames make it 1.1 s.
  rt.RunFrames(8, 0.1f);
  EXPECT_EQ(h->fired, 0);
  rt.RunFrames(3, 0.1f);
  EXPECT_EQ(h->fired, 1);
  EXPECT_FALSE(h->IsInvoking("Fire"));

  h->Invoke("Fire", 0.2f);
  h->CancelInvoke("Fire");
  rt.RunFrames(5, 0.1f);
  EXPECT_EQ(h->fired, 1);

  h->InvokeRepeating("Fire", 0.1f, 0.1f);
  rt.RunFrames(10, 0.1f);
  // One earlier call plus at least nine repeats in ten frames.
  EXPECT_GE(h->fired, 10);
  h->CancelInvoke();
  EXPECT_FALSE(h->IsInvoking("Fire"));
}

TEST(InvokeTest, ZeroDelayRunsThroughTheSchedulerAndDiesWithItsComponent) {
  Runtime rt;
  auto* go = rt.CreateObject("h");
  auto* h = go->AddComponent<Host>();
  h->Invoke("Fire", 0);
  EXPECT_EQ(h->fired, 0);
  rt.Step(0.01f);
  EXPECT_EQ(h->fired, 1);
  h->Invoke("Fire", 0.5f);
  rt.Destroy(go);
  // 1.2 s pass, well beyond the 0.5 s delay. The callback captures its Host, so a call now would
  // touch a destroyed component.
  rt.RunFrames(60, 0.02f);  // no crash, no call
  LogCapture cap;
  auto* h2 = rt.CreateObject("h2")->AddComponent<Host>();
  h2->Invoke("Missing", 0);
  rt.Step(0.01f);
  EXPECT_TRUE(cap.Contains("Missing", LogLevel::Error));
}

}  // namespace
