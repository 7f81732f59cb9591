#pragma once
// Starts the ad service with the player's consent in the splash scene and lets the consent
// dialog be reopened from any screen (GameEvents.UpdateGameConsent).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class MediationConsent : public engine::Component {
 public:
  engine::Ref<engine::GameObject> gdpr;  // activated once the ad service is initialised

  void Start() override;
  void OnDestroy() override;
  void UpdateConsent();

 private:
  void OnAdsInitialized();
  bool started_ = false;
};
