#pragma once
#include <memory>
#include <string>

#include "audio/SoundMetaData.h"
#include "combatants/Controller.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"

namespace BaseArchitecture::Variables {
class DBInt;
}
namespace engine {
class GameObject;
namespace animation {
struct AnimationEvent;
}
}  // namespace engine
class AnimatorController;
class NPCBrain;
class NPCMovement;
class ModelSetter;
class WeaponController;

// The tutorial levels' own bot. In level 1 a target that stands and calls out (one of them walks
// up on cue); in level 2 it walks to bombs, chases the player while armed and throws at whoever
// enters its detection volume. Any explosive hit kills it, and every death drives the script.
class NPCTutorialController : public Controller {
 public:
  engine::Ref<AnimatorController> myAnimatorController;
  engine::Ref<NPCBrain> myAiBrain;
  engine::Ref<NPCMovement> npcMovement;
  engine::Ref<ModelSetter> myModelSetter;
  bool isMoving = false;
  engine::Vec3 targetPoint{0};
  std::shared_ptr<BaseArchitecture::Variables::DBInt> onBoardingLevel;
  engine::Ref<engine::GameObject> playerArrow;
  SoundMetaData deathSound;
  std::string deathVfx;  // template path
  bool isMoveTowardsPlayer = false;
  float chaseEndDuration = 0;

  NPCTutorialController();
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void MoveToThePoint(engine::Vec3 target);
  void MoveTowardsSpecificTarget(engine::Vec3 target) { MoveToThePoint(target); }
  void MoveTowardsPlayer();
  void RandomlyMoveAgent();
  engine::Vec3 GetRandomBomb() const;
  void OnAgentReachAtTarget();
  void NpcPlayer();
  void DisableMovement(float sec);
  void EnableMovement();
  void IdleAnimation();
  void SpawnHealthAndGetDisabled();
  void DisablePlayer();

  void OnHealthCollected(int healAmount) override;
  void OnWeaponEquiped(BombTypes bombType) override;
  void OnExplosiveBombHit(float damage, bool bullet, Controller* bombOwner) override;
  void OnDisableWeapon() override;
  void FreezeCharacter() override;
  void UnFreezeCharacter() override;

  void OnFootstep(const engine::animation::AnimationEvent&) {}
  void OnLand(const engine::animation::AnimationEvent&) {}

  bool Armed() const { return IsWeaponEquiped(); }

 private:
  int Level() const;
  void Moving();
  void ShakeCamera(float strength);
  engine::Routine Chase();
  engine::RoutineHandle chase_;
  engine::tween::Tween cameraShake_;
};

// The tutorial bot's detection volume: whoever enters it is thrown at, once, if the bot is armed
// and its hit check passes.
class OnBoardingDetectPlayers : public engine::Component {
 public:
  static constexpr int kLayer = 30;
  engine::Ref<engine::GameObject> bot;
  engine::Ref<NPCTutorialController> npcTutorialController;
  WeaponController* weaponController = nullptr;
  engine::Ref<AnimatorController> botAnimator;
  engine::Transform* aimCursor = nullptr;  // where the weapon aims
  int throwsMade = 0;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void Fire(engine::GameObject& other);
  void FireAtEnemy(engine::GameObject& other);

 private:
  bool Armed() const;
};
