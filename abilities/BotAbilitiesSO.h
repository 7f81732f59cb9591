#pragma once
#include <memory>
#include <vector>

#include "abilities/AbilityType.h"
#include "abilities/IAbility.h"
#include "engine/core/Assets.h"
#include "engine/core/Handle.h"

namespace BaseArchitecture::Variables {
class DBInt;
}
namespace engine {
class Component;
}
class LevelData;
class NpcController;

// The abilities some bots of a level carry. The lobby draws them before the match, shows them on
// the bots' cards, and the roster equips them on its first bots once they are spawned. The draw
// lives here, in the shared asset, from the lobby until the next draw.
class BotAbilitiesSO : public engine::DataAsset {
 public:
  static constexpr const char* kPath = "BotAbilities";

  std::shared_ptr<LevelData> levelData;
  std::shared_ptr<BaseArchitecture::Variables::DBInt> currentLevel;
  std::vector<AbilityType> botsWithAbility;

  void Deserialize(const engine::AssetReader& r) override;

  // Set by the lobby once it has drawn, so the match it leads to keeps that draw.
  bool drawnForNextMatch = false;

  // Draws the current level's noOfBotsWithAbilites abilities, any of the six, repeats allowed.
  void SetAbilitiesData();
  // The lobby's draw, remembered for the match it starts.
  void DrawForNextMatch();
  // Called once by each match: keeps the lobby's draw if one is waiting, draws otherwise (a match
  // started without the lobby), and leaves nothing waiting.
  void TakeDrawForMatch();
  AbilityType GetAbilityValue(int index) const { return botsWithAbility.at(size_t(index)); }
  int GetBotsWithAbilityListCount() const { return int(botsWithAbility.size()); }
  // Ability i goes to bots[i], in spawn order.
  void ApplyAbilityOnBots(const std::vector<NpcController*>& bots);
  // The ability equipped last (null once its combatant is gone).
  IAbility* CurrentAbility() const;

 private:
  engine::Ref<engine::Component> currentAbility_;
};
