/*
 * Links the widgets' events to a body; binding the same body again reuses its adapter instead of
 * adding another.
 */
#include "input/TouchControls.h"

#include "engine/core/GameObject.h"
#include "input/TouchLocomotionInput.h"

TouchLocomotionInput* TouchControls::Bind(engine::GameObject& body) {
  auto* link = body.GetComponent<TouchLocomotionInput>();
  if (!link) link = body.AddComponent<TouchLocomotionInput>();
  link->Rebind(moveEvent, lookEvent, jumpEvent);
  return link;
}
