#include "input/DeviceLocomotionInput.h"

#include "combatants/LocomotionInputs.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "input/PlayerInput.h"

void DeviceLocomotionInput::Start() {
  if (!target) target = GetComponent<LocomotionInputs>();
  if (!playerInput) playerInput = GetComponent<PlayerInput>();
}

void DeviceLocomotionInput::Update() {
  auto* in = target.get();
  if (!in) return;
  const auto* scheme = playerInput.get();
  if (scheme && scheme->currentControlScheme == PlayerInput::kTouch) {
    // Hand over cleanly: a key released while the finger took over must not keep walking.
    if (wroteMove_) in->move = engine::Vec2(0);
    wroteMove_ = false;
    return;
  }
  const engine::Input& dev = engine::Input::Get();
  engine::Vec2 move(dev.GetAxis("Horizontal"), dev.GetAxis("Vertical"));
  if (glm::dot(move, move) > 1.f) move = glm::normalize(move);  // diagonals are no faster
  in->move = move;
  wroteMove_ = true;
  // Screen y grows downward; looking up lowers the pitch.
  in->look = engine::Vec2(dev.GetAxis("LookX"), -dev.GetAxis("LookY")) * lookScale;
  in->sprint = dev.GetButton("Sprint");
  if (dev.GetButtonDown("Jump")) in->jump = true;
  in->analogMovement = scheme && scheme->currentControlScheme == PlayerInput::kGamepad;
}
