#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bots/AiStates.h"
#include "engine/core/Assets.h"

// One difficulty profile. Percentages are compared with a draw from 1 to 99.
struct AiBrain {
  std::string brainType;
  int32_t AiPlayer = 0;  // never read
  int32_t pickHealth = 0;  // inverted: the kit check passes when this is at most the draw
  int32_t pickWeapon = 0;
  int32_t moveToPlayer = 0;
  int32_t hitPlayer = 0;
  int32_t playerChaseTime = 0;  // seconds
  int32_t playerDodge = 0;
  int32_t sprint = 0;
  int32_t fovDetect = 0;
};

// A bot's own copy of its profile, with its current state.
struct BrainValues {
  std::string myBrain;
  AiStates currentState = AiStates::Idle;
  float cannonBallPickup = 0;
  float moveTowardsPlayer = 0;
  float hit = 0;
  float chaseTime = 0;
  float chaseHealingKit = 0;
  float playerDodgeProbability = 0;
  float sprintProbability = 0;
  float fovDetectProbability = 0;

  void CopyFrom(const AiBrain& b);
};

// The profile table, authored in assets/data/AiBrains.json, addressed by index.
class AiBrains : public engine::DataAsset {
 public:
  std::vector<AiBrain> allBrains;

  int LastIndex() const { return int(allBrains.size()) - 1; }
  // Throws AssetError naming the entry for a missing list, a wrong type or a percentage outside
  // 0..100 (outside that range a check would pass or fail regardless of the draw).
  void Deserialize(const engine::AssetReader& r) override;
};
