#pragma once
#include "input/DeviceLocomotionInput.h"

// Keyboard, mouse and gamepad in the tutorial: they move the player exactly when the on-screen
// stick may (its output on, and along the axes it passes on) and turn the view only while the
// look pad is shown, so a desktop player meets the same lessons in the same order as a finger.
class OnBoardingDeviceInput : public DeviceLocomotionInput {
 protected:
  engine::Vec2 AllowedMove(engine::Vec2 move) const override;
  bool LookAllowed() const override;
  bool ActionsAllowed() const override;
};
