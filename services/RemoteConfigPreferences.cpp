/*
 * Holds the applied remote values in one process-wide record that later applications update in
 * place.
 */
#include "services/RemoteConfigPreferences.h"

#include "engine/core/Log.h"
#include "services/AnalyticsHandler.h"

namespace services {
namespace {
AppliedRemoteConfig g_last;
}

const AppliedRemoteConfig& LastAppliedRemoteConfig() { return g_last; }

void ApplyRemoteConfigPreferences(const std::string& adsDelay, const std::string& isCameraOrtho) {
  // Set even when both texts fail to parse: it tells that values arrived, not that they were
  // stored.
  g_last.applied = true;
  int v = 0;
  if (AnalyticsHandler::ParseDecimal(adsDelay, v)) {
    g_last.adsDelay = v;
  } else {
    engine::Log::Errorf("Analytics: remote value of \"AdsDelay\" is not a decimal integer: '{}'", adsDelay);
  }
  if (AnalyticsHandler::ParseDecimal(isCameraOrtho, v)) {
    // "1" alone turns it on; "0" and "2" both parse and give false.
    g_last.isCameraOrtho = v == 1;
  } else {
    engine::Log::Errorf("Analytics: remote value of \"IsCameraOrtho\" is not a decimal integer: '{}'", isCameraOrtho);
  }
}

}  // namespace services
