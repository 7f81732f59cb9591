/*
 * Drives a tutorial bot through a loop of walking, arriving and choosing: a move sets isMoving,
 * Update notices the arrival, and OnAgentReachAtTarget picks what comes next. In level 2 that is a
 * chase, a bomb or a random point; otherwise the bot halts and the player gets the controls back.
 * Hits come in through OnExplosiveBombHit, which marks the bot killed and then calls the manager's
 * step methods in an order that matters. The detection volume breaks into the loop to throw, then
 * asks the controller for its next move.
 */
#include "onboarding/NPCTutorialController.h"

#include "architecture/db/DBInt.h"
#include "audio/SoundManager.h"
#include "bombs/BombCollection.h"
#include "bombs/CannonInterface.h"
#include "bombs/WeaponController.h"
#include "bots/NPCBrain.h"
#include "bots/NPCMovement.h"
#include "combatants/AnimatorController.h"
#include "combatants/HealthManager.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "input/JoystickOutput.h"
#include "match/MatchStats.h"
#include "onboarding/OnBoardingManager.h"
#include "onboarding/OnBoardingUiManager.h"
#include "progression/ModelSetter.h"

using namespace engine;

namespace {
constexpr float kMovingAnimation = 5;
constexpr float kRandomWalkRange = 15;
// Seconds between two destination updates in Chase; a chase of 4 seconds makes about 20 of them.
constexpr float kChaseTick = 0.2f;
}  // namespace

// Delayed calls find their method by these strings, so a name here must match the one given to
// Invoke, as in DisableMovement and OnExplosiveBombHit.
NPCTutorialController::NPCTutorialController() {
  RegisterInvokable("EnableMovement", [this] { EnableMovement(); });
  RegisterInvokable("SpawnHealthAndGetDisabled", [this] { SpawnHealthAndGetDisabled(); });
  RegisterInvokable("DisablePlayer", [this] { DisablePlayer(); });
  RegisterInvokable("UnFreezeCharacter", [this] { UnFreezeCharacter(); });
}

int NPCTutorialController::Level() const { return onBoardingLevel ? onBoardingLevel->Value : 1; }

void NPCTutorialController::Start() {
  auto* a = myAnimatorController.get();
  if (a && myModelSetter) a->SetAnimOverride(myModelSetter->GetCharacterIndex());
  if (Level() == 1) {
    if (a) a->Callout(true);
  } else if (Level() == 2) {
    if (auto* arrow = playerArrow.get()) arrow->SetActive(false);
  }
}

void NPCTutorialController::OnDestroy() { cameraShake_.Kill(true); }

void NPCTutorialController::Update() {
  // One arrival counts once: OnAgentReachAtTarget clears isMoving before it chooses, and the next
  // move sets it again.
  if (isMoving && npcMovement && npcMovement->IsDestinationReached()) OnAgentReachAtTarget();
}

void NPCTutorialController::Moving() {
  isMoving = true;
  if (auto* a = myAnimatorController.get()) a->SetAnimationMovement(kMovingAnimation);
}

void NPCTutorialController::IdleAnimation() {
  if (auto* a = myAnimatorController.get()) a->SetAnimationMovement(0);
}

void NPCTutorialController::OnAgentReachAtTarget() {
  isMoving = false;
  if (Level() != 2) {
    NpcPlayer();
    return;
  }
  if (Armed()) MoveTowardsPlayer();
  else if (myAiBrain && myAiBrain->CheckMoveToCannonProbability()) MoveToThePoint(GetRandomBomb());
  else RandomlyMoveAgent();
}

void NPCTutorialController::MoveToThePoint(Vec3 target) {
  Moving();
  targetPoint = target;
  if (npcMovement) npcMovement->MoveToDestination(target);
}

Vec3 NPCTutorialController::GetRandomBomb() const {
  auto* m = OnBoardingManager::Instance.get();
  if (!m || m->fireBomb.empty()) return transform().position();
  // The draw covers the whole list, whether a pickup is showing or not. An empty list or a lost
  // pickup yields the bot's own position, so the walk ends where it stands.
  int i = Random::RangeInt(0, int(m->fireBomb.size()));
  auto* pickup = m->fireBomb[size_t(i)].get();
  return pickup ? pickup->transform().position() : transform().position();
}

void NPCTutorialController::RandomlyMoveAgent() {
  Moving();
  if (!npcMovement) return;
  targetPoint = npcMovement->GetRandomPointOnWalkableMesh(transform().position(), kRandomWalkRange);
  npcMovement->MoveToDestination(targetPoint);
}

void NPCTutorialController::MoveTowardsPlayer() {
  Moving();
  isMoveTowardsPlayer = true;
  auto* m = OnBoardingManager::Instance.get();
  if (auto* p = m ? m->mainPlayer.get() : nullptr) targetPoint = p->transform().position();
  // Without a brain the duration is 0, so Chase skips its loop and goes straight on to a random
  // walk.
  chaseEndDuration = myAiBrain ? myAiBrain->myBrainValues.chaseTime : 0.f;
  // One chase at a time: reaching the player while armed starts the next one.
  StopCoroutine(chase_);
  chase_ = StartCoroutine(Chase());
}

