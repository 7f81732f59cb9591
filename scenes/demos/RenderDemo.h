#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine { class Runtime; }

namespace scenes {

// "RenderDemo": lit shapes with shadows, a throw arc, particles, sprites, a preview rendered into
// a texture and a camera a person can fly with keyboard, mouse, touch or gamepad.
void RegisterRenderDemo(engine::Runtime& rt);

// Orbits a focus point: Horizontal/Vertical move the focus, LookX/LookY (or a one-finger drag)
// turn, the wheel or a two-finger pinch zooms. With no input for a while it drifts around on its
// own so a screenshot shows motion.
class DemoCameraRig : public engine::Component {
 public:
  engine::Vec3 focus{0, 0.8f, 0};
  float yaw = 35.f, pitch = 28.f, distance = 13.f;
  float autoYawSpeed = 12.f;  // degrees per second while idle
  void Update() override;
  void LateUpdate() override;

 private:
  float idle_ = 10.f;
  float lastPinch_ = 0;
};

}  // namespace scenes
