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
    if (wroteLook_) in->look = engine::Vec2(0);
    if (wroteSprint_) in->sprint = false;
    wroteMove_ = wroteLook_ = wroteSprint_ = false;
    return;
  }
  // Idle devices write nothing but the zero that ends their push, so the on-screen widgets
  // (dragged with the mouse, or the sprint button) keep what they wrote.
  const engine::Input& dev = engine::Input::Get();
  engine::Vec2 move = AllowedMove(engine::Vec2(dev.GetAxis("Horizontal"), dev.GetAxis("Vertical")));
  if (glm::dot(move, move) > 1.f) move = glm::normalize(move);  // diagonals are no faster
  const bool moving = move != engine::Vec2(0);
  if (moving || wroteMove_) {
    in->move = move;
    in->analogMovement = scheme && scheme->currentControlScheme == PlayerInput::kGamepad;
  }
  wroteMove_ = moving;
  // Screen y grows downward; looking up lowers the pitch.
  engine::Vec2 look = engine::Vec2(dev.GetAxis("LookX"), -dev.GetAxis("LookY")) * lookScale;
  if (!LookAllowed()) look = engine::Vec2(0);
  const bool looking = look != engine::Vec2(0);
  if (looking || wroteLook_) in->look = look;
  wroteLook_ = looking;
  const bool actions = ActionsAllowed();
  const bool sprinting = actions && dev.GetButton("Sprint");
  if (sprinting || wroteSprint_) in->sprint = sprinting;
  wroteSprint_ = sprinting;
  if (actions && dev.GetButtonDown("Jump")) in->jump = true;
}
