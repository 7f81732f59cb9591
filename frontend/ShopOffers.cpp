#include "frontend/ShopOffers.h"

#include <string>

void ShopOffers::Deserialize(const engine::AssetReader& r) {
  r.Require("freeCoins", freeCoins);
  r.Require("freeGems", freeGems);
  if (freeCoins < 1 || freeCoins > kMaxFreeCoins)
    r.Fail("freeCoins", "must be 1 to " + std::to_string(kMaxFreeCoins) + ", not " + std::to_string(freeCoins));
  if (freeGems < 1 || freeGems > kMaxFreeGems)
    r.Fail("freeGems", "must be 1 to " + std::to_string(kMaxFreeGems) + ", not " + std::to_string(freeGems));
  std::string type = "Original";
  r.Read("animationType", type);
  static const std::pair<const char*, CurrencyAnimationType> kTypes[] = {
      {"CircularBounce", CurrencyAnimationType::CircularBounce},
      {"SequentialFadeScale", CurrencyAnimationType::SequentialFadeScale},
      {"BounceShake", CurrencyAnimationType::BounceShake},
      {"Original", CurrencyAnimationType::Original},
      {"AnimateTextOnly", CurrencyAnimationType::AnimateTextOnly}};
  for (auto& [name, t] : kTypes)
    if (type == name) {
      animationType = t;
      return;
    }
  r.Fail("animationType", "must be CircularBounce, SequentialFadeScale, BounceShake, Original or AnimateTextOnly, not \"" +
                              type + "\"");
}
