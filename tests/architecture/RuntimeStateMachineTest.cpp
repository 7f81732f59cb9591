/*
 * Drives the state machine frame by frame and checks the order of its steps through a shared
 * journal. States and transitions write a line when they run, and a change of state goes through
 * the old state's Exit, the transition's Start, then the new state's Start and Update. Requests
 * may come from outside or through a state's listener, and the machine takes them up as the
 * runtime steps, so each test requests first, steps next and then reads the journal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "architecture/rtstatemachine/RuntimeStateMachine.h"
#include "engine/core/Runtime.h"

using namespace engine;
using namespace BaseArchitecture::RTStateMachine;

namespace {

using Journal = std::vector<std::string>;

// Start and Update add the frame number after the "@", so the tests can check when a step ran as
// well as in what order.
class Phase : public RuntimeState {
 public:
  Phase(IRuntimeState* l, std::string n, Journal* j) : RuntimeState(l), label(std::move(n)), journal(j) {}
  std::string label;
  Journal* journal;
  int startFrames = 0;
  Routine Start() override {
    journal->push_back(label + ".Start@" + std::to_string(Time::frameCount()));
    for (int i = 0; i < startFrames; ++i) co_await NextFrame{};
  }
  Routine Update() override {
    journal->push_back(label + ".Update@" + std::to_string(Time::frameCount()));
    co_return;
  }
  Routine Exit() override {
    journal->push_back(label + ".Exit");
    co_return;
  }
  // Opens up the inherited listener, so a test can ask for a transition the way a state itself
  // would.
  IRuntimeState* listener() const { return _listener; }
};

// Logs once and then holds the change open for the given number of frames; with 0 it finishes
// without waiting.
class Hop : public RuntimeTransition {
 public:
  Hop(RuntimeStatePtr to, Journal* j, int frames = 0) : RuntimeTransition(std::move(to)), journal(j), frames(frames) {}
  Journal* journal;
  int frames;
  Routine Start() override {
    journal->push_back("Hop");
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
  }
};

// Members are built in the order declared: the runtime has to exist before the machine, and the
// machine before the states that take it as their listener.
struct RuntimeStateMachineTest : ::testing::Test {
  Runtime rt;
  Journal journal;
  RuntimeStateMachine* machine = rt.CreateObject("machine")->AddComponent<RuntimeStateMachine>();
  std::shared_ptr<Phase> a = std::make_shared<Phase>(machine, "A", &journal);
  std::shared_ptr<Phase> b = std::make_shared<Phase>(machine, "B", &journal);
  std::shared_ptr<Phase> c = std::make_shared<Phase>(machine, "C", &journal);
  int Count(const std::string& prefix) const {
    // rfind with position 0 matches only at the start of an entry, so "A.Start" finds "A.Start@0"
    // whatever the frame.
    return int(std::count_if(journal.begin(), journal.end(), [&](auto& e) { return e.rfind(prefix, 0) == 0; }));
  }
};

TEST_F(RuntimeStateMachineTest, BootStartsOnceAndUpdatesOnlyAfterOneFrame) {
  machine->StartStateMachine(a);
  // The first state starts inside the call itself, still in frame 0, but its first Update waits
  // for frame 1.
  EXPECT_EQ(journal, (Journal{"A.Start@0"}));
  rt.Step(0.01f);
  EXPECT_EQ(journal, (Journal{"A.Start@0", "A.Update@1"}));
  rt.RunFrames(3);
  EXPECT_EQ(Count("A.Start"), 1);
  // One update from the single step and three from RunFrames.
  EXPECT_EQ(Count("A.Update"), 4);
}

TEST_F(RuntimeStateMachineTest, TheLaterOfTwoRequestsWinsAndTheNewStateStartsThenUpdates) {
  machine->StartStateMachine(a);
  rt.Step(0.01f);
  journal.clear();
  machine->Transition(std::make_shared<Hop>(b, &journal));
  // Replaces the pending request for B before any step has run, so B leaves no trace in the
  // journal.
  a->listener()->TransitionTo(a.get(), std::make_shared<Hop>(c, &journal));
  rt.Step(0.01f);
  // Nothing here waits a frame, so the exit, the hop, the start and the first update all fit into
  // frame 2.
  EXPECT_EQ(journal, (Journal{"A.Exit", "Hop", "C.Start@2", "C.Update@2"}));
  EXPECT_EQ(machine->currentState(), c);
  EXPECT_EQ(machine->previousState(), a);
  EXPECT_EQ(machine->currentTransition(), nullptr);
  EXPECT_EQ(Count("B."), 0);
}

TEST_F(RuntimeStateMachineTest, RequestWithoutTargetStaysPendingUntilReplaced) {
  machine->StartStateMachine(a);
  auto empty = std::make_shared<RuntimeTransition>(nullptr);
  // A transition with no target doesn't make the machine leave A; it stays as the current request
  // until another takes its place.
  machine->Transition(empty);
  rt.RunFrames(3);
  EXPECT_EQ(machine->currentState(), a);
  EXPECT_EQ(machine->currentTransition(), empty);
  EXPECT_EQ(Count("A.Exit"), 0);
  machine->Transition(std::make_shared<RuntimeTransition>(b));
  rt.Step(0.01f);
  EXPECT_EQ(machine->currentState(), b);
}

TEST_F(RuntimeStateMachineTest, RequestMadeDuringAChangeIsKeptForTheNextPass) {
  machine->StartStateMachine(a);
  machine->Transition(std::make_shared<Hop>(b, &journal, 2));
  rt.Step(0.01f);  // A exits; the hop to B spans frames
  machine->Transition(std::make_shared<RuntimeTransition>(c));
  rt.RunFrames(4);
  // The change to B is completed first and C follows, which is why B ends up as the previous
  // state.
  EXPECT_EQ(machine->currentState(), c);
  EXPECT_EQ(machine->previousState(), b);
}

TEST_F(RuntimeStateMachineTest, EmptyBootIdlesAndRestartDoesNotDoubleTheLoop) {
  machine->StartStateMachine(nullptr);
  rt.RunFrames(3);
  EXPECT_TRUE(journal.empty());
  machine->StartStateMachine(a);  // replaces the idle loop
  rt.RunFrames(3);
  EXPECT_EQ(Count("A.Start"), 1);
  EXPECT_EQ(Count("A.Update"), 3);  // one per frame, not two
  // The idle loop was stopped when the new one started, or two routines would be running here.
  EXPECT_EQ(rt.scheduler().RunningCount(), 1u);

  // The loop is the component's routine: deactivating its object stops it.
  machine->gameObject().SetActive(false);
  rt.RunFrames(2);
  EXPECT_EQ(Count("A.Update"), 3);
}

}  // namespace
