#pragma once
// Settings of the local ad network: authored in assets/data/Ads.json, overridable by
// <data dir>/ads_settings.json (same keys) and by --ads local|nofill|off.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace services {

enum class AdsMode { Local, NoFill, Off };
bool ParseAdsMode(const std::string& text, AdsMode& out);
const char* ToString(AdsMode m);

struct AdProduct {
  std::string title;
  std::string tagline;
  engine::Color color{0.2f, 0.4f, 0.8f, 1};
};

struct AdUnitIdSet {
  std::string interstitial, rewarded, banner;
};

struct AdsSettings {
  AdsMode mode = AdsMode::Local;
  AdUnitIdSet android{"local-interstitial", "local-rewarded", "local-banner"};
  AdUnitIdSet ios{"local-interstitial-ios", "local-rewarded-ios", "local-banner-ios"};
  float initDelay = 0.5f;          // seconds until the service reports it is initialised
  float loadLatencyMin = 0.8f, loadLatencyMax = 2.0f;
  float fillRate = 0.9f;           // 0..1
  float interstitialLength = 5, interstitialClosableAfter = 2;
  float rewardedLength = 10;
  double interstitialRevenue = 0.004, rewardedRevenue = 0.012, bannerRevenue = 0.0004;
  float bannerHeight = 50, bannerRefresh = 30;
  // Headless playback: a full-screen ad closes by itself, after its length when watched, else
  // `closeEarlyAfter` seconds in.
  bool headlessRewardedWatched = true;
  bool headlessInterstitialWatched = true;
  float headlessCloseEarlyAfter = 2;
  // Someone is looking at a screen: ads wait for the close button instead of closing themselves.
  bool interactive = false;
  uint32_t seed = 7;
  std::vector<AdProduct> products;

  // Applies the keys present in `j`; false with a message naming the key when one is invalid
  // (nothing is applied then).
  bool Apply(const nlohmann::json& j, std::string& error);
  // assets/data/Ads.json, then the user override; unreadable files are reported with their path
  // and leave the values before them in place.
  static AdsSettings Load(const std::filesystem::path& assetRoot, const std::filesystem::path& dataDir);
};

}  // namespace services
