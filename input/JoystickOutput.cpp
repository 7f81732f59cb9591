/*
 * Polls the stick each frame and raises its value even at zero, so listeners see the release.
 */
#include "input/JoystickOutput.h"

#include "engine/core/GameObject.h"

void JoystickOutput::Start() {
  if (!joystick) joystick = GetComponent<FixedJoystick>();
}

void JoystickOutput::Update() {
  auto* j = joystick.get();
  if (!j || !joystickOutput) return;
  joystickOutput->Raise({j->Horizontal(), j->Vertical()});
}
