#pragma once
#include "architecture/statemachine/IState.h"
#include "engine/core/Assets.h"

namespace BaseArchitecture::StateMachine {

// A step of a flow. Each operation is a timed routine that may span frames; the machine waits for
// it. The defaults finish in the same frame.
// Authored field: "PausesPreviousState".
class State : public engine::DataAsset {
 public:
  bool PausesPreviousState = false;
  bool Paused = false;
  IState* _Listener = nullptr;

  virtual engine::Routine Init(IState* listener);
  virtual engine::Routine Execute();
  virtual engine::Routine Tick();
  virtual engine::Routine Exit();
  virtual engine::Routine Resume();
  virtual engine::Routine Pause();
  virtual engine::Routine Cleanup();

  void Deserialize(const engine::AssetReader& r) override;
};

}  // namespace BaseArchitecture::StateMachine
