#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "input/FixedJoystick.h"
#include "input/Vector2Event.h"

// Raises the stick's value every frame. Disabling it stops the events, so whatever it last said
// stays in the locomotion input until something zeroes it.
class JoystickOutput : public engine::Component {
 public:
  engine::Ref<FixedJoystick> joystick;
  std::shared_ptr<GameEventWithVector2> joystickOutput;

  void Start() override;
  void Update() override;
};
