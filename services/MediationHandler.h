/*
 * Declares the abstract ad interface with its load states and reward placements; a concrete
 * handler supplies the loading and showing, while this base looks after the Instance pointer.
 */
#pragma once
// The ad facade screens talk to, through the static Instance.
#include <functional>
#include <string>

#include "engine/core/Component.h"

enum class RewardedPlacement { FreeCoins = 0, FreeGems = 1, CharacterUnlock = 2, MatchReward2X = 3, MatchReward = 4, EquipAbility = 5, DailyRewardClaimNext = 6 };
const char* ToString(RewardedPlacement p);

enum class AdLoadingStatus { NotLoaded = 0, Loading = 1, Loaded = 2, NoInventory = 3 };

class MediationHandler : public engine::Component {
 public:
  // Null before a handler awakes and after that one is destroyed.
  static MediationHandler* Instance;

  AdLoadingStatus iAdStatus = AdLoadingStatus::NotLoaded;
  AdLoadingStatus rAdStatus = AdLoadingStatus::NotLoaded;

  void Awake() override;
  // An override has to call this one, or Instance goes on pointing at a destroyed component.
  void OnDestroy() override;

  virtual bool IsInterstitialAdReady() = 0;
  virtual bool IsRewardedAdReady() = 0;
  virtual void LoadInterstitial() = 0;
  virtual void LoadRewardedVideo() = 0;
  virtual void ShowInterstitial() = 0;
  virtual void ShowRewardedVideo(std::function<void()> onAdShown) = 0;
  virtual void SetRewardedPlacement(RewardedPlacement adPlacement) = 0;
  virtual void RemoveBannerAds() = 0;

 protected:
  virtual void AdsInitialized() {}
};
