/*
 * Turns ad-service callbacks into analytics events, revenue reports, load retries and a paused
 * game, and exposes load and show calls for interstitial, rewarded and banner ads. Enabling the
 * component either activates it at once or waits for the service's start-up event; activation
 * applies consent first, then subscribes, then calls AdsInitialized. A full-screen ad then runs
 * from load to displayed to hidden, with one request flag per format barring a second load until
 * the ad is hidden or fails. Interstitial and rewarded ads share one hold on the time scale.
 * Disabling or destroying the component undoes the subscriptions and releases that hold.
 */
#include "services/MediationAdsManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "services/AdsAnalyticsEvents.h"
#include "services/AdsPreferences.h"
#include "services/AdsSettings.h"
#include "services/AnalyticsHandler.h"
#include "services/AnalyticsService.h"
#include "services/DeviceReachability.h"

using BaseArchitecture::Events::EventHandler;
using services::AdErrorInfo;
using services::AdInfo;
using services::AdReward;
using services::Ads;
using E = AdsAnalyticsEvents;

namespace {
void Lifecycle(E e) { AdsAnalyticsHelper::LogLifecycle(e); }
}  // namespace

// Invoke finds its target by string, so the retries below work only while these names match the
// ones they pass.
MediationAdsManager::MediationAdsManager() {
  RegisterInvokable("LoadInterstitial", [this] { LoadInterstitial(); });
  RegisterInvokable("LoadRewardedVideo", [this] { LoadRewardedVideo(); });
}

// Unit ids come from the settings and are set while the construction scope is still open. They
// have to be in place before OnEnable runs, because OnEnable copies them into the ids that the
// load and show calls use.
engine::GameObject* MediationAdsManager::Create(engine::Runtime& rt) {
  auto s = services::AdsSettings::Load(rt.assets().root(), engine::Paths::DataDir());
  engine::ConstructionScope scope(rt);
  auto* go = rt.CreateObject("MediationAdsManager");
  auto* m = go->AddComponent<MediationAdsManager>();
  m->androidAdUnitIds = {s.android.interstitial, s.android.rewarded, s.android.banner};
  m->iosAdUnitIds = {s.ios.interstitial, s.ios.rewarded, s.ios.banner};
  return go;
}

// Exponential backoff in seconds, capped at 64. The load-failure handlers raise their counter
// before calling, so the first failure waits 1 << 1 = 2 s, the third 8 s, and the sixth and later
// ones 64 s. The clamp also keeps the shift within a valid range however long the failures go on.
float MediationAdsManager::RetryDelay(int32_t attempt) {
  return float(1 << std::clamp(attempt, 0, 6));
}

void MediationAdsManager::OnEnable() {
  interstitialAdId = androidAdUnitIds.INTERSTITIAL_AD_ID;
  rewardedAdId = androidAdUnitIds.REWARDED_AD_ID;
  bannerAdId = androidAdUnitIds.BANNER_AD_ID;
  auto* ads = Ads();
  if (!ads) return;
  if (!ads->IsInitialized()) {
    // Becoming active before the service is up would leave the manager deaf for the run: listen
    // for the service's start-up once and finish activating then.
    if (!waitingForInit_) {
      // Being disabled does not cancel this wait, so the flag stops a second OnEnable from
      // subscribing the same handler again.
      waitingForInit_ = true;
      ads->OnSdkInitializedEvent.Subscribe(EventHandler<void()>::Bind(this, &MediationAdsManager::OnServiceInitialized));
    }
    return;
  }
  Activate();
}

// Unsubscribes first so that it acts once. If the component is disabled at this moment nothing is
// activated; the next OnEnable finds the service initialised and activates directly.
void MediationAdsManager::OnServiceInitialized() {
  if (auto* ads = Ads()) ads->OnSdkInitializedEvent.Unsubscribe(EventHandler<void()>::Bind(this, &MediationAdsManager::OnServiceInitialized));
  waitingForInit_ = false;
  if (isActiveAndEnabled()) Activate();
}

