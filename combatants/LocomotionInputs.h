#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// The move and look values the locomotion reads; the touch controls and the device adapter
// write them.
class LocomotionInputs : public engine::Component {
 public:
  engine::Vec2 move{0};  // x right, y forward, each -1..1
  engine::Vec2 look{0};
  bool jump = false;
  bool sprint = false;
  bool analogMovement = false;

  void MoveInput(engine::Vec2 newMoveDirection) { move = newMoveDirection; }
  void LookInput(engine::Vec2 newLookDirection) { look = newLookDirection; }
  void JumpInput(bool newJumpState) { jump = newJumpState; }
  void SprintInput(bool newSprintState) { sprint = newSprintState; }
};
