#pragma once
#include "architecture/rtstatemachine/RuntimeState.h"
#include "engine/core/Component.h"

namespace BaseArchitecture::RTStateMachine {

// Drives code-made states from a scene component. No pausing: a new request replaces a pending
// one. The loop runs as this component's routine, so it stops with the object.
class RuntimeStateMachine : public engine::Component, public IRuntimeState {
 public:
  // Sets the boot state and starts the loop (a loop already running is replaced, not doubled).
  virtual void StartStateMachine(RuntimeStatePtr state);
  void Transition(RuntimeTransitionPtr transition) { _currentTransition = std::move(transition); }
  void TransitionTo(const RuntimeState*, RuntimeTransitionPtr transition) override {
    Transition(std::move(transition));
  }

  const RuntimeStatePtr& currentState() const { return _currentState; }
  const RuntimeStatePtr& previousState() const { return _previousState; }
  const RuntimeTransitionPtr& currentTransition() const { return _currentTransition; }
  engine::RoutineHandle stateMachineRoutine() const { return _stateMachineRoutine; }

 protected:
  engine::Routine Run();

  RuntimeStatePtr _currentState;
  RuntimeStatePtr _bootState;
  RuntimeStatePtr _previousState;
  RuntimeTransitionPtr _currentTransition;
  engine::RoutineHandle _stateMachineRoutine;
};

}  // namespace BaseArchitecture::RTStateMachine