// Requires a non-null, initialised service, which both callers establish. It runs again on each
// enable, so the consent flags are rewritten from IsUserConsentGiven every time, before any
// handler is attached.
void MediationAdsManager::Activate() {
  auto* ads = Ads();
  engine::Log::Debug("Ads >> SetUserConsent");
  if (ads->IsUserConsentGiven()) {
    ads->SetHasUserConsent(true);
    ads->SetDoNotSell(false);
    engine::Log::Debug("Ads >> SetUserConsent AUTHORIZED");
  } else {
    ads->SetHasUserConsent(false);
    ads->SetDoNotSell(true);
    engine::Log::Debug("Ads >> SetUserConsent NOT-AUTHORIZED");
  }
  Subscribe(true);
  Lifecycle(E::Initialized);
  AdsInitialized();
}

void MediationAdsManager::OnDisable() {
  Subscribe(false);
  // With the handlers gone, the hidden event can no longer release the hold, so an ad still on
  // screen would leave the time scale at 0 without this.
  HoldGame(false);
}

void MediationAdsManager::OnDestroy() {
  Subscribe(false);
  HoldGame(false);
  // The start-up subscription is separate from the ones Subscribe manages, and it holds a pointer
  // to this object, so it has to be removed here.
  if (waitingForInit_)
    if (auto* ads = Ads()) ads->OnSdkInitializedEvent.Unsubscribe(EventHandler<void()>::Bind(this, &MediationAdsManager::OnServiceInitialized));
  waitingForInit_ = false;
  MediationHandler::OnDestroy();
}

void MediationAdsManager::Subscribe(bool on) {
  // Unsubscribing goes to the service that was subscribed to, not the current one, in case Ads()
  // has changed or become null since. The state check makes repeated calls harmless: OnDestroy
  // after OnDisable does nothing here.
  auto* ads = on ? Ads() : subscribedTo_;
  if (!ads || subscribed_ == on) return;
  subscribed_ = on;
  subscribedTo_ = on ? ads : nullptr;
  using M = MediationAdsManager;
  // The events have different signatures, so the handler type is taken from each list. Removal
  // passes a newly bound handler with the same object and method, and so relies on handlers
  // comparing equal by those two.
  auto set = [&](auto& list, auto method) {
    using H = typename std::decay_t<decltype(list)>::Handler;
    auto h = H::Bind(this, method);
    if (on) list.Subscribe(h);
    else list.Unsubscribe(h);
  };
  auto& i = ads->Interstitial;
  set(i.OnAdLoadedEvent, &M::OnInterstitialLoaded);
  set(i.OnAdLoadFailedEvent, &M::OnInterstitialLoadFailed);
  set(i.OnAdDisplayedEvent, &M::OnInterstitialDisplayed);
  set(i.OnAdClickedEvent, &M::OnInterstitialClicked);
  set(i.OnAdHiddenEvent, &M::OnInterstitialHidden);
  set(i.OnAdDisplayFailedEvent, &M::OnInterstitialDisplayFailed);
  set(i.OnAdRevenuePaidEvent, &M::OnInterstitialRevenuePaid);
  auto& r = ads->Rewarded;
  set(r.OnAdLoadedEvent, &M::OnRewardedLoaded);
  set(r.OnAdLoadFailedEvent, &M::OnRewardedLoadFailed);
  set(r.OnAdDisplayedEvent, &M::OnRewardedDisplayed);
  set(r.OnAdClickedEvent, &M::OnRewardedClicked);
  set(r.OnAdRevenuePaidEvent, &M::OnRewardedRevenuePaid);
  set(r.OnAdHiddenEvent, &M::OnRewardedHidden);
  set(r.OnAdDisplayFailedEvent, &M::OnRewardedDisplayFailed);
  set(r.OnAdReceivedRewardEvent, &M::OnRewardedReward);
  // Banner handlers are attached by InitializeBannerAds and only detached here. Enabling again
  // does not bring them back until InitializeBannerAds is called once more.
  if (!on && bannerSubscribed_) {
    bannerSubscribed_ = false;
    auto& b = ads->Banner;
    set(b.OnAdLoadedEvent, &M::OnBannerLoaded);
    set(b.OnAdLoadFailedEvent, &M::OnBannerLoadFailed);
    set(b.OnAdClickedEvent, &M::OnBannerClicked);
    set(b.OnAdRevenuePaidEvent, &M::OnBannerRevenuePaid);
  }
}

