/*
 * Carries widget events into the locomotion input. Enabling subscribes the three handlers and
 * disabling removes them, with subscribed_ keeping the two paired; Rebind goes through both to
 * change events.
 */
#include "input/TouchLocomotionInput.h"

#include "combatants/LocomotionInputs.h"
#include "engine/core/GameObject.h"

using BaseArchitecture::Events::EventHandler;

LocomotionInputs* TouchLocomotionInput::Target() {
  if (!target) target = GetComponent<LocomotionInputs>();
  return target.get();
}

void TouchLocomotionInput::OnEnable() {
  if (subscribed_) return;
  if (moveEvent) moveEvent->Handler.Subscribe(EventHandler<void(engine::Vec2)>::Bind(this, &TouchLocomotionInput::OnMove));
  if (lookEvent) lookEvent->Handler.Subscribe(EventHandler<void(engine::Vec2)>::Bind(this, &TouchLocomotionInput::OnLook));
  if (jumpEvent) jumpEvent->Handler.Subscribe(EventHandler<void()>::Bind(this, &TouchLocomotionInput::OnJump));
  subscribed_ = true;
}

void TouchLocomotionInput::OnDisable() {
  if (!subscribed_) return;
  // Removal passes a handler built from the same object and method as the subscribed one, so these
  // lines must mirror those in OnEnable.
  if (moveEvent) moveEvent->Handler.Unsubscribe(EventHandler<void(engine::Vec2)>::Bind(this, &TouchLocomotionInput::OnMove));
  if (lookEvent) lookEvent->Handler.Unsubscribe(EventHandler<void(engine::Vec2)>::Bind(this, &TouchLocomotionInput::OnLook));
  if (jumpEvent) jumpEvent->Handler.Unsubscribe(EventHandler<void()>::Bind(this, &TouchLocomotionInput::OnJump));
  subscribed_ = false;
}

void TouchLocomotionInput::Rebind(std::shared_ptr<GameEventWithVector2> move, std::shared_ptr<GameEventWithVector2> look,
                                  std::shared_ptr<BaseArchitecture::Events::GameEvent> jump) {
  const bool was = subscribed_;
  // Must run before the fields change, since it reaches the old events through them.
  OnDisable();
  moveEvent = std::move(move);
  lookEvent = std::move(look);
  jumpEvent = std::move(jump);
  // An active component subscribes here even if it had not before; a later OnEnable then returns
  // early.
  if (was || isActiveAndEnabled()) OnEnable();
}

void TouchLocomotionInput::OnMove(engine::Vec2 v) {
  const bool active = v != engine::Vec2(0);
  // For the values (0.5, 0), (0, 0), (0, 0), the first two are written and the third is dropped.
  if (!active && !moving_) return;
  moving_ = active;
  if (auto* in = Target()) {
    in->MoveInput(v);
    // The stick's deflection sets the speed.
    in->analogMovement = true;
  }
}

void TouchLocomotionInput::OnLook(engine::Vec2 v) {
  const bool active = v != engine::Vec2(0);
  if (!active && !looking_) return;
  looking_ = active;
  if (auto* in = Target()) in->LookInput(v);
}

void TouchLocomotionInput::OnJump() {
  if (auto* in = Target()) in->JumpInput(true);
}
