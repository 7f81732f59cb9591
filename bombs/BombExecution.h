#pragma once
#include <memory>
#include <string>

#include "audio/SoundMetaData.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace BaseArchitecture::Variables {
class DBInt;
}
namespace engine {
class SphereCollider;
}
class Controller;
class ShieldDeflector;

// A thrown bomb: decides on contact whether it hits a combatant, explodes on the scenery, arms
// its blast sphere on the ground or is absorbed by a shield.
class BombExecution : public engine::Component {
 public:
  std::string deathEffect;  // explosion effect template
  float normalDamage = 20;  // blast hit
  float bombEffectLife = 2;
  float bombEffectHeightOffset = 0.1f;
  float maxDamage = 30;     // direct hit
  SoundMetaData bombSound;
  engine::SphereCollider* spherecollider = nullptr;  // the blast sphere, off until landing
  std::shared_ptr<BaseArchitecture::Variables::DBInt> currentLevel;
  engine::Ref<Controller> owner;
  bool cannonHit = false;
  // A bomb that leaves the world (below this height, or flying this long) goes without a blast.
  float fallOutHeight = -20;
  float maxLifetime = 20;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;
  virtual void ShowBombEffect();
  virtual void BombImpact(Controller* controller, bool isDirectHit, Controller* bombOwner) {}

  void SetMoreDamage(float percentage);
  void SetMoreImpactRange(float percentage);
  // The thrower's own bodies never deflect its bomb.
  void IgnoreOwnerBodies();
  bool IsOwnerOrOwnersChild(const engine::GameObject& go) const;
  bool exploded() const { return exploded_; }

 protected:
  // Removes the bomb at the end of the frame; nothing it touches afterwards counts.
  void DestroyBomb();
  void IgnoreWithBlastSphere(engine::Collider* other);
  virtual bool LifetimeBounded() const { return true; }
  static ShieldDeflector* ShieldOf(const engine::GameObject& go);
  void ResolvePendingGround();

  bool exploded_ = false;
  bool groundPending_ = false;
  float age_ = 0;
};
