#pragma once
#include <vector>

#include "architecture/statemachine/State.h"
#include "architecture/statemachine/Transition.h"

namespace BaseArchitecture::StateMachine {

// A machine assembled from state and transition assets. The owner starts Tick() once as a timed
// routine and lets it run. Its fields live as long as the asset: a machine started again carries
// on from CurrentState. Authored field: "BootState".
class FiniteStateMachine : public engine::DataAsset, public IState {
 public:
  StatePtr BootState;
  StatePtr CurrentState;
  StatePtr PreviousState;
  TransitionPtr CurrentTransition;
  bool ResumePreviousState = false;
  std::vector<StatePtr> PausedStates;  // back() is the top of the stack

  // The run loop.
  engine::Routine Tick();
  // Accepted only when none is pending and it names a target state.
  void Transition(TransitionPtr transition);
  void ShouldResumePreviousState();
  bool IsStatePaused(const State* state) const;
  const StatePtr& RunningState() const { return CurrentState; }

  void TransitionTo(const State* state, TransitionPtr transition) override;
  engine::Routine CleanupAllPausedStates(const State* state) override;

  void Deserialize(const engine::AssetReader& r) override;
};

}  // namespace BaseArchitecture::StateMachine
