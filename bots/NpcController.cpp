/*
 * Turns a bot brain's choices into walking, chasing, sprinting and throwing, and answers hits with
 * a stagger, a freeze or death. Each frame Update looks for a walk that has arrived or made no
 * headway and asks the brain for a new decision, which comes back through the action methods here.
 * Timed work runs in coroutines and named delayed calls, and the isFrozen, isKilled and
 * isMoveTowardsPlayer flags hold it back or end it. Sprint start and end must stay paired, since
 * they switch the agent, animator, weapon and effect together.
 */
#include "bots/NpcController.h"

#include "audio/SoundManager.h"
#include "bombs/WeaponController.h"
#include "bots/BotHandler.h"
#include "bots/FieldOfView.h"
#include "bots/NPCBrain.h"
#include "bots/NPCMovement.h"
#include "combatants/AnimatorController.h"
#include "combatants/HealthManager.h"
#include "combatants/IceCubeVfx.h"
#include "combatants/InteractionHandler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "match/EnvironmentHandler.h"
#include "match/GameManager.h"
#include "match/MatchStats.h"
#include "progression/ModelSetter.h"

using namespace engine;
using BaseArchitecture::Events::GameEventHandler;

NpcController::NpcController() {
  // Invoke and CancelInvoke refer to these by string, so renaming one here means changing the
  // calls that use it as well.
  RegisterInvokable("EnableMovement", [this] { EnableMovement(); });
  RegisterInvokable("DoubleFire", [this] { DoubleFire(); });
  RegisterInvokable("SpawnHealthAndGetDisabled", [this] { SpawnHealthAndGetDisabled(); });
}

void NpcController::Awake() {
  if (OnGameStart && !subscribed_) {
    OnGameStart->Handler.Subscribe(GameEventHandler::Bind(this, &NpcController::OnGameplayStart));
    subscribed_ = true;
  }
}

void NpcController::Start() {
  if (auto* gm = GameManager::Instance.get()) {
    botHandler = gm->botHandler;
    environmentHandler = gm->environmentHandler;
  }
  botCurrentStamina = botMaxStamina;
  refillBool = true;
  StartCoroutine(SwitchAnimatorOverride());
}

Routine NpcController::SwitchAnimatorOverride() {
  co_await WaitForSeconds{0.1f};
  if (myAnimatorController && myModelSetter) myAnimatorController->SetAnimOverride(myModelSetter->characterIndex);
}

void NpcController::OnDisable() {
  // Cleared before the sprint is stopped: ending a sprint starts a stamina refill, and this flag
  // makes that refill refuse to start on a bot being disabled.
  refillBool = false;
  StopSprintRoutine();
  StopStaminaRefill();
  if (OnGameStart && subscribed_) {
    OnGameStart->Handler.Unsubscribe(GameEventHandler::Bind(this, &NpcController::OnGameplayStart));
    subscribed_ = false;
  }
}

void NpcController::OnDestroy() {
  // Finishing the shake runs its completion callback, which puts the camera back at rest even
  // though this bot is going away.
  cameraShake_.Kill(true);
  // The match end removes this controller while the body and its pickup trigger stay.
  if (MyInteractionHandler && MyInteractionHandler->controller == this) MyInteractionHandler->controller = nullptr;
  if (OnGameStart && subscribed_) {
    OnGameStart->Handler.Unsubscribe(GameEventHandler::Bind(this, &NpcController::OnGameplayStart));
    subscribed_ = false;
  }
}

// Sets playing_, without which WatchStanding counts nothing, then asks for the first decision
// unless the bot is already dead.
void NpcController::OnGameplayStart() {
  playing_ = true;
  if (myAiBrain && !isKilled) myAiBrain->IdleState();
}

