#pragma once
// The shop's authored offers ("Shop"): what a rewarded ad pays on each tab, and the fly-in style.
#include "engine/core/Assets.h"
#include "progression/CurrencyAnimationHandler.h"

class ShopOffers : public engine::DataAsset {
 public:
  static constexpr int kMaxFreeCoins = 100000, kMaxFreeGems = 1000;
  int freeCoins = 0;
  int freeGems = 0;
  CurrencyAnimationType animationType = CurrencyAnimationType::Original;
  void Deserialize(const engine::AssetReader& r) override;
};
