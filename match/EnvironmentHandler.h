#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "match/SpawnPointsData.h"

namespace engine {
class Transform;
}

// The arena's bomb spawn points and which of them hold a pickup, so a collected bomb can move to
// a free point and bots know where bombs lie; plus the bots' spawn points.
class EnvironmentHandler : public engine::Component {
 public:
  std::vector<SpawnPointsData> spawnPointsLargeArena;  // fixed order, all free at start
  engine::Transform* bombsParent = nullptr;
  std::vector<int> respawnIndex;  // scratch list of free indices, reused by every query
  std::vector<engine::Transform*> botSpawnPoints;

  // Fills the point lists from the arena's transforms (all points free).
  void SetPoints(const std::vector<engine::Transform*>& bombPoints, const std::vector<engine::Transform*>& botPoints,
                 engine::Transform* parent);

  // Takes the first free point; null when every point is taken.
  engine::Transform* GetLargeArenaBombSpawnPoint();
  // Frees `position` and takes a random free point among the first `count` points (all of them
  // when `count` is 0). With no free point among them the pickup keeps `position` (taken again).
  engine::Transform* RepositionBomb(engine::Transform* position, int count);
  std::vector<engine::Transform*> BombsTargetLargeArena() const;
  engine::Transform* BombSpawnParent() const { return bombsParent; }
  const std::vector<engine::Transform*>& BotSpawnPoint() const { return botSpawnPoints; }

  int OccupiedCount() const;
};
