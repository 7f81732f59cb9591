#pragma once
// The ad-mediation service behind MediationAdsManager: consent, initialisation, interstitial,
// rewarded and banner ads with load/show and lifecycle notifications, and revenue data. Every
// notification is raised on the main thread, from the service's frame hook.
#include <memory>
#include <string>
#include <type_traits>

#include "architecture/events/EventHandler.h"
#include "engine/core/Math.h"

namespace services {

template <class... A>
using AdSignal = BaseArchitecture::Events::InvocationList<void(A...)>;

struct AdInfo {
  std::string adUnitIdentifier;
  std::string adFormat;     // "INTER", "REWARDED", "BANNER", "MREC"
  std::string networkName;  // the network that served the ad
  std::string placement;
  double revenue = 0;       // USD for this impression
};

struct AdErrorInfo {
  int code = 0;             // 204: no fill, -1009: no network, -1: ads disabled, -23: not ready
  std::string message;
};

struct AdReward {
  std::string label = "coins";
  int amount = 1;
};

enum class BannerPosition { TopCenter, BottomCenter };

template <class... A>
void Raise(const AdSignal<A...>& s, const std::type_identity_t<A>&... a) {
  auto list = s.Snapshot();
  for (auto& h : *list) h(a...);
}

// The notifications of one full-screen format (interstitial or rewarded).
struct FullscreenAdEvents {
  AdSignal<std::string, AdInfo> OnAdLoadedEvent;
  AdSignal<std::string, AdErrorInfo> OnAdLoadFailedEvent;
  AdSignal<std::string, AdInfo> OnAdDisplayedEvent;
  AdSignal<std::string, AdErrorInfo, AdInfo> OnAdDisplayFailedEvent;
  AdSignal<std::string, AdInfo> OnAdClickedEvent;
  AdSignal<std::string, AdInfo> OnAdHiddenEvent;
  AdSignal<std::string, AdInfo> OnAdRevenuePaidEvent;
  AdSignal<std::string, AdReward, AdInfo> OnAdReceivedRewardEvent;  // rewarded only
};

struct BannerAdEvents {
  AdSignal<std::string, AdInfo> OnAdLoadedEvent;
  AdSignal<std::string, AdErrorInfo> OnAdLoadFailedEvent;
  AdSignal<std::string, AdInfo> OnAdClickedEvent;
  AdSignal<std::string, AdInfo> OnAdRevenuePaidEvent;
};

class AdService {
 public:
  virtual ~AdService() = default;

  // --- consent ---
  virtual void SetHasUserConsent(bool consent) = 0;
  virtual bool HasUserConsent() const = 0;
  virtual void SetDoNotSell(bool doNotSell) = 0;
  virtual bool IsDoNotSell() const = 0;
  // The player's own answer when one was given, else the has-user-consent flag.
  virtual bool IsUserConsentGiven() const = 0;
  // The consent-management flow's dialog for an existing user.
  virtual void ShowConsentFlowForExistingUser() = 0;
  // Whether that dialog is up and waiting for the player's answer.
  virtual bool IsConsentFlowShowing() const { return false; }

  // --- start-up ---
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
  AdSignal<> OnSdkInitializedEvent;

  // --- full-screen ads ---
  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
  virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement = "",
                                const std::string& customData = "") = 0;
  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = "") = 0;
  FullscreenAdEvents Interstitial;
  FullscreenAdEvents Rewarded;

  // --- banners ---
  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
  virtual void SetBannerBackgroundColor(const std::string& adUnitId, engine::Color color) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;
  virtual void DestroyBanner(const std::string& adUnitId) = 0;
  BannerAdEvents Banner;
  BannerAdEvents MRec;  // medium rectangles: the game shows none, revenue is still forwarded

  // The information of the ad currently loaded or shown for an ad unit.
  virtual AdInfo GetAdInfo(const std::string& adUnitId) const = 0;

  // Main-thread frame hook: timers, notifications, headless playback.
  virtual void Tick(double now) {}
};

// The ad service of the run; null until one is installed.
AdService* Ads();
std::shared_ptr<AdService> AdsShared();
void SetAds(std::shared_ptr<AdService> s);

}  // namespace services
