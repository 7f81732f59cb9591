/*
 * Limits keyboard, mouse and gamepad input by reading the live state of the tutorial's on-screen
 * controls. It keeps no state, so a step that changes the stick or look pad takes effect on the
 * next query.
 */
#include "onboarding/OnBoardingDeviceInput.h"

#include "engine/core/GameObject.h"
#include "input/FixedJoystick.h"
#include "input/JoystickOutput.h"
#include "onboarding/OnBoardingManager.h"
#include "onboarding/OnBoardingUiManager.h"

namespace {
bool StickLive() {
  auto* m = OnBoardingManager::Instance.get();
  const JoystickOutput* out = m ? m->joystickOutput.get() : nullptr;
  return out && out->isActiveAndEnabled();
}
}  // namespace

engine::Vec2 OnBoardingDeviceInput::AllowedMove(engine::Vec2 move) const {
  // Without a manager or an active stick output, movement is zero.
  if (!StickLive()) return engine::Vec2(0);
  auto* m = OnBoardingManager::Instance.get();
  const FixedJoystick* stick = m ? m->variableJoystick.get() : nullptr;
  // The blocked axis is cut without rescaling the other: (0.6, 0.8) under Vertical becomes (0,
  // 0.8).
  if (stick && stick->axisOptions == AxisOptions::Vertical) move.x = 0;
  if (stick && stick->axisOptions == AxisOptions::Horizontal) move.y = 0;
  return move;
}

bool OnBoardingDeviceInput::LookAllowed() const {
  auto* m = OnBoardingManager::Instance.get();
  auto* ui = m ? m->onBoardingUiManager.get() : nullptr;
  return ui && ui->trackPad && ui->trackPad->activeInHierarchy();
}

bool OnBoardingDeviceInput::ActionsAllowed() const { return StickLive(); }
