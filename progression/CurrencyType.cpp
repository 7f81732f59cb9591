/*
 * Turns the currency enums into their member names as static text, which callers must not free.
 */
#include "progression/CurrencyType.h"

const char* ToString(CurrencyType t) {
  switch (t) {
    case CurrencyType::Coins: return "Coins";
    case CurrencyType::Gems: return "Gems";
  }
  // Reached only by a number cast to the enum. With no default in the switch, compilers can warn
  // when a new member lacks a case.
  return "Unknown";
}

const char* ToString(CurrencyPlacement p) {
  switch (p) {
    case CurrencyPlacement::CharacterUnlock: return "CharacterUnlock";
    case CurrencyPlacement::UpgradePowerUp: return "UpgradePowerUp";
    case CurrencyPlacement::MatchReward: return "MatchReward";
    case CurrencyPlacement::MatchReward2X: return "MatchReward2X";
    case CurrencyPlacement::FreeCurrencyRewardedVideo: return "FreeCurrencyRewardedVideo";
    case CurrencyPlacement::DailyReward: return "DailyReward";
    case CurrencyPlacement::DailyRewardClaimNext: return "DailyRewardClaimNext";
    case CurrencyPlacement::XpRewards: return "XpRewards";
    case CurrencyPlacement::EquipAbility: return "EquipAbility";
    case CurrencyPlacement::UnequipAbility: return "UnequipAbility";
  }
  // The value 8, which has no member, ends here.
  return "Unknown";
}
