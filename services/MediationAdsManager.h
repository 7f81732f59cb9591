#pragma once
// Loads ads in the background, retries failed loads with back-off, runs the reward action after
// a rewarded ad pays out and reports every step of every ad's life to analytics.
#include <functional>
#include <string>

#include "engine/core/Routine.h"
#include "services/AdService.h"
#include "services/MediationHandler.h"

namespace engine { class GameObject; class Runtime; }

struct AdUnitIds {
  std::string INTERSTITIAL_AD_ID, REWARDED_AD_ID, BANNER_AD_ID;
};

class MediationAdsManager : public MediationHandler {
 public:
  AdUnitIds androidAdUnitIds, iosAdUnitIds;
  std::string interstitialAdId, rewardedAdId, bannerAdId;
  int32_t retryInterstitialAttempt = 0;
  int32_t retryRewardedAttempt = 0;
  bool isIadRequestSent = false;
  bool isRadRequestSent = false;
  std::string adNetwrorkName = "Ad Mediation";
  std::function<void()> RewardAction;
  RewardedPlacement adPlacement = RewardedPlacement::FreeCoins;

  MediationAdsManager();
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  bool IsInterstitialAdReady() override;
  bool IsRewardedAdReady() override;
  void LoadInterstitial() override;
  void LoadRewardedVideo() override;
  void ShowInterstitial() override;
  void ShowRewardedVideo(std::function<void()> onAdShown) override;
  void SetRewardedPlacement(RewardedPlacement placement) override;
  void RemoveBannerAds() override;
  void InitializeBannerAds();

  // The scene object with the authored ad unit ids (assets/data/Ads.json and its user override),
  // as the first scene holds it.
  static engine::GameObject* Create(engine::Runtime& rt);

  // The wait before retry n (1-based): 2, 4, 8, 16, 32, 64, 64 ... seconds.
  static float RetryDelay(int32_t attempt);
  bool subscribed() const { return subscribed_; }

 private:
  void Activate();
  void OnServiceInitialized();
  void Subscribe(bool on);
  std::string RewardedPlacementName() const { return ToString(adPlacement); }
  engine::Routine RunRewardAfter(float seconds);
  // While a full-screen ad covers the screen the game below it waits: its clock stands still
  // (real-time work such as the ad itself goes on) and resumes as it was when the ad goes.
  void HoldGame(bool on);

  void OnInterstitialLoaded(std::string id, services::AdInfo info);
  void OnInterstitialLoadFailed(std::string id, services::AdErrorInfo err);
  void OnInterstitialDisplayed(std::string id, services::AdInfo info);
  void OnInterstitialDisplayFailed(std::string id, services::AdErrorInfo err, services::AdInfo info);
  void OnInterstitialClicked(std::string id, services::AdInfo info);
  void OnInterstitialHidden(std::string id, services::AdInfo info);
  void OnInterstitialRevenuePaid(std::string id, services::AdInfo info);
  void OnRewardedLoaded(std::string id, services::AdInfo info);
  void OnRewardedLoadFailed(std::string id, services::AdErrorInfo err);
  void OnRewardedDisplayed(std::string id, services::AdInfo info);
  void OnRewardedDisplayFailed(std::string id, services::AdErrorInfo err, services::AdInfo info);
  void OnRewardedClicked(std::string id, services::AdInfo info);
  void OnRewardedHidden(std::string id, services::AdInfo info);
  void OnRewardedReward(std::string id, services::AdReward reward, services::AdInfo info);
  void OnRewardedRevenuePaid(std::string id, services::AdInfo info);
  void OnBannerLoaded(std::string id, services::AdInfo info);
  void OnBannerLoadFailed(std::string id, services::AdErrorInfo err);
  void OnBannerClicked(std::string id, services::AdInfo info);
  void OnBannerRevenuePaid(std::string id, services::AdInfo info);
  void ReportRevenue(const std::string& adUnitId, const std::string& placement);

  bool subscribed_ = false;
  bool waitingForInit_ = false;
  bool bannerSubscribed_ = false;
  services::AdService* subscribedTo_ = nullptr;
  bool holdingGame_ = false;
  float heldTimeScale_ = 1;
};
