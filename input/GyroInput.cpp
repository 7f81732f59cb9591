/*
 * Publishes the device's acceleration as a unit vector; a length below 1e-5 becomes zero rather
 * than a divisor.
 */
#include "input/GyroInput.h"

#include "engine/input/Input.h"

void GyroInput::Deserialize(const engine::AssetReader& r) { Vector3Shared = r.Ref<::Vector3Shared>("Vector3Shared"); }

void GyroInput::UpdateGyroInput() {
  if (!Vector3Shared) return;
  engine::Vec3 a = engine::Input::Get().acceleration();
  float len = glm::length(a);
  Vector3Shared->SetValue(len < 1e-5f ? engine::Vec3(0) : a / len);
}
