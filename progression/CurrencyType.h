#pragma once

enum class CurrencyType { Coins = 0, Gems = 1 };

// Why a balance changed; the member name is the item type of the resource event.
enum class CurrencyPlacement {
  CharacterUnlock = 0,
  UpgradePowerUp = 1,
  MatchReward = 2,
  MatchReward2X = 3,
  FreeCurrencyRewardedVideo = 4,
  DailyReward = 5,
  DailyRewardClaimNext = 6,
  XpRewards = 7,
  EquipAbility = 9,
  UnequipAbility = 10,
};

const char* ToString(CurrencyType t);
const char* ToString(CurrencyPlacement p);