// How long the bot has stood without deciding: what a stuck bot looks like from outside. The
// figure goes to the match report; a long stand outside any statue's cone is logged.
void NpcController::WatchStanding() {
  const Vec3 here = transform().position();
  Vec3 step = here - lastPosition_;
  step.y = 0;
  // Stored before the early returns, so the first measured step after a pause in watching covers
  // one frame and not the whole gap.
  lastPosition_ = here;
  auto* gm = GameManager::Instance.get();
  if (!playing_ || isKilled || !myAiBrain || !gm || gm->HasGameEnded()) {
    standingFor = standingOutsideView = 0;
    return;
  }
  const float dt = Time::deltaTime();
  if (dt <= 0) return;  // the game is held: nobody stands meanwhile
  constexpr float kStillSpeed = 0.3f;  // metres per second; a walk is ten times that
  // The limit scales with the frame: at 0.02 s a step of up to 0.006 counts as standing. A new
  // decision also ends the stretch, even if the bot has not moved yet.
  if (glm::length(step) > kStillSpeed * dt || myAiBrain->decisions != decisionsSeen_) {
    decisionsSeen_ = myAiBrain->decisions;
    standingFor = standingOutsideView = 0;
    warnedStanding_ = false;
    return;
  }
  standingFor += dt;
  if (!InStatueView()) standingOutsideView += dt;
  MatchStats::RecordBotStand(standingFor, standingOutsideView);
  // Catches a bot that believes it is walking but stays put, which the arrival check in Update
  // would never release. Frozen bots are left out because standing is expected of them.
  if (isMoving && !isFrozen && standingFor >= kBlockedWalk) {
    Log::Info("[Bot] " + name() + " made no headway on its walk: deciding again");
    myAiBrain->IdleState();
    return;
  }
  // Logged once per stretch; warnedStanding_ is cleared when the bot moves or decides again.
  if (standingOutsideView >= kLongStand && !warnedStanding_) {
    warnedStanding_ = true;
    Log::Warningf("[Bot] {} has stood {:.1f} s without a decision ({:.1f} s outside statue cones): state {}, {}{}",
                  name(), standingFor, standingOutsideView, int(myAiBrain->state()), isFrozen ? "frozen, " : "",
                  isMoving ? "walking" : "stopped");
  }
}

void NpcController::Update() {
  WatchStanding();
  if (!isMoving || !npcMovement || !myAiBrain) return;
  if (myAiBrain->state() == AiStates::Killed) return;
  if (!npcMovement->IsDestinationReached()) return;
  // Cleared before the brain is asked, because the action it picks may set isMoving again;
  // clearing it afterwards would make Update ignore the new walk.
  isMoving = false;
  myAiBrain->IdleState();
}

// --- moving ---------------------------------------------------------------------------------------

void NpcController::SetMovingAnimation(bool moving) {
  if (myAnimatorController) myAnimatorController->SetAnimationMovement(moving ? 5.f : 0.f);
}

void NpcController::MoveToDestination(Vec3 p) {
  if (npcMovement) npcMovement->MoveToDestination(p);
}

// When the search finds no free point it answers the bot's own position, so the walk counts as
// arrived soon and leads to another decision.
void NpcController::WalkToRandomPoint() {
  Vec3 here = transform().position();
  targetPoint = npcMovement ? npcMovement->GetRandomPointOnWalkableMesh(here, kRandomRange) : here;
  MoveToDestination(targetPoint);
}

void NpcController::ActionForGetHealingKit() {
  isMoving = true;
  SetMovingAnimation(true);
  std::vector<GameObject*> kits;
  if (auto* gm = GameManager::Instance.get())
    for (auto& k : gm->healingKits)
      if (auto* go = k.get(); go && go->activeInHierarchy()) kits.push_back(go);
  if (kits.empty()) {  // the kit went between the decision and now
    WalkToRandomPoint();
    return;
  }
  targetPoint = kits[size_t(Random::RangeInt(0, int(kits.size())))]->transform().position();
  MoveToDestination(targetPoint);
}

void NpcController::MoveTowardsPlayer() {
  isMoving = true;
  SetMovingAnimation(true);
  auto* gm = GameManager::Instance.get();
  if (!gm || !gm->playerTransform) {  // nobody to chase
    WalkToRandomPoint();
    return;
  }
  isMoveTowardsPlayer = true;
  targetPoint = gm->playerTransform->position();
  // With no brain the chase time is 0, so the chase loop is skipped and the bot goes straight on
  // to a random walk.
  chaseEndDuration = myAiBrain ? myAiBrain->myBrainValues.chaseTime : 0.f;
  StartCoroutine(ChasingThePLayer());
}

