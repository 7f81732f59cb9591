#pragma once
// Forwards every ad revenue payment to mobile analytics as an "ad_impression" event. Ads are shown
// in every scene, so the component keeps its object alive across scene loads; there is one.
#include "engine/core/Component.h"
#include "services/AdService.h"

class AnalyticsPaidEvents : public engine::Component {
 public:
  // The one that reports; a later one stays silent, so no payment is counted twice.
  static AnalyticsPaidEvents* Instance;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void OnAdRevenuePaidEvent(std::string adUnitId, services::AdInfo info);
  services::AdService* subscribedTo_ = nullptr;
  bool reporting_ = false;
};
