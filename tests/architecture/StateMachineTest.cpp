/*
 * Drives the finite state machine frame by frame and checks the order of the calls it makes on its
 * states. Recording states append each step to one shared journal, and a driver component runs the
 * machine's Tick as a coroutine. Transitions requested between frames are carried out by that
 * loop, so a Step has to follow a request before its effect shows. The last test leaves the loop
 * out and checks how states and transitions are read from asset data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "architecture/statemachine/FiniteStateMachine.h"
#include "engine/core/Runtime.h"

using namespace engine;
using namespace BaseArchitecture::StateMachine;

namespace {

using Journal = std::vector<std::string>;

// Records every step; Exit can be made to last a number of frames.
class Step : public State {
 public:
  Step(std::string n, Journal* j, bool pauses = false) : label(std::move(n)), journal(j) {
    PausesPreviousState = pauses;
  }
  std::string label;
  // Borrowed from the fixture, which must outlive the state. Sharing one journal makes the order
  // of calls across different states visible.
  Journal* journal;
  int exitFrames = 0;
  int ticks = 0;

  // The entry is written before the base version is awaited, so the journal shows the order of the
  // calls even if the base takes frames to finish.
  Routine Init(IState* l) override {
    journal->push_back(label + ".Init");
    co_await State::Init(l);
  }
  Routine Execute() override {
    journal->push_back(label + ".Execute");
    co_return;
  }
  // Counted but not journaled, so exact journal comparisons hold however many frames pass.
  Routine Tick() override {
    ++ticks;
    co_return;
  }
  // The two entries bracket the wait. With exitFrames at 2, "Exited" follows "Exit" only after two
  // frame waits; with 0 both are written in one go.
  Routine Exit() override {
    journal->push_back(label + ".Exit");
    for (int i = 0; i < exitFrames; ++i) co_await NextFrame{};
    journal->push_back(label + ".Exited");
  }
  Routine Pause() override {
    journal->push_back(label + ".Pause");
    co_await State::Pause();
  }
  Routine Resume() override {
    journal->push_back(label + ".Resume");
    co_await State::Resume();
  }
  Routine Cleanup() override {
    journal->push_back(label + ".Cleanup");
    co_await State::Cleanup();
  }
};

TransitionPtr To(StatePtr s) {
  auto t = std::make_shared<Transition>();
  t->ToState = std::move(s);
  return t;
}

struct Driver : Component {};

struct StateMachineTest : ::testing::Test {
  // The order of these members matters: the states take the journal's address, and the driver is
  // created inside rt, so rt must be built before it.
  Runtime rt;
  Journal journal;
  std::shared_ptr<FiniteStateMachine> fsm = std::make_shared<FiniteStateMachine>();
  std::shared_ptr<Step> a = std::make_shared<Step>("A", &journal);
  std::shared_ptr<Step> b = std::make_shared<Step>("B", &journal);
  std::shared_ptr<Step> overlay = std::make_shared<Step>("O", &journal, /*pauses=*/true);
  Driver* driver = rt.CreateObject("driver")->AddComponent<Driver>();

  // StartCoroutine runs the loop up to its first wait at once, so the boot state has already been
  // entered and ticked when this returns.
  void Run() {
    fsm->BootState = a;
    driver->StartCoroutine(fsm->Tick());
  }
  bool Has(const std::string& e) const { return std::find(journal.begin(), journal.end(), e) != journal.end(); }
};

TEST_F(StateMachineTest, BootsOnFirstTickAndTicksEveryFrame) {
  Run();
  EXPECT_EQ(journal, (Journal{"A.Init", "A.Execute"}));
  EXPECT_EQ(fsm->RunningState(), a);
  EXPECT_EQ(a->_Listener, fsm.get());
  rt.RunFrames(3);
  // One tick in the starting frame plus three from RunFrames gives 4.
  EXPECT_EQ(a->ticks, 4);  // the first tick runs in the starting frame
}

TEST_F(StateMachineTest, SecondRequestWhilePendingIsDroppedAndTheFirstCarriedOut) {
  // Stretches A's exit over several frames, which leaves time for a request to arrive while the
  // first transition is still under way.
  a->exitFrames = 2;
  Run();
  fsm->Transition(To(b));
  fsm->Transition(To(overlay));  // pending: dropped
  rt.Step(0.01f);                // A starts exiting
  fsm->Transition(To(overlay));  // still pending while A exits: dropped
  rt.RunFrames(4);
  EXPECT_EQ(fsm->RunningState(), b);
  EXPECT_EQ(fsm->PreviousState, a);
  EXPECT_FALSE(Has("O.Init"));
  EXPECT_EQ(fsm->CurrentTransition, nullptr);

  // Requests without a transition or without a target are dropped outright.
  fsm->Transition(nullptr);
  fsm->Transition(std::make_shared<Transition>());
  EXPECT_EQ(fsm->CurrentTransition, nullptr);
}

