/*
 * Reads the local ad network's settings from JSON on top of built-in defaults. Load applies the
 * authored file and then the user's file to the same object, so later keys win. Apply works on a
 * copy and commits it at the very end, so a file with one bad value changes nothing. Reader
 * supports this layering by treating an absent key as success and a wrong type as an error.
 */
#include "services/AdsSettings.h"

#include <fstream>

#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace services {

// The match is exact and case-sensitive. On unknown text out keeps its value.
bool ParseAdsMode(const std::string& t, AdsMode& out) {
  if (t == "local") out = AdsMode::Local;
  else if (t == "nofill") out = AdsMode::NoFill;
  else if (t == "off") out = AdsMode::Off;
  else return false;
  return true;
}

const char* ToString(AdsMode m) {
  switch (m) {
    case AdsMode::Local: return "local";
    case AdsMode::NoFill: return "nofill";
    case AdsMode::Off: return "off";
  }
  // Reached only by a value outside the enumerators.
  return "local";
}

namespace {
// Holds references, so the JSON and the error string must outlive it.
struct Reader {
  const nlohmann::json& j;
  std::string& error;
  template <class T>
  bool Get(const char* key, T& out) {
    // An absent key leaves out untouched, which lets an override file hold just the keys it
    // changes.
    if (!j.contains(key)) return true;
    if (engine::FromJson(j.at(key), out)) return true;
    error = std::string("\"") + key + "\" has the wrong type (" + engine::JsonTypeName(j.at(key)) + ")";
    return false;
  }
};

bool ReadIds(const nlohmann::json& j, AdUnitIdSet& ids, std::string& error) {
  if (!j.is_object()) {
    error = "ad unit ids must be an object";
    return false;
  }
  Reader r{j, error};
  // The chain stops at the first failure, so error names that key. Absent ids keep their previous
  // value.
  return r.Get("INTERSTITIAL_AD_ID", ids.interstitial) && r.Get("REWARDED_AD_ID", ids.rewarded) &&
         r.Get("BANNER_AD_ID", ids.banner);
}
}  // namespace

bool AdsSettings::Apply(const nlohmann::json& j, std::string& error) {
  if (!j.is_object()) {
    error = "the file must hold a JSON object";
    return false;
  }
  // All edits go to this copy; an early return drops them.
  AdsSettings s = *this;
  Reader r{j, error};
  std::string mode;
  if (!r.Get("mode", mode)) return false;
  // An absent mode and an empty one both keep the current mode.
  if (!mode.empty() && !ParseAdsMode(mode, s.mode)) {
    error = "\"mode\" must be local, nofill or off, not '" + mode + "'";
    return false;
  }
  // The contains test must come first: operator[] on a const JSON object requires the key to
  // exist.
  if (j.contains("androidAdUnitIds") && !ReadIds(j["androidAdUnitIds"], s.android, error)) return false;
  if (j.contains("iosAdUnitIds") && !ReadIds(j["iosAdUnitIds"], s.ios, error)) return false;
  std::vector<float> latency;
  if (!r.Get("initDelay", s.initDelay) || !r.Get("loadLatency", latency) || !r.Get("fillRate", s.fillRate) ||
      !r.Get("interstitialLength", s.interstitialLength) ||
      !r.Get("interstitialClosableAfter", s.interstitialClosableAfter) ||
      !r.Get("rewardedLength", s.rewardedLength) || !r.Get("interstitialRevenue", s.interstitialRevenue) ||
      !r.Get("rewardedRevenue", s.rewardedRevenue) || !r.Get("bannerRevenue", s.bannerRevenue) ||
      !r.Get("bannerHeight", s.bannerHeight) || !r.Get("bannerRefresh", s.bannerRefresh) ||
      !r.Get("headlessRewardedWatched", s.headlessRewardedWatched) ||
      !r.Get("headlessInterstitialWatched", s.headlessInterstitialWatched) ||
      !r.Get("headlessCloseEarlyAfter", s.headlessCloseEarlyAfter) || !r.Get("interactive", s.interactive))
    return false;
  if (j.contains("seed")) {
    int seed = 0;
    if (!r.Get("seed", seed)) return false;
    // A negative seed wraps around: -1 becomes 4294967295.
    s.seed = uint32_t(seed);
  }
  // Checked only when the key is present, since otherwise the vector is empty and would fail the
  // size test. [0.8, 2] and [1, 1] pass, [2, 0.8] does not.
  if (j.contains("loadLatency")) {
    if (latency.size() != 2 || latency[0] < 0 || latency[1] < latency[0]) {
      error = "\"loadLatency\" must be [min, max] seconds with 0 <= min <= max";
      return false;
    }
    s.loadLatencyMin = latency[0];
    s.loadLatencyMax = latency[1];
  }
  // From here the merged values are tested, including those the file did not mention.
  if (s.fillRate < 0 || s.fillRate > 1) {
    error = "\"fillRate\" must lie in 0..1";
    return false;
  }
  // An initDelay of 0 is accepted; the other three must be above 0.
  if (s.interstitialLength <= 0 || s.rewardedLength <= 0 || s.initDelay < 0 || s.bannerRefresh <= 0) {
    error = "ad lengths, the banner refresh and the init delay must be positive";
    return false;
  }
  if (j.contains("products")) {
    if (!j["products"].is_array()) {
      error = "\"products\" must be an array";
      return false;
    }
    // A products list replaces the earlier one instead of adding to it.
    s.products.clear();
    for (auto& p : j["products"]) {
      AdProduct ap;
      Reader pr{p, error};
      if (!p.is_object() || !pr.Get("title", ap.title) || !pr.Get("tagline", ap.tagline) ||
          !pr.Get("color", ap.color)) {
        // For a non-object the chain stops before Get writes a message, so one is supplied here.
        // This relies on the caller passing in an empty error, as Load does.
        if (error.empty()) error = "every product must be an object";
        error = "products: " + error;
        return false;
      }
      // A card without its title or tagline would show an empty ad.
      for (const char* key : {"title", "tagline"})
        if (!p.contains(key)) {
          // The list was cleared and holds the products accepted so far, so its size is the
          // current index. A third product without a tagline reports products[2].
          error = "products[" + std::to_string(s.products.size()) + "]: \"" + key + "\" is missing";
          return false;
        }
      s.products.push_back(ap);
    }
  }
  *this = std::move(s);
  return true;
}

AdsSettings AdsSettings::Load(const std::filesystem::path& assetRoot, const std::filesystem::path& dataDir) {
  AdsSettings s;
  auto applyFile = [&](const std::filesystem::path& p, bool required) {
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined counts as missing.
    if (!std::filesystem::exists(p, ec)) {
      if (required) engine::Log::Errorf("Ads: settings file {} is missing; using built-in defaults", p.string());
      return;
    }
    std::ifstream in(p, std::ios::binary);
    // With exceptions turned off, bad input yields a discarded value, which is tested below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    std::string err;
    if (j.is_discarded()) err = "not valid JSON";
    else s.Apply(j, err);
    if (!err.empty()) engine::Log::Errorf("Ads: settings file {} unreadable ({}); it is ignored", p.string(), err);
  };
  applyFile(assetRoot / "data" / "Ads.json", true);
  applyFile(dataDir / "ads_settings.json", false);
  // Guarantees at least one product, even after a file with an empty list.
  if (s.products.empty()) s.products.push_back({"Orbit Gardens", "Grow a garden on a tiny planet", {0.2f, 0.6f, 0.4f, 1}});
  return s;
}

}  // namespace services
