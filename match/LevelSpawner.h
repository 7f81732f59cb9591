#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class BombManager;
class BotHandler;

// Populates the arena when the match scene starts: the level's bomb pads, then its bots.
class LevelSpawner : public engine::Component {
 public:
  engine::Ref<BombManager> bombManager;
  engine::Ref<BotHandler> botHandler;

  void Start() override;
  void ActionForSpawnNPC();

 private:
  void ActionForBombSpawn();
};
