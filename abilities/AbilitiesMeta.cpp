/*
 * Reads and checks the ability price table, and draws the three cards of an offer from it.
 * Deserialize holds every row to the rules on order, price and currency, and collects the rows in
 * a local vector that replaces allAbilities as its last step. DrawAbilityOffer depends on the
 * count rule, and returns an empty list for a table that doesn't meet it.
 */
#include "abilities/AbilitiesMeta.h"

#include <algorithm>
#include <random>
#include <utility>

#include "abilities/Abilities.h"

namespace {

// Accepts an ability as an integer from 1 to 6 or as its exact name. None is refused in both forms
// because the range starts at MoreDamage, and `out` is written only on success.
bool ParseAbility(const nlohmann::json& j, AbilityType& out) {
  if (j.is_number_integer()) {
    int v = 0;
    if (!engine::FromJson(j, v)) return false;  // 4294967297 is not ability 1
    if (v < int(AbilityType::MoreDamage) || v > int(AbilityType::PullNearbyBombs)) return false;
    out = AbilityType(v);
    return true;
  }
  if (!j.is_string()) return false;
  for (int v = int(AbilityType::MoreDamage); v <= int(AbilityType::PullNearbyBombs); ++v)
    if (j.get<std::string>() == abilities::AbilityName(AbilityType(v))) {
      out = AbilityType(v);
      return true;
    }
  return false;
}

}  // namespace

void AbilitiesMeta::Deserialize(const engine::AssetReader& r) {
  if (!r.Has("allAbilities") || !r.json().at("allAbilities").is_array())
    r.Fail("allAbilities", "must be a list of abilities");
  const auto& rows = r.json().at("allAbilities");
  std::vector<Ability> table;
  int coinPriced = 0, gemPriced = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    auto ar = r.Child(rows[i], "allAbilities[" + std::to_string(i) + "]");
    if (!rows[i].is_object()) ar.Fail("", "must be an object");
    Ability a;
    if (!ar.Has("abilityType") || !ParseAbility(ar.json().at("abilityType"), a.abilityType))
      ar.Fail("abilityType", "must name an ability (MoreDamage ... PullNearbyBombs)");
    // At row 2 only DeflectBombs (3) passes, so a swapped, repeated or left-out row is caught
    // here.
    if (int(a.abilityType) != int(i) + 1)
      ar.Fail("abilityType", std::string("is ") + abilities::AbilityName(a.abilityType) + ", but entry " +
                                 std::to_string(i) + " must describe " + abilities::AbilityName(AbilityType(i + 1)));
    ar.Read("title", a.title);
    ar.Read("currencyContainerSprite", a.currencyContainerSprite);
    ar.Read("currencySprite", a.currencySprite);
    ar.Read("abilityContainerSprite", a.abilityContainerSprite);
    ar.Read("abilitySprite", a.abilitySprite);
    ar.Read("color", a.color);
    ar.Require("price", a.price);
    std::string currency;
    ar.Require("currencyType", currency);
    if (currency == "Coins") a.currencyType = CurrencyType::Coins;
    else if (currency == "Gems") a.currencyType = CurrencyType::Gems;
    else ar.Fail("currencyType", "must be \"Coins\" or \"Gems\"");
    // The limits meet without a gap: 9 is a valid gem price and 10 is not, while 10 is a valid
    // coin price and 9 is not. The amount alone therefore tells the currency.
    if (a.currencyType == CurrencyType::Gems && (a.price < 1 || a.price > kMaxGemPrice))
      ar.Fail("price", "of a gem ability must be 1 to 9 (a larger cached payment is refunded as coins)");
    if (a.currencyType == CurrencyType::Coins && a.price <= kMaxGemPrice)
      ar.Fail("price", "of a coin ability must be 10 or more (a smaller cached payment is refunded as gems)");
    (a.currencyType == CurrencyType::Coins ? coinPriced : gemPriced)++;
    table.push_back(std::move(a));
  }
  if (coinPriced < 2 || gemPriced < 1)
    r.Fail("allAbilities", "must hold at least two coin-priced and one gem-priced ability");
  allAbilities = std::move(table);
}

// Suppose coin rows 0, 1, 2 get the keys 0.7, 0.2, 0.5 and gem rows 3, 4 get 0.9, 0.1. Sorted by
// key the coins run 1, 2, 0 and the gems 4, 3, so the offer is {1, 4, 2}.
std::vector<int> DrawAbilityOffer(const AbilitiesMeta& meta, uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> key(0.f, 1.f);
  std::vector<std::pair<float, int>> coins, gems;
  // One key is drawn per row in table order, whichever list the row goes to, so changing a row's
  // currency does not shift the keys of the others.
  for (size_t i = 0; i < meta.allAbilities.size(); ++i)
    (meta.allAbilities[i].currencyType == CurrencyType::Coins ? coins : gems).push_back({key(gen), int(i)});
  std::stable_sort(coins.begin(), coins.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::stable_sort(gems.begin(), gems.end(), [](auto& a, auto& b) { return a.first < b.first; });
  if (coins.size() < 2 || gems.empty()) return {};
  return {coins[0].second, gems[0].second, coins[1].second};
}
