#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "architecture/db/DBInt.h"
#include "bombs/BombTypes.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

class ProjectileArc;
class BombData;

// Radius of the thrown bombs' bodies.
inline constexpr float kThrownBombRadius = 0.25f;

// A combatant's throwing weapon: armed with a bomb kind by a pickup, it solves the arc toward the
// aim point every frame (through its aiming component) and throws copies of the kind's bomb.
class WeaponController : public engine::Component {
 public:
  engine::Transform* cannonBase = nullptr;
  engine::Transform* turret = nullptr;  // its up axis is the launch direction
  engine::Transform* firePoint = nullptr;
  engine::Transform* smokePuffPoint = nullptr;
  engine::Transform* anim = nullptr;  // the throwing hand, punched on every throw
  ProjectileArc* projectileArc = nullptr;
  // Combatants author this below the 0.25 s between the throws of a multi-bomb burst.
  float cooldown = 1;
  float currentSpeed = 0;
  // The view cone's object (shown only while armed); its scale is the throwing range.
  engine::Ref<engine::GameObject> fieldOfView;
  // Recolours the view cone (the perception code binds it).
  std::function<void(engine::Color)> applyFieldOfViewColor;
  float currentAngle = 0;
  float currentTimeOfFlight = 0;
  // The sprint scales speedMultiplier and the character's range stat lands in AdjustSpeed; the
  // launch reads neither: any speed beyond the solution's carries the bomb past the aim point. The
  // range stat reaches the throw through the widened view instead.
  float speedMultiplier = 1.2f;
  float AdjustSpeed = 0;
  float referenceDistance = 3;  // closer than this the bomb is launched by an impulse
  float _distance = 0;
  bool fireActive = false;
  engine::Ref<engine::GameObject> playerProjectile;
  engine::Ref<engine::GameObject> cannonInterface;
  float moreDamagePercentage = 0;
  float moreImpactRange = 0;
  std::vector<std::function<void(bool)>> FireEvents;  // raised after each throw and on disarming
  float gravityModifier = 0;
  std::vector<engine::Ref<engine::GameObject>> bombInHand;  // index = kind - 1
  BombTypes firingType = BombTypes::Regular;
  std::shared_ptr<BombData> bombData;
  engine::Ref<engine::GameObject> bomb;
  int bombTypeIndex = -1;
  // The thrown bomb's body radius: it touches the ground with its centre this high above the aim
  // point, so that is where the solution brings the centre down.
  float bombRadius = kThrownBombRadius;

  float lastShotTime() const { return lastShotTime_; }
  float lastShotTimeOfFlight() const { return lastShotTimeOfFlight_; }

  void Start() override;

  void EnableFire(BombTypes toPick);
  void DisableFire();
  // Throws one bomb unless inside the cooldown; returns the thrown bomb or null.
  engine::GameObject* Fire();
  void SetTargetWithAngle(engine::Vec3 point, float angle);
  void SetTargetWithSpeed(engine::Vec3 point, float speed, bool useLowAngle);
  void SetFiringSpeed(bool isSprinting);
  void SetDamagePercentage(float percentage) { moreDamagePercentage = percentage; }
  void SetImpactRangePercentage(float percentage);
  void SetFieldOfViewColor(engine::Color normal);
  void BombToFire(BombTypes toFire) { firingType = toFire; }
  BombTypes playerFireType() const { return firingType; }
  void ShowBombInHand(BombTypes kind);
  void HideBombInHand();
  // Planar direction and distance from the fire point to `point`.
  engine::Vec3 PlanarDirection(engine::Vec3 point, float& distance) const;

 private:
  void SetTurret(engine::Vec3 planarDirection, float turretAngle);
  void RaiseFireEvents(bool v);
  engine::Vec3 FirePosition() const;
  float lastShotTime_ = 0;
  float lastShotTimeOfFlight_ = 0;
  engine::tween::Tween throwPunch_;
};

// The bots' weapon: the same behaviour.
class BotWeaponController : public WeaponController {};
