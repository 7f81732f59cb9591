/*
 * Polls both input axes in Update and raises them, zeros included, if an event is set.
 */
#include "camera/MoveCamera.h"

#include "engine/input/Input.h"

void MoveCamera::Update() {
  const auto& in = engine::Input::Get();
  if (touchZoneOutputEvent) touchZoneOutputEvent->Raise({in.GetAxis("Horizontal"), in.GetAxis("Vertical")});
}
