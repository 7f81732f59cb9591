#pragma once
// Where the two remote values end up: the AdsDelay and IsCameraOrtho preferences.
#include <string>

namespace services {

struct AppliedRemoteConfig {
  bool applied = false;
  int adsDelay = 20;
  bool isCameraOrtho = false;
};

// Parses both texts and stores them as preferences. A text that is not a decimal integer is
// reported and leaves that preference as it was; the other value is still stored.
void ApplyRemoteConfigPreferences(const std::string& adsDelay, const std::string& isCameraOrtho);
// The values of the last application (for tests and diagnostics).
const AppliedRemoteConfig& LastAppliedRemoteConfig();

}  // namespace services
