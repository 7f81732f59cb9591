#pragma once
#include "architecture/statemachine/State.h"

namespace BaseArchitecture::StateMachine {

// A requested change to ToState; Execute runs between leaving (or pausing) the old state and
// entering the new one. Authored field: "ToState" (resource path of a state asset).
class Transition : public engine::DataAsset {
 public:
  StatePtr ToState;

  virtual engine::Routine Execute();

  void Deserialize(const engine::AssetReader& r) override;
};

}  // namespace BaseArchitecture::StateMachine