// --- facade -------------------------------------------------------------------------------------

bool MediationAdsManager::IsInterstitialAdReady() {
  auto* ads = Ads();
  return ads && ads->IsInterstitialReady(interstitialAdId);
}

bool MediationAdsManager::IsRewardedAdReady() {
  auto* ads = Ads();
  return ads && ads->IsRewardedAdReady(rewardedAdId);
}

void MediationAdsManager::LoadInterstitial() {
  auto* ads = Ads();
  if (!ads || services::NoAdsActive() || !services::DeviceReachability::Reachable() || isIadRequestSent) return;
  // Set before the call so that a failure reported from inside it can clear the flag. A successful
  // load leaves it set, so a ready ad also blocks new requests until it is hidden or fails to
  // display.
  isIadRequestSent = true;
  ads->LoadInterstitial(interstitialAdId);
  Lifecycle(E::LoadInterstitialAd);
  AnalyticsHandler::LogAdEvent(AdAction::Request, AdType::Interstitial, adNetwrorkName);
}

// Unlike interstitials, rewarded ads still load when NoAdsActive is true.
void MediationAdsManager::LoadRewardedVideo() {
  auto* ads = Ads();
  if (!ads || !services::DeviceReachability::Reachable() || isRadRequestSent) return;
  isRadRequestSent = true;
  ads->LoadRewardedAd(rewardedAdId);
  Lifecycle(E::LoadRewardedAd);
  AnalyticsHandler::LogAdEvent(AdAction::Request, AdType::RewardedVideo, adNetwrorkName);
}

void MediationAdsManager::ShowInterstitial() {
  if (services::NoAdsActive()) return;
  if (!IsInterstitialAdReady()) {
    Lifecycle(E::iad_AlreadyRequestInProcess);
    return;
  }
  // Ads() needs no null check here, since the readiness test above already fails without a
  // service.
  Ads()->ShowInterstitial(interstitialAdId);
  Lifecycle(E::ShowInterstitialAd);
  Lifecycle(E::InterstitialAdWillDisplay);
}

// The old action is dropped before the show, so a reward cannot run the previous caller's
// callback. Storing the new one after the show call still works because RunRewardAfter reads it
// only after its delay.
void MediationAdsManager::ShowRewardedVideo(std::function<void()> onAdShown) {
  RewardAction = nullptr;
  Lifecycle(E::ShowRewardedAd);
  Lifecycle(E::RewardedAdWillDisplay);
  if (auto* ads = Ads()) ads->ShowRewardedAd(rewardedAdId);
  RewardAction = std::move(onAdShown);
}

void MediationAdsManager::SetRewardedPlacement(RewardedPlacement placement) { adPlacement = placement; }

void MediationAdsManager::RemoveBannerAds() {
  if (auto* ads = Ads()) ads->DestroyBanner(bannerAdId);
}

void MediationAdsManager::InitializeBannerAds() {
  auto* ads = Ads();
  if (!ads) return;
  ads->CreateBanner(bannerAdId, services::BannerPosition::BottomCenter);
  ads->SetBannerBackgroundColor(bannerAdId, engine::Color::Black());
  // Calling this repeatedly recreates and shows the banner but attaches the handlers once;
  // otherwise each event would be logged several times.
  if (!bannerSubscribed_) {
    bannerSubscribed_ = true;
    using M = MediationAdsManager;
    auto& b = ads->Banner;
    b.OnAdLoadedEvent.Subscribe(decltype(b.OnAdLoadedEvent)::Handler::Bind(this, &M::OnBannerLoaded));
    b.OnAdLoadFailedEvent.Subscribe(decltype(b.OnAdLoadFailedEvent)::Handler::Bind(this, &M::OnBannerLoadFailed));
    b.OnAdClickedEvent.Subscribe(decltype(b.OnAdClickedEvent)::Handler::Bind(this, &M::OnBannerClicked));
    b.OnAdRevenuePaidEvent.Subscribe(decltype(b.OnAdRevenuePaidEvent)::Handler::Bind(this, &M::OnBannerRevenuePaid));
  }
  ads->ShowBanner(bannerAdId);
}

