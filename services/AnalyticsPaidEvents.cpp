#include "services/AnalyticsPaidEvents.h"

#include "services/AnalyticsService.h"

namespace {
using Handler = BaseArchitecture::Events::EventHandler<void(std::string, services::AdInfo)>;
}

void AnalyticsPaidEvents::Start() {
  auto* ads = services::Ads();
  if (!ads || subscribedTo_) return;
  subscribedTo_ = ads;
  auto h = Handler::Bind(this, &AnalyticsPaidEvents::OnAdRevenuePaidEvent);
  ads->Interstitial.OnAdRevenuePaidEvent.Subscribe(h);
  ads->Rewarded.OnAdRevenuePaidEvent.Subscribe(h);
  ads->Banner.OnAdRevenuePaidEvent.Subscribe(h);
  ads->MRec.OnAdRevenuePaidEvent.Subscribe(h);
}

void AnalyticsPaidEvents::OnDestroy() {
  auto* ads = services::Ads();
  if (!ads || ads != subscribedTo_) return;
  auto h = Handler::Bind(this, &AnalyticsPaidEvents::OnAdRevenuePaidEvent);
  ads->Interstitial.OnAdRevenuePaidEvent.Unsubscribe(h);
  ads->Rewarded.OnAdRevenuePaidEvent.Unsubscribe(h);
  ads->Banner.OnAdRevenuePaidEvent.Unsubscribe(h);
  ads->MRec.OnAdRevenuePaidEvent.Unsubscribe(h);
  subscribedTo_ = nullptr;
}

void AnalyticsPaidEvents::OnAdRevenuePaidEvent(std::string, services::AdInfo info) {
  auto* s = services::Analytics();
  if (!s) return;
  s->LogEvent("ad_impression", {{"ad_platform", std::string("AdNetwork")},
                                {"ad_source", info.networkName},
                                {"ad_unit_name", info.adUnitIdentifier},
                                {"ad_format", info.adFormat},
                                {"value", info.revenue},
                                {"currency", std::string("USD")}});
}