TEST_F(StateMachineTest, PausingStateKeepsTheOldOneOnTheStackAndResumeSkipsInit) {
  Run();
  fsm->ShouldResumePreviousState();  // nothing paused: no effect
  EXPECT_FALSE(fsm->ResumePreviousState);

  fsm->Transition(To(overlay));
  rt.Step(0.01f);
  EXPECT_EQ(fsm->RunningState(), overlay);
  EXPECT_TRUE(fsm->IsStatePaused(a.get()));
  EXPECT_TRUE(a->Paused);
  // The overlay's PausesPreviousState flag makes the machine pause A where it would otherwise exit
  // it.
  EXPECT_FALSE(Has("A.Exit"));

  journal.clear();
  int ticksBefore = a->ticks;
  fsm->ShouldResumePreviousState();
  rt.Step(0.01f);
  EXPECT_EQ(fsm->RunningState(), a);
  EXPECT_EQ(fsm->PreviousState, overlay);
  // Neither A.Init nor A.Execute appears: a resumed state goes on from where it was paused.
  EXPECT_EQ(journal, (Journal{"O.Exit", "O.Exited", "A.Resume"}));
  // A ticks in the same step that resumes it, so no frame is lost on the way back.
  EXPECT_EQ(a->ticks, ticksBefore + 1);
  EXPECT_FALSE(a->Paused);
  EXPECT_FALSE(fsm->IsStatePaused(a.get()));
  EXPECT_FALSE(fsm->ResumePreviousState);
}

TEST_F(StateMachineTest, CleanupOnlyForTheRunningStateMostRecentFirst) {
  // O pauses A and O2 then pauses O, which leaves two paused states with O as the more recent one.
  auto overlay2 = std::make_shared<Step>("O2", &journal, true);
  Run();
  fsm->Transition(To(overlay));
  rt.Step(0.01f);
  fsm->Transition(To(overlay2));
  rt.Step(0.01f);
  ASSERT_EQ(fsm->PausedStates.size(), 2u);

  journal.clear();
  // A is itself paused, so the request is refused and both the journal and the stack stay as they
  // were.
  driver->StartCoroutine(fsm->CleanupAllPausedStates(a.get()));  // not the running one
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(fsm->PausedStates.size(), 2u);

  // Sent through the state's own listener, as a running state would do it. The result is checked
  // without a Step, so the whole cleanup has to finish inside StartCoroutine.
  driver->StartCoroutine(overlay2->_Listener->CleanupAllPausedStates(overlay2.get()));
  EXPECT_EQ(journal, (Journal{"O.Cleanup", "A.Cleanup"}));
  EXPECT_TRUE(fsm->PausedStates.empty());
  EXPECT_FALSE(a->Paused);
}

TEST_F(StateMachineTest, StatesRequestThroughTheirListenerAndARestartContinues) {
  Run();
  a->_Listener->TransitionTo(a.get(), To(b));
  rt.Step(0.01f);
  EXPECT_EQ(fsm->RunningState(), b);

  // Stopping the driver and starting again carries on from the current state, no boot.
  driver->StopAllCoroutines();
  // Emptied so that a second B.Init or a fresh A.Init after the restart would show. The current
  // state is held by the machine, not by the stopped coroutine.
  journal.clear();
  driver->StartCoroutine(fsm->Tick());
  rt.Step(0.01f);
  EXPECT_EQ(fsm->RunningState(), b);
  EXPECT_TRUE(journal.empty());
}

TEST_F(StateMachineTest, WithoutABootStateTheLoopIdlesUntilOneIsGiven) {
  driver->StartCoroutine(fsm->Tick());
  rt.RunFrames(2);
  EXPECT_EQ(fsm->RunningState(), nullptr);
  fsm->BootState = a;
  // The loop was never restarted: it looks for a boot state again on a later frame and enters it
  // then.
  rt.Step(0.01f);
  EXPECT_EQ(fsm->RunningState(), a);
  EXPECT_EQ(journal, (Journal{"A.Init", "A.Execute"}));
}

TEST(StateMachineAssetTest, AuthoredFieldsLinkStateAndTransitionAssets) {
  Runtime rt;
  auto boot = std::make_shared<State>();
  // Registered under a path first, because the transition below names its target by that text.
  rt.assets().Add("States/Boot", boot);
  nlohmann::json stateJson = {{"PausesPreviousState", true}};
  nlohmann::json transitionJson = {{"ToState", "States/Boot"}};
  auto paused = std::make_shared<State>();
  paused->Deserialize(AssetReader(rt.assets(), stateJson, "States.json", "Overlay"));
  EXPECT_TRUE(paused->PausesPreviousState);
  auto t = std::make_shared<Transition>();
  t->Deserialize(AssetReader(rt.assets(), transitionJson, "Transitions.json", "ToBoot"));
  // Pointer equality shows that the link leads to the registered asset itself and not to a copy.
  EXPECT_EQ(t->ToState, boot);

  nlohmann::json bad = {{"PausesPreviousState", "yes"}};
  // Only AssetError is caught, so an exception of another type fails the test as well.
  try {
    State s;
    s.Deserialize(AssetReader(rt.assets(), bad, "States.json", "Broken"));
    FAIL() << "a text where a flag belongs must fail";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("PausesPreviousState"), std::string::npos) << e.what();
  }
}

}  // namespace
