#pragma once

namespace engine {
class Transform;
}

// One bomb spawn point of the arena and whether a pickup lies on it.
struct SpawnPointsData {
  engine::Transform* point = nullptr;
  bool isOccupied = false;
};