// Aims at the player's current position again every 0.2 s until the time is up, about 15 times in
// a 3 s chase. DisableMovement ends it early by clearing isMoveTowardsPlayer, and the check after
// the loop then keeps a stopped bot from being sent on a random walk.
Routine NpcController::ChasingThePLayer() {
  float deadline = Time::time() + chaseEndDuration;
  while (Time::time() < deadline && isMoveTowardsPlayer) {
    auto* gm = GameManager::Instance.get();
    if (gm && gm->playerTransform) MoveToDestination(gm->playerTransform->position());
    co_await WaitForSeconds{0.2f};
  }
  if (isMoveTowardsPlayer) {
    if (myAiBrain) myAiBrain->SetState(AiStates::RandomMove);
    WalkToRandomPoint();
  }
  isMoveTowardsPlayer = false;
}

void NpcController::RandomlyMoveAgent(bool chased) {
  isMoving = true;
  SetMovingAnimation(true);
  if (chased) {
    if (auto p = GetRandomCannon()) MoveAgentToCannon(*p);
    else WalkToRandomPoint();
  } else {
    WalkToRandomPoint();
  }
  // Has to follow the walk: MoveAgentToCannon resumes the agent at its default speed, which would
  // wipe out a sprint begun earlier.
  CanAiSprint();
}

void NpcController::ActionForMoveToCannon() {
  isMoving = true;
  SetMovingAnimation(true);
  // With every pad taken for the moment, the bot strolls until its next decision.
  if (auto p = GetRandomCannon()) MoveAgentToCannon(*p);
  else WalkToRandomPoint();
}

// Uses the handler cached in Start, or the game manager's when that is gone. An empty result means
// the caller has to find somewhere else to go.
std::optional<Vec3> NpcController::GetRandomCannon() const {
  auto* env = environmentHandler.get();
  if (!env) {
    if (auto* gm = GameManager::Instance.get()) env = gm->environmentHandler.get();
  }
  if (!env) return std::nullopt;
  auto points = env->BombsTargetLargeArena();
  if (points.empty()) return std::nullopt;
  return points[size_t(Random::RangeInt(0, int(points.size())))]->position();
}

void NpcController::MoveAgentToCannon(Vec3 position) {
  targetPoint = position;
  // A bot standing for a statue remembers the target but is not released, since ResumeAgent would
  // set it walking inside the cone.
  if (myAiBrain && myAiBrain->state() == AiStates::FovDetect) return;
  if (npcMovement) {
    npcMovement->ResumeAgent();
    npcMovement->MoveToDestination(position);
  }
}

void NpcController::DodgePlayer() {
  // The view countdown can end at any time, and starting a dodge here would resume an agent that
  // the ice is holding.
  if (isFrozen) return;
  Log::Debug("DodgePlayer");
  RandomlyMoveAgent(true);
}

// --- stopping -------------------------------------------------------------------------------------

void NpcController::DisableMovement(float sec) {
  SetMovingAnimation(false);
  isMoving = false;
  isMoveTowardsPlayer = false;
  // Must come before StopAgent: ending a sprint restores the default speed, which would otherwise
  // overwrite the zero.
  StopSprintRoutine();
  if (npcMovement) npcMovement->StopAgent();
  // With 0 or a negative time nothing is scheduled, and the bot stays put until another call
  // resumes it; death passes 0 and a statue's view passes -1.
  if (sec > 0) Invoke("EnableMovement", sec);
}

void NpcController::EnableMovement() {
  // A delayed call from an earlier hit can arrive after the bot froze or died. A bot hit and then
  // frozen 0.3 s later gets this call at 0.5 s and stays in the ice.
  if (isKilled || isFrozen) return;
  // Lets Update check for arrival again, so a bot released with its old destination already
  // reached decides anew.
  isMoving = true;
  if (myAnimatorController) myAnimatorController->SetAnimatorTrigger("Revive");
  SetMovingAnimation(true);
  if (npcMovement) npcMovement->ResumeAgent();
}

void NpcController::DetectFovResult(bool inFov) {
  if (inFov && myAiBrain) myAiBrain->AnyStateToFovDetect();
}

void NpcController::SetupBrain(int brainIndex) {
  if (myAiBrain) myAiBrain->SetBrain(brainIndex);
}

// --- sprint and stamina ---------------------------------------------------------------------------

void NpcController::CanAiSprint() {
  // A failed roll also ends a sprint still running from the previous walk, so each walk gets its
  // own chance.
  if (!myAiBrain || !myAiBrain->CheckSprintProbability()) {
    StopSprintRoutine();
    return;
  }
  if (gameObject().activeInHierarchy()) StartSprintRoutine();
}