Routine NPCTutorialController::Chase() {
  // The player moves, so the destination is set again on each tick until the time is up or the
  // bomb is gone. Starting at 10 with a chase time of 4, the last tick begins before 14.
  const double deadline = Time::time() + chaseEndDuration;
  while (Time::time() < deadline && isMoveTowardsPlayer) {
    if (Armed()) {
      auto* m = OnBoardingManager::Instance.get();
      if (auto* p = m ? m->mainPlayer.get() : nullptr)
        if (npcMovement) npcMovement->MoveToDestination(p->transform().position());
    } else {
      isMoveTowardsPlayer = false;
    }
    co_await WaitForSeconds{kChaseTick};
  }
  chase_ = {};
  // The flag is still set only when time ran out with the bomb in hand, and then the bot wanders
  // off. A chase that ended because the bot lost its bomb chooses no new move here.
  if (isMoveTowardsPlayer) RandomlyMoveAgent();
  isMoveTowardsPlayer = false;
}

// The end of the level 1 walk. MoveOnePlayer took the controls away while the bot was walking;
// this gives them back and brings out the last pickups through the manager.
void NPCTutorialController::NpcPlayer() {
  if (npcMovement) npcMovement->StopAgent();
  IdleAnimation();
  if (auto* m = OnBoardingManager::Instance.get()) {
    m->OnTutorialOneBotReachAtTarget();
    m->TrackPadActiveWithDelay();
    m->JoyStickOutput(true);
    if (auto* ui = m->onBoardingUiManager.get()) ui->ToggleControls(true);
  }
  transform().SetRotation(math::Euler(0, -180, 0));
  if (auto* a = myAnimatorController.get()) a->Callout(true);
}

void NPCTutorialController::OnWeaponEquiped(BombTypes bombType) {
  if (myWeaponController) myWeaponController->EnableFire(bombType);
  if (auto* a = myAnimatorController.get()) a->SetAnimationForHoldingBomb(true);
  // In level 2 a bot picking up a bomb is itself a script cue: it brings out pickups 1 and 2 for
  // the player.
  if (Level() == 2)
    if (auto* m = OnBoardingManager::Instance.get()) m->LevelTwoStepTwo();
}

void NPCTutorialController::OnHealthCollected(int) {
  if (myHealthManager) myHealthManager->HealPlayer(0);
}

void NPCTutorialController::OnDisableWeapon() {
  if (myWeaponController) myWeaponController->DisableFire();
}

void NPCTutorialController::ShakeCamera(float strength) {
  GameObject* cam = runtime().FindWithTag("MainCamera");
  if (!cam) return;
  Transform& t = cam->transform();
  // The running shake is ended first, so two shakes do not pull at the camera together.
  cameraShake_.Kill(true);
  cameraShake_ = tween::DOShakePosition(t, 1.f, strength, 10, 90, false, true);
  Ref<GameObject> camRef(cam);
  cameraShake_.OnComplete([camRef] {
    // The camera returns to local zero, so it must rest at its parent's origin. It is held by a
    // Ref because it may be gone when the shake ends.
    if (auto* c = camRef.get()) c->transform().SetLocalPosition(Vec3(0));
  });
}

void NPCTutorialController::OnExplosiveBombHit(float, bool, Controller* bombOwner) {
  // A killed bot stays active for 2 seconds; without this check a second blast in that time would
  // run the death steps again.
  if (isKilled) return;
  // Whatever the bomb, a tutorial bot falls to one hit.
  if (myHealthManager) myHealthManager->ApplyDamage(100, nullptr);
  if (Armed()) {
    if (auto* a = myAnimatorController.get()) a->SetAnimationForHoldingBomb(false);
    OnDisableWeapon();
  }
  // A bot without a health manager reads as 0 here and takes the death path.
  const float health = myHealthManager ? myHealthManager->PlayerHealth : 0.f;
  if (bombOwner && bombOwner->CompareTag("Player")) ShakeCamera(health <= 0 ? 0.25f : 0.1f);
  auto* m = OnBoardingManager::Instance.get();
  if (health > 0) {
    if (Level() >= 3) return;
    if (auto* a = myAnimatorController.get()) a->SetAnimatorTrigger("Hit");
    // In step 6 the bot may be on its way to its mark, so a hit it survives halts it for half a
    // second; EnableMovement then sets isMoving again and the arrival still counts.
    if (m && m->steps == 6) DisableMovement(0.5f);
    return;
  }
  if (auto* sm = SoundManager::Instance) sm->PlaySound(deathSound, transform().position());
  if (!deathVfx.empty() && Templates::Has(deathVfx))
    Templates::Instantiate(deathVfx, Placement{transform().position(), Quat(1, 0, 0, 0)});
  // From level 3 on the script is over: the sound and effect above still play, but no step or
  // elimination follows.
  if (Level() >= 3) return;
  DisableMovement(-1);
  if (auto* a = myAnimatorController.get()) a->SetAnimatorTrigger("Die");
  // Must be set before LevelEnd below: the body is still active, and AvailableBots would otherwise
  // count it as a bot left to fight.
  isKilled = true;
  MatchStats::RecordElimination(*this);
  if (Level() == 2) {
    Invoke("SpawnHealthAndGetDisabled", 2.f);
  } else if (Level() == 1) {
    if (auto* arrow = playerArrow.get()) arrow->SetActive(false);
    if (m) m->LevelOneStepFour();
    Invoke("DisablePlayer", 2.f);
    if (m) {
      // MoveOnePlayer must come before LevelOneStepFive. The first kill goes from step 3 to 4
      // above, finds MoveOnePlayer waiting for 5, and ends at 5; the second goes from 5 to 6.
      // Swapped, the first kill would run through to 6 at once.
      m->MoveOnePlayer();
      m->LevelOneStepFive();
    }
  }
  // Called on every death; the manager itself refuses until no active bot is left alive.
  if (m) m->LevelEnd(2);
}

