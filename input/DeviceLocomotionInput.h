#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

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

 protected:
  // What a scene may hold back (the tutorial teaches one control at a time): the move as passed
  // on, whether looking counts, and whether sprint and jump do.
  virtual engine::Vec2 AllowedMove(engine::Vec2 move) const { return move; }
  virtual bool LookAllowed() const { return true; }
  virtual bool ActionsAllowed() const { return true; }

 private:
  bool wroteMove_ = false, wroteLook_ = false, wroteSprint_ = false;
};
