#include "architecture/rtstatemachine/RuntimeStateMachine.h"

namespace BaseArchitecture::RTStateMachine {

engine::Routine RuntimeState::Start() { co_return; }
engine::Routine RuntimeState::Update() { co_return; }
engine::Routine RuntimeState::Exit() { co_return; }
engine::Routine RuntimeTransition::Start() { co_return; }

void RuntimeStateMachine::StartStateMachine(RuntimeStatePtr state) {
  _bootState = std::move(state);
  if (_stateMachineRoutine) StopCoroutine(_stateMachineRoutine);
  _stateMachineRoutine = StartCoroutine(Run());
}

// Each step keeps its own references: a step may span frames while requests come in.
engine::Routine RuntimeStateMachine::Run() {
  for (;;) {
    if (!_currentState) {
      _currentState = _bootState;
      if (RuntimeStatePtr boot = _currentState) co_await boot->Start();
    } else if (_currentTransition && _currentTransition->ToState) {
      RuntimeTransitionPtr transition = _currentTransition;
      RuntimeStatePtr from = _currentState;
      co_await from->Exit();
      co_await transition->Start();
      _previousState = from;
      _currentState = transition->ToState;
      // A request made while this one was carried out stays pending for the next pass.
      if (_currentTransition == transition) _currentTransition = nullptr;
      RuntimeStatePtr to = _currentState;
      co_await to->Start();
      co_await to->Update();
    } else {
      RuntimeStatePtr current = _currentState;
      co_await current->Update();
    }
    co_await engine::NextFrame{};
  }
}

}  // namespace BaseArchitecture::RTStateMachine
