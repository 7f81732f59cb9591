#pragma once
namespace services {
// The NoAds preference equals 1: interstitials are neither loaded nor shown.
bool NoAdsActive();
}  // namespace services
