/*
 * Hands out bomb spawn points and tracks which are taken through the isOccupied flags in
 * spawnPointsLargeArena. SetPoints fills the list, GetLargeArenaBombSpawnPoint takes points in
 * list order, and RepositionBomb swaps one for a random free one.
 */
#include "match/EnvironmentHandler.h"

#include <algorithm>

#include "engine/core/Random.h"

void EnvironmentHandler::SetPoints(const std::vector<engine::Transform*>& bombPoints,
                                   const std::vector<engine::Transform*>& botPoints, engine::Transform* parent) {
  spawnPointsLargeArena.clear();
  for (auto* p : bombPoints) spawnPointsLargeArena.push_back({p, false});
  botSpawnPoints = botPoints;
  bombsParent = parent;
}

engine::Transform* EnvironmentHandler::GetLargeArenaBombSpawnPoint() {
  for (auto& s : spawnPointsLargeArena)
    if (!s.isOccupied) {
      s.isOccupied = true;
      return s.point;
    }
  return nullptr;
}

engine::Transform* EnvironmentHandler::RepositionBomb(engine::Transform* position, int count) {
  SpawnPointsData* own = nullptr;
  for (auto& s : spawnPointsLargeArena)
    if (s.point == position) {
      // Freed before the search, so the pickup's own point is a candidate too and may be drawn
      // again.
      s.isOccupied = false;
      own = &s;
      break;
    }

  respawnIndex.clear();
  int n = int(spawnPointsLargeArena.size());
  // With eight points, a count of 3 limits the choice to indices 0 to 2, while 0 or 12 allows all
  // eight.
  if (count <= 0 || count > n) count = n;
  for (int i = 0; i < count; ++i)
    if (!spawnPointsLargeArena[size_t(i)].isOccupied) respawnIndex.push_back(i);

  if (respawnIndex.empty()) {
    // Every candidate is taken (the pad's own point lies past the first `count`): stay put.
    if (own) own->isOccupied = true;
    return position;
  }
  // The draw picks a slot in respawnIndex, whose content is the index of the point.
  int pick = respawnIndex[size_t(engine::Random::RangeInt(0, int(respawnIndex.size())))];
  spawnPointsLargeArena[size_t(pick)].isOccupied = true;
  return spawnPointsLargeArena[size_t(pick)].point;
}

std::vector<engine::Transform*> EnvironmentHandler::BombsTargetLargeArena() const {
  std::vector<engine::Transform*> out;
  for (auto& s : spawnPointsLargeArena)
    if (s.isOccupied) out.push_back(s.point);
  return out;
}

int EnvironmentHandler::OccupiedCount() const {
  return int(std::count_if(spawnPointsLargeArena.begin(), spawnPointsLargeArena.end(),
                           [](const SpawnPointsData& s) { return s.isOccupied; }));
}
