#pragma once
#include "architecture/events/GameEventWithParam.h"
#include "engine/core/Math.h"

// An event carrying one 2D value: what the joystick and the look areas raise each frame.
class GameEventWithVector2 : public BaseArchitecture::Events::GameEventWithParam<engine::Vec2> {
 public:
  void Raise(engine::Vec2 v) override { GameEventWithParam<engine::Vec2>::Raise(v); }
};
