#pragma once
#include <string>

#include "engine/core/Component.h"

// Which control scheme the player is using: the touch widgets, keyboard and mouse, or a gamepad.
// It follows the device that last gave input unless told never to switch on its own.
class PlayerInput : public engine::Component {
 public:
  static constexpr const char* kTouch = "Touch";
  static constexpr const char* kKeyboardMouse = "KeyboardMouse";
  static constexpr const char* kGamepad = "Gamepad";

  std::string currentControlScheme = kKeyboardMouse;
  bool neverAutoSwitchControlSchemes = false;

  void Update() override;
  void SwitchCurrentControlScheme(const std::string& scheme) { currentControlScheme = scheme; }
  // The scheme whose device gave input this frame; empty when none did.
  static std::string ActiveDeviceScheme();
};
