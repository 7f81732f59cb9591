/*
 * Runs the bots through a match: creation, deaths, speed and removal. SpawnNPCs takes the spawn
 * points from the arena, lets SpawnBots fill spawnedBots, then hands the bots to the abilities.
 * The other methods work from that list, whose references can expire, so entries are checked
 * before use. OnBotKilled judges by isKilled, which must be set on the fallen bot before the call.
 */
#include "bots/BotHandler.h"

#include "abilities/BotAbilitiesSO.h"
#include "bots/NPCBrain.h"
#include "bots/NPCMovement.h"
#include "bots/NpcController.h"
#include "combatants/Controller.h"
#include "engine/navigation/Navigation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "match/EnvironmentHandler.h"
#include "match/GameManager.h"
#include "match/LevelData.h"

#include <algorithm>

void BotHandler::SpawnNPCs() {
  auto* env = environmentHandler.get();
  if (!env) {
    engine::Log::Error("[BotHandler] no arena to spawn the bots in");
    return;
  }
  SpawnBots(env->BotSpawnPoint());
  if (!botAbilitiesSo) return;
  std::vector<NpcController*> npcs;
  // Keeps one entry per spawned bot, in the same order, with null where the controller is gone or
  // is no NpcController.
  for (auto& b : spawnedBots) npcs.push_back(dynamic_cast<NpcController*>(b.get()));
  botAbilitiesSo->ApplyAbilityOnBots(npcs);
}

void BotHandler::SpawnBots(const std::vector<engine::Transform*>& spawnPoints) {
  if (!levelData || !currentLevel) {
    engine::Log::Error("[BotHandler] no level table or level variable; no bots spawned");
    return;
  }
  const LevelInformation* level = levelData->GetLevel(currentLevel->GetValue());
  if (!level || level->TypeOfAiToSpawn.empty()) return;
  if (!engine::Templates::Has(botTemplate)) {
    if (!warnedNoTemplate_) {
      warnedNoTemplate_ = true;
      engine::Log::Warningf("[BotHandler] bot template '{}' is not registered; no bots spawned", botTemplate);
    }
    return;
  }
  for (size_t i = 0; i < level->TypeOfAiToSpawn.size(); ++i) {
    // spawnIndex carries over between calls, so a second roster starts at the next unused point.
    // With three bots and two points, the third finds index 2 missing and the message reports 3 -
    // 2 = 1 bot not spawned.
    if (spawnIndex >= int(spawnPoints.size()) || !spawnPoints[size_t(spawnIndex)]) {
      engine::Log::Errorf("[BotHandler] bot spawn point {} does not exist ({} points); {} bots not spawned", spawnIndex,
                          spawnPoints.size(), level->TypeOfAiToSpawn.size() - i);
      return;
    }
    engine::Vec3 at = spawnPoints[size_t(spawnIndex)]->position();
    engine::GameObject* bot = engine::Templates::Instantiate(botTemplate, engine::Placement{at, {1, 0, 0, 0}},
                                                             &transform());
    auto* controller = bot->GetComponentInChildren<Controller>(true);
    if (!controller) {
      engine::Log::Errorf("[BotHandler] bot template '{}' has no combatant controller", botTemplate);
      runtime().Destroy(bot);
      // The remaining bots would come from the same template and fail alike, so the whole spawn
      // stops.
      return;
    }
    spawnedBots.push_back(controller);
    if (auto* npc = dynamic_cast<NpcController*>(controller)) npc->SetupBrain(level->TypeOfAiToSpawn[i]);
    if (auto gm = GameManager::Instance.get()) gm->players.push_back(EliminationData{controller, 0});
    ++spawnIndex;
  }
}

// An expired reference counts as dead, and with no bots the answer is false.
bool BotHandler::CheckBotAlive() const {
  for (auto& b : spawnedBots)
    if (auto* c = b.get(); c && !c->isKilled) return true;
  return false;
}

void BotHandler::OnBotKilled() {
  if (!CheckBotAlive()) {
    if (auto* gm = GameManager::Instance.get()) gm->OnGameEnd();
    return;
  }
  NpcController* survivor = nullptr;
  int alive = 0;
  for (auto& b : spawnedBots)
    if (auto* c = b.get(); c && !c->isKilled) {
      ++alive;
      survivor = dynamic_cast<NpcController*>(c);
    }
  if (alive != 1 || !survivor || !survivor->myAiBrain) return;
  NPCBrain* brain = survivor->myAiBrain;
  // Moves four places up the profile table, capped at the total index: brain 5 with a cap of 7
  // gets min(9, 7) = 7.
  brain->SetBrain(std::min(brain->GetBrain() + 4, brain->GetTotalBrainsIndex()));
}

void BotHandler::DisableAllBots() {
  for (auto& b : spawnedBots)
    if (auto* npc = dynamic_cast<NpcController*>(b.get())) npc->DisableMovement(-1);
  StartCoroutine(RemoveControllers(spawnedBots));
}

// The list is taken by value because the routine resumes after DisableAllBots has returned. A
// controller may vanish during the wait, so each reference is tested after it.
engine::Routine BotHandler::RemoveControllers(std::vector<engine::Ref<Controller>> bots) {
  co_await engine::WaitForSeconds{0.2f};
  for (auto& b : bots)
    if (auto* c = b.get()) runtime().Destroy(c);
}

void BotHandler::SetBotSpeed(float speed) {
  for (auto& b : spawnedBots)
    if (auto* npc = dynamic_cast<NpcController*>(b.get()); npc && npc->npcMovement) {
      // The speed stays the bot's normal speed: resuming and the end of a sprint return to it.
      npc->npcMovement->defaultNavAgentSpeed = speed;
      npc->npcMovement->SetNavAgentSpeed(speed);
    }
}

float BotHandler::GetBotSpeed() const {
  for (auto& b : spawnedBots)
    if (auto* npc = dynamic_cast<NpcController*>(b.get()); npc && npc->npcMovement) {
      // The agent's current speed is preferred; the default stands in while there is no agent.
      if (auto* a = npc->npcMovement->agent) return a->speed;
      return npc->npcMovement->defaultNavAgentSpeed;
    }
  return 0;
}