void NpcController::StartSprintRoutine() {
  StopSprintRoutine();
  sprinting_ = true;
  sprintRoutine = StartCoroutine(SprintRoutine());
}

// The drawn amount is both the stamina spent and the sprint's length in seconds: from a full 5, a
// draw of 2 gives a 2 s sprint and leaves 3.
float NpcController::GetRequiredStamina() {
  float d = Random::RangeFloat(0.f, botCurrentStamina);
  botCurrentStamina = botMaxStamina - d;
  requiredStamina = d;
  return d;
}

Routine NpcController::SprintRoutine() {
  // The refill stops first so that stamina does not climb while it is being spent;
  // ActionOnSprintEnd starts it again.
  StopStaminaRefill();
  if (npcMovement) npcMovement->ActionOnSprintUpdate(true);
  if (myAnimatorController) myAnimatorController->ActionOnSprintUpdate(true);
  if (myWeaponController) myWeaponController->SetFiringSpeed(true);
  if (auto* fx = sprintVFX.get()) {
    if (SprintVfxTransform) fx->transform().SetPosition(SprintVfxTransform->position());
    fx->SetActive(true);
  }
  float d = GetRequiredStamina();
  co_await WaitForSeconds{d};
  sprintRoutine = {};
  ActionOnSprintEnd();
}

void NpcController::StopSprintRoutine() {
  // Hits, freezes and stops call this whether or not a sprint is on. Without the check each call
  // would give a halted agent its default speed back.
  if (!sprinting_) return;
  if (sprintRoutine) StopCoroutine(sprintRoutine);
  sprintRoutine = {};
  ActionOnSprintEnd();
}

// Undoes what SprintRoutine switched on, whether the sprint ran its full time or was cut short.
void NpcController::ActionOnSprintEnd() {
  sprinting_ = false;
  if (npcMovement) npcMovement->SetNavAgentDefaultSpeed();
  if (myAnimatorController) myAnimatorController->ActionOnSprintUpdate(false);
  if (myWeaponController) myWeaponController->SetFiringSpeed(false);
  if (auto* fx = sprintVFX.get()) fx->SetActive(false);
  StartStaminaRefill();
  sprintRoutine = {};
}

void NpcController::StartStaminaRefill() {
  // Keeps to one refill at a time; two together would restore stamina at double rate.
  if (staminaRoutine || !refillBool || !gameObject().activeInHierarchy()) return;
  staminaRoutine = StartCoroutine(StaminaRefill());
}

// Adds one point a second and caps the last step: 3.4 becomes 4.4, then 5 rather than 5.4.
Routine NpcController::StaminaRefill() {
  while (botCurrentStamina < botMaxStamina) {
    co_await WaitForSeconds{1.f};
    botCurrentStamina += 1.f;
    if (botCurrentStamina >= botMaxStamina) botCurrentStamina = botMaxStamina;
  }
  staminaRoutine = {};
}

void NpcController::StopStaminaRefill() {
  if (staminaRoutine) StopCoroutine(staminaRoutine);
  staminaRoutine = {};
}

// --- the player's view volume and statues ----------------------------------------------------------

void NpcController::OnTriggerStay(Collider& other) {
  // This is called repeatedly while the volumes overlap, and the running countdown keeps later
  // calls from starting another.
  if (chaseRoutine || !other.isTrigger() || !other.CompareTag("PlayerFOV")) return;
  chaseRoutine = StartCoroutine(ChaseCountdown());
}

Routine NpcController::ChaseCountdown() {
  isChased = true;
  co_await WaitForSecondsUnpaused{chaseCountdown};
  // Dropping the handle lets the next OnTriggerStay begin a new countdown if the bot is still in
  // view, including after one that ended while it was frozen.
  chaseRoutine = {};
  if (isChased && !isFrozen) {
    isChased = false;
    if (myAiBrain) myAiBrain->AnyStateToDodge();
  }
}

void NpcController::OnTriggerExit(Collider& other) {
  if (!other.isTrigger()) return;
  // Getting out before the countdown ends cancels the dodge: leaving after 2 s of 3 means the next
  // entry counts from zero.
  if (chaseRoutine) {
    isChased = false;
    StopCoroutine(chaseRoutine);
    chaseRoutine = {};
  }
}

