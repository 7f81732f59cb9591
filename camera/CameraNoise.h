#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// The noise stage of a virtual camera: a smooth wobble of its object's local pose whose size is
// amplitudeGain (0: still). The wobble rides on whatever pose the object has, so a shake or a
// move made by someone else in the same frame adds up with it instead of being overwritten.
class CameraNoise : public engine::Component {
 public:
  float amplitudeGain = 0;
  float frequencyGain = 1;
  engine::Vec3 positionAmplitude{0.06f, 0.06f, 0.0f};  // metres at gain 1
  engine::Vec3 rotationAmplitude{0.8f, 0.8f, 0.4f};     // degrees at gain 1

  void Start() override;
  void LateUpdate() override;

 private:
  // The pose without the wobble, and the pose as this stage last left it: when the object still
  // holds the latter nobody else moved it, and the base stays; otherwise the new pose is the base.
  engine::Vec3 basePosition_{0}, writtenPosition_{0};
  engine::Quat baseRotation_{1, 0, 0, 0}, writtenRotation_{1, 0, 0, 0};
  float phase_ = 0;
};
