#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class LocomotionInputs;
class PlayerInput;

// Keyboard, mouse and gamepad drive the same locomotion values the touch widgets do, through the
// named axes and buttons of the input map. It stays quiet while the touch scheme is active so a
// finger on the joystick is never overwritten, and an idle device writes nothing.
class DeviceLocomotionInput : public engine::Component {
 public:
  engine::Ref<LocomotionInputs> target;
  engine::Ref<PlayerInput> playerInput;
  float lookScale = 1.f;

  void Start() override;
  void Update() override;

 private:
  bool wroteMove_ = false, wroteLook_ = false, wroteSprint_ = false;
};
