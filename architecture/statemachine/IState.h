#pragma once
#include <memory>

#include "engine/core/Routine.h"

namespace BaseArchitecture::StateMachine {

class State;
class Transition;
using StatePtr = std::shared_ptr<State>;
using TransitionPtr = std::shared_ptr<Transition>;

// What a state sees of the machine that entered it.
class IState {
 public:
  virtual ~IState() = default;
  // Same as requesting `transition` on the machine; `state` is the caller and is not used.
  virtual void TransitionTo(const State* state, TransitionPtr transition) = 0;
  // Cleans every paused state, most recently paused first, when `state` is the running one.
  virtual engine::Routine CleanupAllPausedStates(const State* state) = 0;
};

}  // namespace BaseArchitecture::StateMachine
