/*
 * Turns the current level's table entries into bomb pads: each type is looked up in the catalogue,
 * its template checked, and one pad created per unit of quantity at a point obtained from the
 * arena. Missing setup or a lack of points ends the layout, while an entry without a bomb or
 * template is skipped.
 */
#include "match/BombManager.h"

#include <set>

#include "bombs/BombCollection.h"
#include "bombs/BombData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "match/EnvironmentHandler.h"
#include "match/LevelData.h"

void BombManager::SetupBombs() {
  auto* env = environmentHandler.get();
  if (!env || !levelData || !currentLevel || !bombData) {
    engine::Log::Error("[BombManager] missing arena, level table, level variable or bomb catalogue; no bombs laid out");
    return;
  }
  // The table was checked against the authored arena; the scene's own points get the same test.
  if (auto err = levelData->CheckFits(int(env->spawnPointsLargeArena.size()), int(env->botSpawnPoints.size()));
      !err.empty())
    engine::Log::Errorf("[BombManager] level table '{}' does not fit this arena: {}", levelData->path, err);

  // A failed fit check above is logged but does not stop the layout; a null level does.
  const LevelInformation* level = levelData->GetLevel(currentLevel->GetValue());
  if (!level) return;
  std::set<std::string> missingTemplates;
  for (const auto& entry : level->bombSpawningData) {
    const Bomb* bomb = bombData->Find(entry.bombType);
    if (!bomb) {
      engine::Log::Errorf("[BombManager] the bomb catalogue has no {} bomb; {} pads not laid out",
                          BombTypeName(entry.bombType), entry.quantity);
      continue;
    }
    if (!engine::Templates::Has(bomb->collectableMesh)) {
      // The insert succeeds once per name, so two entries sharing a missing template log one
      // error.
      if (missingTemplates.insert(bomb->collectableMesh).second)
        engine::Log::Errorf("[BombManager] pad template '{}' is not registered; {} pads not laid out",
                            bomb->collectableMesh, BombTypeName(entry.bombType));
      continue;
    }
    for (int i = 0; i < entry.quantity; ++i) {
      engine::Transform* point = env->GetLargeArenaBombSpawnPoint();
      if (!point) {
        engine::Log::Errorf("[BombManager] no free bomb spawn point left for a {} pad", BombTypeName(entry.bombType));
        // Ends later entries too. With two points free and a quantity of 3, two pads stay and the
        // third stops everything.
        return;
      }
      // Placed before it wakes, so its start sees its spot.
      engine::ConstructionScope scope(runtime());
      engine::GameObject* pad = engine::Templates::Instantiate(bomb->collectableMesh, env->BombSpawnParent());
      pad->transform().SetPosition(point->position());
      // Still inside the construction scope, so the pickup has its point before it wakes.
      if (auto* pickup = pad->GetComponentInChildren<BombCollection>(true)) pickup->spawnPosition = point;
      availableBombs.push_back(pad);
    }
  }
}