engine::Routine MediationAdsManager::RunRewardAfter(float seconds) {
  co_await engine::WaitForSeconds{seconds};
  if (RewardAction) RewardAction();
}

// Figures come from GetAdInfo for the unit, not from the event's own AdInfo. Nothing is reported
// unless both the ad and analytics services exist.
void MediationAdsManager::ReportRevenue(const std::string& adUnitId, const std::string& placement) {
  auto* ads = Ads();
  auto* analytics = services::Analytics();
  if (!ads || !analytics) return;
  AdInfo info = ads->GetAdInfo(adUnitId);
  services::AdRevenue r;
  r.network = "AdNetwork";
  r.revenue = info.revenue;
  r.currency = "USD";
  r.adUnit = info.adUnitIdentifier;
  r.adFormat = info.adFormat;
  r.placement = placement;
  r.source = info.networkName;
  analytics->ReportAdRevenue(r);
}

// --- interstitial notifications -----------------------------------------------------------------

void MediationAdsManager::OnInterstitialLoaded(std::string, AdInfo) {
  retryInterstitialAttempt = 0;
  Lifecycle(E::InterstitialAdLoaded);
  AnalyticsHandler::LogAdEvent(AdAction::Loaded, AdType::Interstitial, adNetwrorkName);
}

void MediationAdsManager::OnInterstitialLoadFailed(std::string, AdErrorInfo) {
  isIadRequestSent = false;
  Lifecycle(E::InterstitialAdNoInventory);
  retryInterstitialAttempt += 1;
  Invoke("LoadInterstitial", RetryDelay(retryInterstitialAttempt));
}

void MediationAdsManager::HoldGame(bool on) {
  // A repeated hold must not save the scale again: after saving 1 and setting 0, a second save
  // would store 0 and the release would leave the game frozen. Releasing without a hold changes
  // nothing, so the failure and teardown paths can call it freely.
  if (on == holdingGame_) return;
  holdingGame_ = on;
  if (on) {
    heldTimeScale_ = engine::Time::timeScale();
    engine::Time::SetTimeScale(0);
  } else {
    engine::Time::SetTimeScale(heldTimeScale_);
  }
}

void MediationAdsManager::OnInterstitialDisplayed(std::string, AdInfo) {
  HoldGame(true);
  AnalyticsHandler::LogAdEvent(AdAction::Show, AdType::Interstitial, adNetwrorkName);
  Lifecycle(E::InterstitialAdDisplayed);
}

void MediationAdsManager::OnInterstitialDisplayFailed(std::string, AdErrorInfo, AdInfo) {
  HoldGame(false);
  isIadRequestSent = false;
  AnalyticsHandler::LogAdEvent(AdAction::FailedShow, AdType::Interstitial, adNetwrorkName, AdError::NoFill);
  Lifecycle(E::InterstitialAdNoInventory);
}

void MediationAdsManager::OnInterstitialClicked(std::string, AdInfo) {
  AnalyticsHandler::LogAdEvent(AdAction::Clicked, AdType::Interstitial, adNetwrorkName);
  Lifecycle(E::InterstitialAdClicked);
}

// No reload is scheduled here, unlike for rewarded ads; clearing the flag just lets the next
// LoadInterstitial call through.
void MediationAdsManager::OnInterstitialHidden(std::string, AdInfo) {
  HoldGame(false);
  Lifecycle(E::InterstitialAdClosed);
  isIadRequestSent = false;
}

