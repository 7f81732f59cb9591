#pragma once
#include <memory>

#include "audio/SoundMetaData.h"
#include "bombs/BombTypes.h"
#include "combatants/Collectable.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"

namespace BaseArchitecture::Variables {
class DBInt;
}
namespace engine {
class SphereCollider;
}

// A bomb pad: a floating bomb that a combatant takes; the pad then moves to another free spawn
// point and shows a new bomb after respawnTime.
class BombCollection : public Collectable {
 public:
  engine::Ref<engine::GameObject> magicParticle;
  engine::SphereCollider* detectBomb = nullptr;
  engine::Ref<engine::GameObject> bombMesh;
  engine::Transform* spawnPosition = nullptr;
  std::shared_ptr<BaseArchitecture::Variables::DBInt> currentLevel;
  BombTypes bombType = BombTypes::Regular;
  float respawnTime = 5;
  bool respawn = true;
  SoundMetaData BombSpawn;
  engine::tween::Sequence floatBombSequence;
  engine::Vec3 initialMeshPosition{0};

  BombCollection() { myCollectableType = CollectableType::Bomb; }
  void Start() override;
  void OnCollected() override;
  void ToggleBombMesh(bool status);
  void SetSpawnPosition(engine::Transform* position) { spawnPosition = position; }
  bool IsFull() const { return full_; }

 private:
  engine::Routine FloatBombMeshWithRandomDelay();
  engine::Routine Refill();
  engine::RoutineHandle float_, refill_;
  bool full_ = true;
  bool started_ = false;
};
