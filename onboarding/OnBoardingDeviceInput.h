#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class LocomotionInputs;
class PlayerInput;
class OnBoardingManager;

// Keyboard, mouse and gamepad in the tutorial: they move the player exactly when the on-screen
// stick may (its output on, and along the axes it passes on) and turn the view only while the
// look pad is shown, so a desktop player meets the same lessons in the same order as a finger.
class OnBoardingDeviceInput : public engine::Component {
 public:
  engine::Ref<LocomotionInputs> target;
  engine::Ref<PlayerInput> playerInput;
  float lookScale = 1.f;

  void Start() override;
  void Update() override;

 private:
  bool wroteMove_ = false, wroteLook_ = false, wroteSprint_ = false;
};
