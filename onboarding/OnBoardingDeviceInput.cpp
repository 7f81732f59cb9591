#include "onboarding/OnBoardingDeviceInput.h"

#include "combatants/LocomotionInputs.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "input/FixedJoystick.h"
#include "input/JoystickOutput.h"
#include "input/PlayerInput.h"
#include "onboarding/OnBoardingManager.h"
#include "onboarding/OnBoardingUiManager.h"

void OnBoardingDeviceInput::Start() {
  if (!target) target = GetComponent<LocomotionInputs>();
  if (!playerInput) playerInput = GetComponent<PlayerInput>();
}

void OnBoardingDeviceInput::Update() {
  auto* in = target.get();
  if (!in) return;
  const auto* scheme = playerInput.get();
  if (scheme && scheme->currentControlScheme == PlayerInput::kTouch) {
    if (wroteMove_) in->move = engine::Vec2(0);
    if (wroteLook_) in->look = engine::Vec2(0);
    if (wroteSprint_) in->sprint = false;
    wroteMove_ = wroteLook_ = wroteSprint_ = false;
    return;
  }
  auto* m = OnBoardingManager::Instance.get();
  const JoystickOutput* out = m ? m->joystickOutput.get() : nullptr;
  const FixedJoystick* stick = m ? m->variableJoystick.get() : nullptr;
  const bool stickLive = out && out->isActiveAndEnabled();
  const engine::Input& dev = engine::Input::Get();
  engine::Vec2 move(dev.GetAxis("Horizontal"), dev.GetAxis("Vertical"));
  if (!stickLive) move = engine::Vec2(0);
  if (stick && stick->axisOptions == AxisOptions::Vertical) move.x = 0;
  if (stick && stick->axisOptions == AxisOptions::Horizontal) move.y = 0;
  if (glm::dot(move, move) > 1.f) move = glm::normalize(move);
  const bool moving = move != engine::Vec2(0);
  if (moving || wroteMove_) {
    in->move = move;
    in->analogMovement = scheme && scheme->currentControlScheme == PlayerInput::kGamepad;
  }
  wroteMove_ = moving;
  auto* ui = m ? m->onBoardingUiManager.get() : nullptr;
  const bool padShown = ui && ui->trackPad && ui->trackPad->activeInHierarchy();
  engine::Vec2 look = engine::Vec2(dev.GetAxis("LookX"), -dev.GetAxis("LookY")) * lookScale;
  if (!padShown) look = engine::Vec2(0);
  const bool looking = look != engine::Vec2(0);
  if (looking || wroteLook_) in->look = look;
  wroteLook_ = looking;
  const bool sprinting = stickLive && dev.GetButton("Sprint");
  if (sprinting || wroteSprint_) in->sprint = sprinting;
  wroteSprint_ = sprinting;
  if (stickLive && dev.GetButtonDown("Jump")) in->jump = true;
}
