#pragma once
#include <vector>

#include "bombs/BombExecution.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"

namespace engine {
class NavMeshAgent;
class ParticleSystem;
}  // namespace engine

// The stinger: settles, hovers, chases the first combatant that comes near and, when its timer
// ends, damages everyone still inside its detection sphere.
class StingerExplosiveBomb : public BombExecution {
 public:
  engine::Transform* playerToFollow = nullptr;
  float chasingTime = 4;
  engine::Transform* bombMesh = nullptr;
  std::vector<engine::Ref<engine::GameObject>> targetsInRange;
  engine::Ref<engine::GameObject> chaseEffect;
  engine::Ref<engine::GameObject> directionalSmokeVfx, bottomSmokeVfx;
  engine::Ref<engine::GameObject> detectionsRaduisVfx;
  engine::ParticleSystem* idleSmokeVfx = nullptr;
  engine::NavMeshAgent* agent = nullptr;
  float agentBaseOffset = 0.4f;
  float agentAngularSpeed = 360;
  float agentSpeed = 6;
  float agentStoppingDistance = 0.3f;
  float agentRadius = 0.3f;
  float acceleration = 12;
  int avoidancePriority = 50;
  bool autoBreaking = true;
  SoundMetaData BombChasingSound;
  engine::tween::Tween tweenCache;
  bool enableTween = false;
  bool isGrounded = false;
  int loopCounter = 0;

  void Update() override;
  void OnDestroy() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void BombImpact(Controller* controller, bool isDirectHit, Controller* bombOwner) override;
  void SetAgentProperties(engine::Transform* player);

 protected:
  bool LifetimeBounded() const override { return !isGrounded; }

 private:
  engine::Routine DestroyBombAfter(float sec);
  void HoverStep();
  // Follows the agent's own transform writes: the body must not fight them.
  void StopBody();
  engine::Ref<engine::GameObject> followed_;  // playerToFollow's object, checked before use
};
