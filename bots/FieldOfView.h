#pragma once
#include <vector>

#include "audio/SoundMetaData.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

class ShootingGun;
class GameManager;

// One combatant inside a statue's view.
struct TargetInFov {
  engine::Ref<engine::GameObject> targetObject;
  engine::Vec3 startPos{0};
  bool isShot = false;
};

// A statue's view: shoots any combatant that moves more than a threshold while inside it.
class FieldOfView : public engine::Component {
 public:
  float positionChangeThreshold = 0.6f;
  float nextShotDelay = 2.5f;
  ShootingGun* statueGun = nullptr;
  std::vector<TargetInFov> targetsInFovs;
  // The volume is a box around the drawn cone; a target outside the cone's half angle (degrees,
  // about the object's forward) is not shot. 180 sees the whole volume.
  float halfAngle = 180.f;
  int shotsFired = 0;

  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  // One pass over the listed targets (the 0.2 s routine calls it).
  void CheckTargets();
  bool InCone(const engine::Vec3& p) const;

 private:
  engine::Routine CheckRoutine();
  engine::Routine ClearShot(engine::Ref<engine::GameObject> target, float delay);
  engine::RoutineHandle check_;
};

// A statue's body: turns on the spot once its guard starts.
class EnemyHandler : public engine::Component {
 public:
  engine::Ref<engine::GameObject> FOV;
  SoundMetaData EnemyHanlderSound;
  engine::Ref<GameManager> manager;
  int enemySpeed = 14;  // degrees per second
  bool isRotating = false;

  void Start() override;
  void Update() override;
  void StartLineGuard();
};

// Tells bots entering a statue's view to consider standing still.
class FOVBotDecision : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};
