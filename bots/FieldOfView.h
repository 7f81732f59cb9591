#pragma once
#include <vector>

#include "audio/SoundMetaData.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

class ShootingGun;
class GameManager;

// One combatant inside a statue's view volume.
struct TargetInFov {
  engine::Ref<engine::GameObject> targetObject;
  engine::Vec3 startPos{0};
  bool isShot = false;
  bool inCone = false;  // inside the drawn cone (the volume's box only bounds it)
};

// A statue's view: a flat cone on the ground in front of the statue, `viewLength` long and
// `halfAngle` degrees to either side of its forward axis. It shoots any combatant that moves more
// than a threshold inside the cone, and a bot standing still for the statue stands exactly while
// it is inside that same cone. The trigger volume is the box around the cone; the cone test
// decides.
class FieldOfView : public engine::Component {
 public:
  float positionChangeThreshold = 0.6f;
  float nextShotDelay = 2.5f;
  ShootingGun* statueGun = nullptr;
  std::vector<TargetInFov> targetsInFovs;
  float viewLength = 12.f;
  float halfAngle = 26.f;  // degrees
  int shotsFired = 0;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  // One pass over the listed targets (the 0.2 s routine calls it).
  void CheckTargets();
  bool InCone(const engine::Vec3& p) const;
  // Half the width of the cone's far edge: the size of its box and of its drawing.
  float FarHalfWidth() const;

 private:
  engine::Routine CheckRoutine();
  engine::Routine ClearShot(engine::Ref<engine::GameObject> target, float delay);
  // Tells the bots that came into or left the cone since the last frame.
  void TrackCone();
  void ConeEntered(engine::GameObject& target);
  void ConeLeft(engine::GameObject& target);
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

// Tells bots coming into a statue's cone to consider standing still.
class FOVBotDecision : public engine::Component {
 public:
  void OnConeEnter(engine::GameObject& target);
};
