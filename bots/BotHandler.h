#pragma once
#include <memory>
#include <string>
#include <vector>

#include "architecture/db/DBInt.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Transform;
}

class Controller;
class LevelData;
class EnvironmentHandler;
class CharactersData;
class BotAbilitiesSO;

// The match's bots: spawns the level's roster at the arena's bot spawn points, enters each into
// the match's combatants, and ends the match when the last one falls.
class BotHandler : public engine::Component {
 public:
  // Resource path of the bot template; its object (or a child) carries the bot's Controller.
  std::string botTemplate = "Bots/NpcBot";
  std::shared_ptr<CharactersData> charactersData;  // not read here
  std::vector<engine::Ref<Controller>> spawnedBots;  // creation order; only grows
  std::shared_ptr<LevelData> levelData;
  std::shared_ptr<BaseArchitecture::Variables::DBInt> currentLevel;
  std::shared_ptr<BotAbilitiesSO> botAbilitiesSo;
  engine::Ref<EnvironmentHandler> environmentHandler;
  int spawnIndex = 0;  // next bot spawn point; never reset

  void SpawnNPCs();
  void SpawnBots(const std::vector<engine::Transform*>& spawnPoints);
  bool CheckBotAlive() const;
  // Called by a bot's controller at the end of its death handling.
  void OnBotKilled();

  int BotCount() const { return int(spawnedBots.size()); }

 private:
  bool warnedNoTemplate_ = false;
};
