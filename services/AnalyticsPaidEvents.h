#pragma once
// Forwards every ad revenue payment to mobile analytics as an "ad_impression" event.
#include "engine/core/Component.h"
#include "services/AdService.h"

class AnalyticsPaidEvents : public engine::Component {
 public:
  void Start() override;
  void OnDestroy() override;

 private:
  void OnAdRevenuePaidEvent(std::string adUnitId, services::AdInfo info);
  services::AdService* subscribedTo_ = nullptr;
};
