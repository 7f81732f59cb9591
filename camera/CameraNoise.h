#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// The noise stage of a virtual camera: a smooth wobble of its object's local pose whose size is
// amplitudeGain (0: still).
class CameraNoise : public engine::Component {
 public:
  float amplitudeGain = 0;
  float frequencyGain = 1;
  engine::Vec3 positionAmplitude{0.06f, 0.06f, 0.0f};  // metres at gain 1
  engine::Vec3 rotationAmplitude{0.8f, 0.8f, 0.4f};     // degrees at gain 1

  void Start() override;
  void LateUpdate() override;

 private:
  engine::Vec3 restPosition_{0};
  engine::Quat restRotation_{1, 0, 0, 0};
  float phase_ = 0;
};
