#pragma once
// The abilities the player can take into a match, as the selection popup offers them.
#include <cstdint>
#include <string>
#include <vector>

#include "abilities/AbilityType.h"
#include "engine/core/Assets.h"
#include "engine/core/Math.h"
#include "progression/CurrencyType.h"

struct Ability {
  AbilityType abilityType = AbilityType::None;
  std::string title;
  // Sprite names; an empty frame name means the card draws its own rounded frame.
  std::string currencyContainerSprite, currencySprite, abilityContainerSprite, abilitySprite;
  int price = 0;
  CurrencyType currencyType = CurrencyType::Coins;
  engine::Color color{0.2f, 0.56f, 0.95f, 1};  // the card's tint
};

// Entry i describes AbilityType i + 1; cards address the table that way.
class AbilitiesMeta : public engine::DataAsset {
 public:
  // The lobby refunds a cached payment of 9 or less as gems and anything more as coins, so gem
  // prices must stay within 1..9 and coin prices at 10 or more.
  static constexpr int kMaxGemPrice = 9;

  std::vector<Ability> allAbilities;

  void Deserialize(const engine::AssetReader& r) override;
};

// Three indices into allAbilities: [first coin ability, the gem ability, second coin ability].
// Every entry of a currency gets its own random key from a generator seeded with `seed`; the
// entries are taken in key order. Needs two coin-priced and one gem-priced entry (checked at load).
std::vector<int> DrawAbilityOffer(const AbilitiesMeta& meta, uint32_t seed);