void NpcController::EnterStatueView(FieldOfView* view) {
  // A view is listed once however often it reports, so one LeaveStatueView is enough to remove it.
  for (auto& v : statueViews_)
    if (v.get() == view) return;
  statueViews_.push_back(view);
}

void NpcController::LeaveStatueView(FieldOfView* view) {
  // Also drops references to statues that no longer exist, which InStatueView skips as well.
  std::erase_if(statueViews_, [view](const Ref<FieldOfView>& v) { return !v || v.get() == view; });
  EnableMovement();
}

bool NpcController::InStatueView() const {
  for (auto& v : statueViews_)
    if (v) return true;
  return false;
}

// --- throwing -------------------------------------------------------------------------------------

void NpcController::OnWeaponEquiped(BombTypes bombType) {
  if (myAnimatorController) myAnimatorController->SetAnimationForHoldingBomb(true);
  if (!isFrozen && myWeaponController) myWeaponController->EnableFire(bombType);
}

// Throws one bomb and schedules itself until the count reaches bombsToEquip: with 3, throws come
// at 0, 0.25 and 0.5 s, then the weapon is disabled.
void NpcController::DoubleFire() {
  // A burst ends with its thrower: dead or disarmed (a hit, a freeze), nothing is left to throw.
  if (isKilled || !IsWeaponEquiped()) {
    CancelInvoke("DoubleFire");
    casheBombsEquip = 0;
    return;
  }
  if (myAnimatorController) myAnimatorController->TriggerAnimationForThrowingBomb();
  if (myWeaponController && myWeaponController->Fire()) ++throwsMade;
  // Counts attempts, not successes, so a burst still ends when Fire returns false; throwsMade
  // counts only throws that worked.
  ++casheBombsEquip;
  if (casheBombsEquip < bombsToEquip) {
    Invoke("DoubleFire", 0.25f);
  } else {
    CancelInvoke("DoubleFire");
    OnDisableWeapon();
  }
}

void NpcController::OnDisableWeapon() {
  if (myWeaponController) myWeaponController->DisableFire();
  casheBombsEquip = 0;
  // The rest of a burst belongs to the bombs just taken away, never to the next pickup.
  CancelInvoke("DoubleFire");
}

void NpcController::OnHealthCollected(int healAmount) {
  if (myHealthManager) myHealthManager->HealPlayer(healAmount);
}

// --- hits -----------------------------------------------------------------------------------------

void NpcController::ShakeCamera(float strength) {
  GameObject* cam = runtime().FindWithTag("MainCamera");
  if (!cam) return;
  Transform& t = cam->transform();
  cameraShake_.Kill(true);  // back to rest before measuring the next shake from there
  Vec3 rest = t.localPosition();
  // The match camera sits under its rig at the origin; a free camera keeps its own spot.
  cameraShake_ = tween::DOShakePosition(t, 1.f, strength, 10, 90, false, true);
  // Held weakly because the camera may be gone by the time the one-second shake completes.
  Ref<GameObject> camRef(cam);
  cameraShake_.OnComplete([camRef, rest] {
    if (auto* c = camRef.get()) c->transform().SetLocalPosition(rest);
  });
}

void NpcController::OnExplosiveBombHit(float damage, bool bullet, Controller* bombOwner) {
  // Early levels go easy on the human's own throws.
  if (currentLevel && currentLevel->Value <= 4 && bombOwner && bombOwner->CompareTag("Player") && !bullet) damage = 50;
  StopSprintRoutine();
  if (IsWeaponEquiped()) {
    OnDisableWeapon();
    if (myAnimatorController) myAnimatorController->SetAnimationForHoldingBomb(false);
  }
  if (myHealthManager) myHealthManager->ApplyDamage(damage, nullptr);
  // Without a health manager this reads 0, so the first hit is taken as fatal.
  float health = myHealthManager ? myHealthManager->PlayerHealth : 0.f;
  if (bombOwner && bombOwner->CompareTag("Player")) ShakeCamera(health <= 0 ? 0.25f : 0.1f);
  // A dead bot hit again takes this path too, which keeps the rank, the roster count and the
  // healing kit from being handled twice. A living bot with 80 health that takes 50 keeps 30 and
  // staggers for half a second.
  if (health > 0 || isKilled) {
    // A frozen bot takes the damage but skips the stagger, as the ice already holds it.
    if (isFrozen) {
      Log::Debug("EnemyFrozen");
      return;
    }
    DisableMovement(0.5f);
    if (myAnimatorController) myAnimatorController->SetAnimatorTrigger("Hit");
    return;
  }
  OnGetKilled();
  DisableMovement(0);
  // The body stays for two seconds before it leaves its kit and is switched off; a death by ice
  // waits one.
  Invoke("SpawnHealthAndGetDisabled", 2.f);
  if (bombOwner) bombOwner->ApplyHealthAbility();
}

