/*
 * Turns paid ad impressions of the interstitial, rewarded, banner and MRec formats into analytics
 * events through one shared handler. Awake claims the static slot, Start subscribes only if that
 * claim succeeded, and OnDestroy undoes both. The analytics service is looked up at each payment,
 * so one installed after Start is still used.
 */
#include "services/AnalyticsPaidEvents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "services/AnalyticsService.h"

namespace {
using Handler = BaseArchitecture::Events::EventHandler<void(std::string, services::AdInfo)>;
}

AnalyticsPaidEvents* AnalyticsPaidEvents::Instance = nullptr;

void AnalyticsPaidEvents::Awake() {
  if (Instance && Instance != this) {
    engine::Log::Warning("AnalyticsPaidEvents: one already reports ad revenue; this one stays silent");
    return;
  }
  Instance = this;
  reporting_ = true;
  // Only an object without a parent is marked to outlive scene loads.
  if (!gameObject().transform().parent()) runtime().DontDestroyOnLoad(&gameObject());
}

void AnalyticsPaidEvents::Start() {
  auto* ads = services::Ads();
  if (!reporting_ || !ads || subscribedTo_) return;
  subscribedTo_ = ads;
  auto h = Handler::Bind(this, &AnalyticsPaidEvents::OnAdRevenuePaidEvent);
  ads->Interstitial.OnAdRevenuePaidEvent.Subscribe(h);
  ads->Rewarded.OnAdRevenuePaidEvent.Subscribe(h);
  ads->Banner.OnAdRevenuePaidEvent.Subscribe(h);
  ads->MRec.OnAdRevenuePaidEvent.Subscribe(h);
}

void AnalyticsPaidEvents::OnDestroy() {
  if (Instance == this) Instance = nullptr;
  auto* ads = services::Ads();
  // Handlers are removed only from the service they were added to. This also covers a component
  // that did not subscribe, whose subscribedTo_ is null.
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
  // The platform and currency are fixed texts; the network that served the ad goes into ad_source.
  s->LogEvent("ad_impression", {{"ad_platform", std::string("AdNetwork")},
                                {"ad_source", info.networkName},
                                {"ad_unit_name", info.adUnitIdentifier},
                                {"ad_format", info.adFormat},
                                {"value", info.revenue},
                                {"currency", std::string("USD")}});
}
