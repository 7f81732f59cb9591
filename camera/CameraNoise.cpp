/*
 * Adds a smooth wobble to the object's local pose in LateUpdate. Start records the resting pose,
 * and each frame rebuilds the result from that base, so the offsets do not pile up.
 */
#include "camera/CameraNoise.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace {
// A few incommensurate sines: smooth, never repeating in a way the eye catches.
float Wave(float t, float seed) {
  // The weights 0.5, 0.3 and 0.2 add up to 1, so the result stays within -1 to 1.
  return 0.5f * std::sin(t * 7.1f + seed) + 0.3f * std::sin(t * 13.3f + seed * 2.1f) + 0.2f * std::sin(t * 23.7f + seed * 3.7f);
}
}  // namespace

void CameraNoise::Start() {
  basePosition_ = writtenPosition_ = transform().localPosition();
  baseRotation_ = writtenRotation_ = transform().localRotation();
}

void CameraNoise::LateUpdate() {
  Transform& t = transform();
  if (t.localPosition() != writtenPosition_) basePosition_ = t.localPosition();
  if (t.localRotation() != writtenRotation_) baseRotation_ = t.localRotation();
  // Summing the phase, instead of multiplying total time by the gain, avoids a jump when
  // frequencyGain changes.
  phase_ += Time::deltaTime() * frequencyGain;
  float g = amplitudeGain;
  Vec3 dp(Wave(phase_, 0.f) * positionAmplitude.x, Wave(phase_, 1.3f) * positionAmplitude.y,
          Wave(phase_, 2.9f) * positionAmplitude.z);
  Vec3 dr(Wave(phase_, 4.1f) * rotationAmplitude.x, Wave(phase_, 5.7f) * rotationAmplitude.y,
          Wave(phase_, 6.2f) * rotationAmplitude.z);
  t.SetLocalPosition(basePosition_ + dp * g);
  t.SetLocalRotation(baseRotation_ * math::Euler(dr * g));
  // Read back from the transform so that next frame's exact comparison uses the values it really
  // returns.
  writtenPosition_ = t.localPosition();
  writtenRotation_ = t.localRotation();
}
