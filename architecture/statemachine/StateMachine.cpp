/*
 * Runs a flow of states as one endless coroutine. Requests only set fields: Transition stores the
 * change, ShouldResumePreviousState raises a flag, and the loop in Tick acts on them when it next
 * checks, a pending transition before a resume. Paused states wait on a stack, so the last one
 * paused is the first resumed or cleaned.
 */
#include "architecture/statemachine/FiniteStateMachine.h"

#include <algorithm>

namespace BaseArchitecture::StateMachine {

engine::Routine State::Init(IState* listener) {
  _Listener = listener;
  co_return;
}
engine::Routine State::Execute() { co_return; }
engine::Routine State::Tick() { co_return; }
engine::Routine State::Exit() { co_return; }
engine::Routine State::Resume() {
  Paused = false;
  co_return;
}
engine::Routine State::Pause() {
  Paused = true;
  co_return;
}
engine::Routine State::Cleanup() {
  Paused = false;
  co_return;
}
void State::Deserialize(const engine::AssetReader& r) { r.Read("PausesPreviousState", PausesPreviousState); }

engine::Routine Transition::Execute() { co_return; }
void Transition::Deserialize(const engine::AssetReader& r) { ToState = r.Ref<State>("ToState"); }

void FiniteStateMachine::Deserialize(const engine::AssetReader& r) { BootState = r.Ref<State>("BootState"); }

void FiniteStateMachine::Transition(TransitionPtr transition) {
  // The first request wins: while one is pending, later ones are dropped, not queued. A request
  // without a target never occupies the slot.
  if (CurrentTransition || !transition || !transition->ToState) return;
  CurrentTransition = std::move(transition);
}

void FiniteStateMachine::TransitionTo(const State*, TransitionPtr transition) { Transition(std::move(transition)); }

void FiniteStateMachine::ShouldResumePreviousState() {
  if (!PausedStates.empty()) ResumePreviousState = true;
}

bool FiniteStateMachine::IsStatePaused(const State* state) const {
  return std::any_of(PausedStates.begin(), PausedStates.end(), [&](const StatePtr& s) { return s.get() == state; });
}

engine::Routine FiniteStateMachine::CleanupAllPausedStates(const State* state) {
  if (!state || state != CurrentState.get()) co_return;
  while (!PausedStates.empty()) {
    // Popped before its Cleanup is awaited, so IsStatePaused already denies it and a resume cannot
    // pick it meanwhile.
    StatePtr top = PausedStates.back();
    PausedStates.pop_back();
    co_await top->Cleanup();
  }
}

// Every step holds its own reference to the states it works on: a step may span frames, and a
// request or a cleanup can change the machine's fields meanwhile.
engine::Routine FiniteStateMachine::Tick() {
  // Without a boot state there is nothing to run yet; idle until one is given instead of failing.
  while (!CurrentState) {
    // A machine started again already has CurrentState, so it skips this loop and does not boot
    // twice.
    if (BootState) {
      CurrentState = BootState;
      StatePtr boot = CurrentState;
      co_await boot->Init(this);
      co_await boot->Execute();
      break;
    }
    co_await engine::NextFrame{};
  }

  for (;;) {
    if (CurrentTransition && CurrentTransition->ToState) {
      TransitionPtr transition = CurrentTransition;
      StatePtr from = CurrentState;
      StatePtr to = transition->ToState;
      if (to->PausesPreviousState) {
        // Pushed before Pause runs, so IsStatePaused already holds during it. If B pauses A and C
        // then pauses B, the stack is A, B, and a resume from C returns to B.
        PausedStates.push_back(from);
        co_await from->Pause();
      } else {
        co_await from->Exit();
      }
      co_await transition->Execute();
      PreviousState = from;
      // Switched before Init, so the new state already counts as running and may have the paused
      // ones cleaned from there.
      CurrentState = to;
      co_await to->Init(this);
      co_await to->Execute();
      // Cleared only here: requests made during Init or Execute are dropped, while one from the
      // Tick below is kept for the next pass.
      CurrentTransition = nullptr;
      co_await to->Tick();
    } else if (ResumePreviousState && !PausedStates.empty()) {
      StatePtr from = CurrentState;
      co_await from->Exit();
      // The stack may have been cleaned while Exit ran.
      if (!PausedStates.empty()) {
        StatePtr resumed = PausedStates.back();
        PausedStates.pop_back();
        PreviousState = from;
        CurrentState = resumed;
        // A resumed state gets Resume in place of Init and Execute, so it must keep what it set up
        // earlier.
        co_await resumed->Resume();
        ResumePreviousState = false;
        co_await resumed->Tick();
      } else {
        ResumePreviousState = false;
      }
    } else {
      StatePtr current = CurrentState;
      co_await current->Tick();
    }
    co_await engine::NextFrame{};
  }
}

}  // namespace BaseArchitecture::StateMachine
