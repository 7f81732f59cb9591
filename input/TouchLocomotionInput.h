#pragma once
#include <memory>

#include "architecture/events/GameEvent.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "input/Vector2Event.h"

class LocomotionInputs;

// Binds the touch widgets' events (stick, look pad, jump button) to the locomotion input. A
// widget at rest writes nothing but the one zero that ends its push, so keys, mouse or a gamepad
// driving the same input are not overwritten by an idle stick.
class TouchLocomotionInput : public engine::Component {
 public:
  engine::Ref<LocomotionInputs> target;  // this object's when unset
  std::shared_ptr<GameEventWithVector2> moveEvent;
  std::shared_ptr<GameEventWithVector2> lookEvent;
  std::shared_ptr<BaseArchitecture::Events::GameEvent> jumpEvent;

  // Swaps the events it listens to (leaving the old ones).
  void Rebind(std::shared_ptr<GameEventWithVector2> move, std::shared_ptr<GameEventWithVector2> look,
              std::shared_ptr<BaseArchitecture::Events::GameEvent> jump);

  void OnEnable() override;
  void OnDisable() override;

  void OnMove(engine::Vec2 v);
  void OnLook(engine::Vec2 v);
  void OnJump();

 private:
  LocomotionInputs* Target();
  bool subscribed_ = false;
  bool moving_ = false, looking_ = false;
};
