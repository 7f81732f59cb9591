/*
 * Keeps the first handler that awakes as the process-wide Instance, carries its object across
 * scene loads and turns placements into text.
 */
#include "services/MediationHandler.h"

#include "engine/core/Runtime.h"

MediationHandler* MediationHandler::Instance = nullptr;

const char* ToString(RewardedPlacement p) {
  switch (p) {
    case RewardedPlacement::FreeCoins: return "FreeCoins";
    case RewardedPlacement::FreeGems: return "FreeGems";
    case RewardedPlacement::CharacterUnlock: return "CharacterUnlock";
    case RewardedPlacement::MatchReward2X: return "MatchReward2X";
    case RewardedPlacement::MatchReward: return "MatchReward";
    case RewardedPlacement::EquipAbility: return "EquipAbility";
    case RewardedPlacement::DailyRewardClaimNext: return "DailyRewardClaimNext";
  }
  // Reached just by a value outside the enumerators, such as one cast from an integer.
  return "FreeCoins";
}

void MediationHandler::Awake() {
  if (Instance) return;  // a later one leaves Instance as it is
  Instance = this;
  runtime().DontDestroyOnLoad(&gameObject());
}

void MediationHandler::OnDestroy() {
  // A duplicate that goes away must not clear the pointer to the first.
  if (Instance == this) Instance = nullptr;
}
