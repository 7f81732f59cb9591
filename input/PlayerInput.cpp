/*
 * Picks the control scheme by testing devices in a fixed order: touch, gamepad, then mouse and
 * keyboard. The first with activity wins, and a frame without any keeps the current scheme.
 */
#include "input/PlayerInput.h"

#include <cmath>

#include "engine/input/Input.h"

std::string PlayerInput::ActiveDeviceScheme() {
  const engine::Input& in = engine::Input::Get();
  // Pointer 0 is passed over here and counted as the mouse further down.
  for (const auto& p : in.pointers())
    if (p.id >= 1) return kTouch;
  if (in.gamepadConnected()) {
    // A stick has to pass 0.25, so slight drift does not take the scheme away from the mouse.
    for (const char* a : {"leftx", "lefty", "rightx", "righty"})
      if (std::abs(in.GetGamepadAxis(a)) > 0.25f) return kGamepad;
    for (const char* b : {"a", "b", "x", "y", "start", "back", "leftshoulder", "rightshoulder", "leftstick", "rightstick",
                          "dpup", "dpdown", "dpleft", "dpright"})
      if (in.GetGamepadButton(b)) return kGamepad;
  }
  if (glm::dot(in.mouseDelta(), in.mouseDelta()) > 0 || in.FindPointer(0)) return kKeyboardMouse;
  // With no gamepad activity, named axes and buttons come from the keyboard.
  for (const char* a : {"Horizontal", "Vertical"})
    if (std::abs(in.GetAxis(a)) > 0.f) return kKeyboardMouse;
  for (const char* b : {"Fire", "Sprint", "Jump", "Pause"})
    if (in.GetButton(b)) return kKeyboardMouse;
  return {};
}

void PlayerInput::Update() {
  if (neverAutoSwitchControlSchemes) return;
  std::string s = ActiveDeviceScheme();
  if (!s.empty()) currentControlScheme = s;
}
