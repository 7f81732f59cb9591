#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class CameraNoise;
namespace engine {
class GameObject;
}

// Shakes the virtual camera by fading its noise amplitude linearly to 0.
class CameraShake : public engine::Component {
 public:
  static CameraShake* Instance;
  engine::Ref<engine::GameObject> vCam;
  engine::Ref<CameraNoise> Noise;
  float shakeTimer = 0;
  float shakeTimerTotal = 0;
  float startingIntensity = 0;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void ShakeCamera(float intensity, float time);
};
