#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "combatants/Controller.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"

class AnimatorController;
class NPCBrain;
class NPCMovement;
class ModelSetter;
class BotHandler;
class EnvironmentHandler;
class FieldOfView;

// A bot's combatant: carries out its brain's decisions (walk, chase, run to a bomb, stop),
// sprints on a stamina budget, throws its carried bombs one after another, takes hits, freezes,
// and dies leaving a healing kit behind.
class NpcController : public Controller {
 public:
  static constexpr float kRandomRange = 15.f;

  AnimatorController* myAnimatorController = nullptr;
  NPCBrain* myAiBrain = nullptr;
  NPCMovement* npcMovement = nullptr;
  ModelSetter* myModelSetter = nullptr;
  std::shared_ptr<BaseArchitecture::Variables::DBInt> currentLevel;
  bool isMoving = false;
  float botCurrentStamina = 0;
  float requiredStamina = 0;
  float botMaxStamina = 5;
  engine::Vec3 targetPoint{0};
  engine::Ref<BotHandler> botHandler;
  engine::Ref<EnvironmentHandler> environmentHandler;
  engine::Ref<engine::GameObject> sprintVFX;
  engine::Transform* SprintVfxTransform = nullptr;
  engine::RoutineHandle sprintRoutine, staminaRoutine, chaseRoutine;
  float chaseCountdown = 3;
  bool isChased = false;
  bool isFrozen = false;
  bool refillBool = false;
  std::string deathVfx;  // effect template
  std::shared_ptr<BaseArchitecture::Events::GameEvent> OnGameStart;
  bool isMoveTowardsPlayer = false;
  float chaseEndDuration = 0;

  NpcController();
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // Controller
  void OnHealthCollected(int healAmount) override;
  void OnWeaponEquiped(BombTypes bombType) override;
  void OnExplosiveBombHit(float damage, bool bullet, Controller* bombOwner) override;
  void OnIceBombHit(float damage, float freezeTime, Controller* bombOwner) override;
  void OnDisableWeapon() override;
  void FreezeCharacter() override;
  void UnFreezeCharacter() override;

  // Brain actions.
  void ActionForGetHealingKit();
  void ActionForMoveToCannon();
  void MoveTowardsPlayer();
  void RandomlyMoveAgent(bool isChased);
  void DodgePlayer();
  void DisableMovement(float sec);
  void EnableMovement();
  void DisableMovementInDollFov() { DisableMovement(-1); }
  void DetectFovResult(bool inFov);
  void SetupBrain(int brainIndex);
  float GetRequiredStamina();
  void DoubleFire();
  void OnGameplayStart();
  void OnGetKilled();
  void SpawnHealthAndGetDisabled();
  void OnFootstep(int) {}
  void OnLand(int) {}

  // A statue's cone reports the bot coming in and going out; leaving restarts a bot that stood
  // for it.
  void EnterStatueView(FieldOfView* view);
  void LeaveStatueView(FieldOfView* view);
  bool InStatueView() const;

  // A bomb spawn point holding a pad, at random; empty when none does.
  std::optional<engine::Vec3> GetRandomCannon() const;
  void MoveAgentToCannon(engine::Vec3 position);
  void CanAiSprint();
  void StartSprintRoutine();
  void StopSprintRoutine();
  void StopStaminaRefill();
  // Counters for tests and the balance runner.
  int throwsMade = 0;
  // The current stretch of standing still without a decision during play, and how much of it was
  // outside statue cones (seconds; 0 while the bot moves or right after it decided).
  float standingFor = 0, standingOutsideView = 0;
  // A stretch outside the statues' cones longer than this is logged as a warning.
  static constexpr float kLongStand = 6.f;
  // A walk that has made no headway for this long (two bodies pushing against each other, an
  // agent that cannot move) is given up: the bot decides again.
  static constexpr float kBlockedWalk = 2.f;

 private:
  void MoveToDestination(engine::Vec3 p);
  void WatchStanding();
  void WalkToRandomPoint();
  void SetMovingAnimation(bool moving);
  void ActionOnSprintEnd();
  void StartStaminaRefill();
  void ShakeCamera(float strength);
  engine::Routine SprintRoutine();
  engine::Routine StaminaRefill();
  engine::Routine ChasingThePLayer();
  engine::Routine ChaseCountdown();
  engine::Routine SwitchAnimatorOverride();
  std::vector<engine::Ref<FieldOfView>> statueViews_;
  bool subscribed_ = false;
  bool sprinting_ = false;
  bool playing_ = false;
  bool warnedStanding_ = false;
  int decisionsSeen_ = 0;
  engine::Vec3 lastPosition_{0};
  engine::tween::Tween cameraShake_;
};
