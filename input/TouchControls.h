#pragma once
#include <memory>

#include "architecture/events/GameEvent.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Ui.h"
#include "input/Vector2Event.h"

namespace engine {
class GameObject;
}
class FixedJoystick;
class JoystickOutput;
class CustomTouchPad;
class TouchLocomotionInput;

// Raises its event the moment a finger lands on it (a jump cannot wait for the release).
class PressButton : public engine::Component, public engine::ui::IPointerDownHandler {
 public:
  std::shared_ptr<BaseArchitecture::Events::GameEvent> onPress;
  void OnPointerDown(engine::ui::PointerEventData& e) override {
    if (onPress) onPress->Invoke();
  }
};

// The HUD's touch widgets and the events they raise, so a scene can bind them to a combatant's
// locomotion in one call.
class TouchControls : public engine::Component {
 public:
  engine::Ref<FixedJoystick> joystick;
  engine::Ref<JoystickOutput> joystickOutput;
  engine::Ref<CustomTouchPad> touchPad;
  std::shared_ptr<GameEventWithVector2> moveEvent = std::make_shared<GameEventWithVector2>();
  std::shared_ptr<GameEventWithVector2> lookEvent = std::make_shared<GameEventWithVector2>();
  std::shared_ptr<BaseArchitecture::Events::GameEvent> jumpEvent = std::make_shared<BaseArchitecture::Events::GameEvent>();

  // Adds the touch adapter to `body` (which carries the LocomotionInputs) and binds it.
  TouchLocomotionInput* Bind(engine::GameObject& body);
};
