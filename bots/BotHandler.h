#pragma once
#include <memory>
#include <string>
#include <vector>

#include "architecture/db/DBInt.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {
class Transform;
}

class Controller;
class LevelData;
class EnvironmentHandler;
class CharactersData;
class BotAbilitiesSO;
class NpcController;

// The match's bots: spawns the level's roster at the arena's bot spawn points, gives each its
// brain, enters each into the match's combatants, makes the last survivor smarter and ends the
// match when the last one falls.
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
  // Stops every bot for good and removes its controller 0.2 s later (the body stays).
  void DisableAllBots();
  void SetBotSpeed(float speed);
  // The first bot's agent speed (0 with no bot).
  float GetBotSpeed() const;

  int BotCount() const { return int(spawnedBots.size()); }

 private:
  engine::Routine RemoveControllers(std::vector<engine::Ref<Controller>> bots);
  bool warnedNoTemplate_ = false;
};
