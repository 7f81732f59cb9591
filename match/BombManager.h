#pragma once
#include <memory>
#include <vector>

#include "architecture/db/DBInt.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class GameObject;
}

class BombData;
class LevelData;
class EnvironmentHandler;

// Lays out the current level's bomb pads on the arena's free spawn points.
class BombManager : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> availableBombs;  // spawning order; only grows
  std::shared_ptr<BombData> bombData;
  engine::Ref<EnvironmentHandler> environmentHandler;
  std::shared_ptr<LevelData> levelData;
  std::shared_ptr<BaseArchitecture::Variables::DBInt> currentLevel;

  void SetupBombs();
};