void NpcController::OnIceBombHit(float damage, float freezeTime, Controller* bombOwner) {
  if (myHealthManager) myHealthManager->ApplyDamage(damage, nullptr);
  if (IsWeaponEquiped()) {
    OnDisableWeapon();
    if (myAnimatorController) myAnimatorController->SetAnimationForHoldingBomb(false);
  }
  float health = myHealthManager ? myHealthManager->PlayerHealth : 0.f;
  // Survivors go to the base class, which receives the freeze time; a fatal hit skips the freeze
  // and goes straight to death.
  if (health > 0 || isKilled) {
    Controller::OnIceBombHit(damage, freezeTime, bombOwner);
    return;
  }
  if (bombOwner) bombOwner->ApplyHealthAbility();
  OnGetKilled();
  DisableMovement(0);
  Invoke("SpawnHealthAndGetDisabled", 1.f);
}

void NpcController::FreezeCharacter() {
  StopSprintRoutine();
  if (npcMovement) npcMovement->SetNavAgentDefaultSpeed();
  if (myAnimatorController) {
    myAnimatorController->ActionOnSprintUpdate(false);
    myAnimatorController->SetAnimatorSpeed(0);
  }
  if (iceCubeVfx) iceCubeVfx->SetPosAndScale(true);
  // Comes after the default speed is restored, since the other order would hand a halted agent its
  // speed back.
  if (npcMovement) npcMovement->StopAgent();
  isFrozen = true;
  isFreeze = true;
}

void NpcController::UnFreezeCharacter() {
  if (!gameObject().activeInHierarchy()) return;
  // Cleared before DecideAgain, because DodgePlayer and EnableMovement refuse to act while it is
  // set. The agent is likewise resumed first, so a decision to stand can stop it again.
  isFrozen = false;
  isFreeze = false;
  if (myAnimatorController) myAnimatorController->SetAnimatorSpeed(1);
  if (iceCubeVfx) iceCubeVfx->SetPosAndScale(false);
  if (npcMovement) npcMovement->ResumeAgent();
  // Whatever held the bot may have let go while it was frozen (a throw's pause, a statue's cone
  // it no longer stands in), and a frozen bot could not restart: it decides afresh.
  if (!isKilled && myAiBrain) myAiBrain->DecideAgain(InStatueView());
}

// --- death ----------------------------------------------------------------------------------------

void NpcController::OnGetKilled() {
  isMoving = false;
  isKilled = true;
  // Update returns on this state, so arriving somewhere no longer leads to a decision.
  if (myAiBrain) myAiBrain->SetState(AiStates::Killed);
  // A bot killed in the ice may still have a thaw pending, which would resume its agent after
  // death.
  CancelInvoke("UnFreezeCharacter");
  if (!deathVfx.empty() && Templates::Has(deathVfx))
    Templates::Instantiate(deathVfx, Placement{transform().position(), Quat{1, 0, 0, 0}});
  if (auto* gm = GameManager::Instance.get()) gm->SetPlayerRank(this);
  if (myAnimatorController) myAnimatorController->SetAnimatorTrigger("Die");
  if (soundData && SoundManager::Instance) SoundManager::Instance->PlaySound(*soundData, transform().position());
  OnDisableWeapon();
  BotHandler* roster = botHandler.get();
  if (!roster)
    if (auto* gm = GameManager::Instance.get()) roster = gm->botHandler.get();
  if (roster) roster->OnBotKilled();
}

void NpcController::SpawnHealthAndGetDisabled() {
  if (myHealthManager) myHealthManager->SetupHealingKit();
  gameObject().SetActive(false);
}
