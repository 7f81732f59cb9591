/*
 * Drives the noise stage's amplitudeGain: ShakeCamera sets it to full and starts the timer, then
 * Update scales it by the share of time left.
 */
#include "camera/CameraShake.h"

#include <algorithm>

#include "camera/CameraNoise.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

CameraShake* CameraShake::Instance = nullptr;

void CameraShake::Awake() {
  if (!Instance) Instance = this;
  if (auto* v = vCam.get()) Noise = v->GetComponentInChildren<CameraNoise>(true);
}

void CameraShake::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void CameraShake::ShakeCamera(float intensity, float time) {
  if (auto* n = Noise.get()) n->amplitudeGain = intensity;
  shakeTimer = shakeTimerTotal = time;
  startingIntensity = intensity;
}

void CameraShake::Update() {
  if (shakeTimer <= 0) return;
  shakeTimer -= engine::Time::deltaTime();
  // With 0.5 s left of 2 s and intensity 4, k is 0.25 and the gain 1. The clamp turns the final
  // overshoot into exactly 0.
  float k = shakeTimerTotal > 0 ? std::clamp(shakeTimer / shakeTimerTotal, 0.f, 1.f) : 0.f;
  if (auto* n = Noise.get()) n->amplitudeGain = k * startingIntensity;
}
