/*
 * Lays out the bombs and then spawns the bots on Start; a missing manager or roster is logged, and
 * the other step still runs.
 */
#include "match/LevelSpawner.h"

#include "bots/BotHandler.h"
#include "engine/core/Log.h"
#include "match/BombManager.h"

void LevelSpawner::Start() {
  ActionForBombSpawn();
  ActionForSpawnNPC();
}

void LevelSpawner::ActionForSpawnNPC() {
  if (auto* bots = botHandler.get()) {
    bots->SpawnNPCs();
  } else {
    engine::Log::Error("[LevelSpawner] no bot roster; no bots spawned");
  }
}

void LevelSpawner::ActionForBombSpawn() {
  if (auto* bombs = bombManager.get()) {
    bombs->SetupBombs();
  } else {
    engine::Log::Error("[LevelSpawner] no bomb manager; no bombs laid out");
  }
}