void MediationAdsManager::OnInterstitialRevenuePaid(std::string, AdInfo) {
  ReportRevenue(interstitialAdId, adNetwrorkName);
  Lifecycle(E::InterstitialAdPaidEvent);
}

// --- rewarded notifications ---------------------------------------------------------------------

void MediationAdsManager::OnRewardedLoaded(std::string, AdInfo) {
  retryRewardedAttempt = 0;
  Lifecycle(E::RewardedAdLoaded);
  AnalyticsHandler::LogAdEvent(AdAction::Loaded, AdType::RewardedVideo, RewardedPlacementName());
}

void MediationAdsManager::OnRewardedLoadFailed(std::string, AdErrorInfo) {
  isRadRequestSent = false;
  retryRewardedAttempt += 1;
  Invoke("LoadRewardedVideo", RetryDelay(retryRewardedAttempt));
}

void MediationAdsManager::OnRewardedDisplayed(std::string, AdInfo) {
  HoldGame(true);
  AnalyticsHandler::LogAdEvent(AdAction::Show, AdType::RewardedVideo, RewardedPlacementName());
  Lifecycle(E::RewardedAdDisplayed);
}

void MediationAdsManager::OnRewardedDisplayFailed(std::string, AdErrorInfo, AdInfo) {
  HoldGame(false);
  // Cleared before the reload is scheduled, since LoadRewardedVideo returns early while it is set.
  // The reload waits a fixed 2 s and leaves the backoff counter alone.
  isRadRequestSent = false;
  AnalyticsHandler::LogAdEvent(AdAction::FailedShow, AdType::RewardedVideo, RewardedPlacementName(), AdError::NoFill);
  Lifecycle(E::RewardedAdNoInventory);
  Invoke("LoadRewardedVideo", 2);
}

void MediationAdsManager::OnRewardedClicked(std::string, AdInfo) {
  AnalyticsHandler::LogAdEvent(AdAction::Clicked, AdType::RewardedVideo, RewardedPlacementName());
  Lifecycle(E::RewardedAdClicked);
}

void MediationAdsManager::OnRewardedHidden(std::string, AdInfo) {
  HoldGame(false);
  isRadRequestSent = false;
  Lifecycle(E::RewardedAdClosed);
  Invoke("LoadRewardedVideo", 2);
}

// The reward is granted from this event, not from the ad closing, so an ad closed without it runs
// no callback.
void MediationAdsManager::OnRewardedReward(std::string, AdReward, AdInfo) {
  AnalyticsHandler::LogAdEvent(AdAction::RewardReceived, AdType::RewardedVideo, RewardedPlacementName());
  Lifecycle(E::RewardedAdReward);
  StartCoroutine(RunRewardAfter(0.3f));
}

void MediationAdsManager::OnRewardedRevenuePaid(std::string, AdInfo) {
  ReportRevenue(rewardedAdId, RewardedPlacementName());
  Lifecycle(E::RewardedAdPaidEvent);
}

// --- banner notifications -----------------------------------------------------------------------

void MediationAdsManager::OnBannerLoaded(std::string, AdInfo) {
  Lifecycle(E::BannerAd_Loaded);
  AnalyticsHandler::LogAdEvent(AdAction::Loaded, AdType::Banner, adNetwrorkName);
}

// Banner load failures are only logged; no retry is scheduled from here.
void MediationAdsManager::OnBannerLoadFailed(std::string, AdErrorInfo) {
  Lifecycle(E::BannerAd_FailToShow);
  AnalyticsHandler::LogAdEvent(AdAction::FailedShow, AdType::Banner, adNetwrorkName);
}

void MediationAdsManager::OnBannerClicked(std::string, AdInfo) {
  Lifecycle(E::BannerAd_Clicked);
  AnalyticsHandler::LogAdEvent(AdAction::Clicked, AdType::Banner, adNetwrorkName);
}

void MediationAdsManager::OnBannerRevenuePaid(std::string, AdInfo) {
  ReportRevenue(bannerAdId, adNetwrorkName);
  Lifecycle(E::BannerAd_PaidEvent);
}
