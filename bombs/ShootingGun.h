#pragma once
#include <string>

#include "audio/SoundMetaData.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace engine {
class Rigidbody;
}

// A watching statue's gun: fires a homing bullet at a combatant caught moving.
class ShootingGun : public engine::Component {
 public:
  engine::Transform* cannon = nullptr;
  SoundMetaData bulletSound;
  engine::Transform* bulletSpawnPoint = nullptr;
  std::string bulletTemplate = "Combat/Bullet";

  void ShootBullet(engine::Transform* target);
  // The bullet made by DispatchBullet, for whoever watches the statue (tests, the demo).
  engine::GameObject* lastBullet() const { return lastBullet_.get(); }

 private:
  engine::Routine DispatchAfter(engine::Ref<engine::GameObject> target);
  void DispatchBullet(engine::Transform* target);
  engine::Ref<engine::GameObject> lastBullet_;
};

// A homing bullet: flies toward a point 1 unit above its target and ends on the first contact.
class Bullet : public engine::Component {
 public:
  SoundMetaData bulletSound;
  SoundMetaData explosionSfx;
  std::string hitParticle = "Combat/BulletHit";
  engine::Ref<engine::GameObject> trailFire;
  engine::Transform* target = nullptr;
  float moveSpeed = 9;
  engine::Rigidbody* rb = nullptr;
  float bulletDamage = 15;
  bool onHit = false;
  engine::Vec3 desiredVelocity{0};
  bool isShield = false;
  float maxLifetime = 12;  // a bullet whose target vanished does not fly for ever

  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void SetTarget(engine::Transform* t);

 private:
  engine::Ref<engine::GameObject> targetObject_;
  float age_ = 0;
};