// Halts the bot for sec seconds. Zero or less sets no timer, which is how a death, passing -1,
// stops it for good.
void NPCTutorialController::DisableMovement(float sec) {
  IdleAnimation();
  isMoving = false;
  if (npcMovement) npcMovement->StopAgent();
  if (sec > 0) Invoke("EnableMovement", sec);
}

void NPCTutorialController::EnableMovement() {
  // The timer from an earlier hit or throw can run out after the bot has died; it must not get up
  // again.
  if (isKilled) return;
  isMoving = true;
  if (auto* a = myAnimatorController.get()) {
    a->SetAnimatorTrigger("Revive");
    a->SetAnimationMovement(kMovingAnimation);
  }
  if (npcMovement) npcMovement->ResumeAgent();
}

void NPCTutorialController::SpawnHealthAndGetDisabled() {
  // The healing kit is set up first, while the bot is still active.
  if (myHealthManager) myHealthManager->SetupHealingKit();
  gameObject().SetActive(false);
}

void NPCTutorialController::DisablePlayer() { gameObject().SetActive(false); }

void NPCTutorialController::FreezeCharacter() {
  isFreeze = true;
  if (auto* a = myAnimatorController.get()) a->SetAnimatorSpeed(0);
  if (npcMovement) npcMovement->StopAgent();
}

void NPCTutorialController::UnFreezeCharacter() {
  isFreeze = false;
  if (auto* a = myAnimatorController.get()) a->SetAnimatorSpeed(1);
  if (npcMovement) npcMovement->ResumeAgent();
}

// --- detection volume -----------------------------------------------------------------------------

void OnBoardingDetectPlayers::Start() {
  gameObject().SetLayer(kLayer);
  if (!botAnimator)
    if (auto* b = bot.get()) botAnimator = b->GetComponent<AnimatorController>();
}

bool OnBoardingDetectPlayers::Armed() const { return weaponController && weaponController->fireActive; }

void OnBoardingDetectPlayers::OnTriggerEnter(Collider& other) {
  GameObject& go = other.gameObject();
  // The bot's own body can touch its volume and must not become the target. Other bots count as
  // targets as well as the player.
  if (&go == bot.get()) return;
  if (!go.CompareTag("Player") && !go.CompareTag("Bot")) return;
  auto* c = go.GetComponent<Controller>();
  if (!c || c->isKilled) return;
  Fire(go);
}

void OnBoardingDetectPlayers::Fire(GameObject& other) {
  if (!Armed()) return;
  if (auto* a = botAnimator.get()) a->TriggerAnimationForThrowingBomb();
  auto* c = npcTutorialController.get();
  NPCBrain* brain = c ? c->myAiBrain.get() : nullptr;
  // Being armed is not enough: the brain's draw decides, and without a brain there is no throw.
  if (brain && brain->CheckCannonShootProbabilty()) FireAtEnemy(other);
}

void OnBoardingDetectPlayers::FireAtEnemy(GameObject& other) {
  auto* c = npcTutorialController.get();
  if (!c || c->isKilled) return;
  if (auto* a = botAnimator.get()) a->TriggerAnimationForThrowingBomb();
  c->DisableMovement(0.25f);
  Vec3 target = other.transform().position();
  if (auto* b = bot.get()) {
    Vec3 d = target - b->transform().position();
    // Height is dropped so the bot turns about the vertical axis only, and the length check keeps
    // a target straight above or below from normalizing a zero vector.
    d.y = 0;
    if (glm::length(d) > 1e-4f) b->transform().SetRotation(math::LookRotation(glm::normalize(d)));
  }
  // The aim is solved for the target before the hand is emptied; the throw keeps the kind.
  if (aimCursor) aimCursor->SetPosition(target);
  if (auto* w = weaponController)
    if (GameObject* aiming = w->cannonInterface.get(); aiming && aiming->activeInHierarchy())
      if (auto* ci = aiming->GetComponent<CannonInterfaceBase>()) ci->Aim();
  c->OnDisableWeapon();
  if (auto* a = botAnimator.get()) a->SetAnimationForHoldingBomb(false);
  if (weaponController && weaponController->Fire()) ++throwsMade;
  // Chooses the next move at once, without waiting for the quarter-second timer set by
  // DisableMovement above.
  c->OnAgentReachAtTarget();
}
