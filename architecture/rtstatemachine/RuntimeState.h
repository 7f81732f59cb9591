#pragma once
#include <memory>

#include "engine/core/Routine.h"

namespace BaseArchitecture::RTStateMachine {

class RuntimeState;
class RuntimeTransition;
using RuntimeStatePtr = std::shared_ptr<RuntimeState>;
using RuntimeTransitionPtr = std::shared_ptr<RuntimeTransition>;

// What a state sees of the machine driving it.
class IRuntimeState {
 public:
  virtual ~IRuntimeState() = default;
  // Replaces any pending request; `state` is the caller and is not used.
  virtual void TransitionTo(const RuntimeState* state, RuntimeTransitionPtr transition) = 0;
};

// A state made in code. Each operation is a timed routine the machine waits for; the defaults do
// nothing and finish in the same frame.
class RuntimeState {
 public:
  explicit RuntimeState(IRuntimeState* listener) : _listener(listener) {}
  virtual ~RuntimeState() = default;

  virtual engine::Routine Start();
  virtual engine::Routine Update();
  virtual engine::Routine Exit();

 protected:
  IRuntimeState* _listener;
};

class RuntimeTransition {
 public:
  explicit RuntimeTransition(RuntimeStatePtr toState) : ToState(std::move(toState)) {}
  virtual ~RuntimeTransition() = default;

  RuntimeStatePtr ToState;
  virtual engine::Routine Start();
};

}  // namespace BaseArchitecture::RTStateMachine
