/*
 * Turns a landed bomb into a chaser that deals its damage on a timer. The first ground or prop
 * contact starts the hover tween, the smoke and the DestroyBombAfter countdown. A combatant
 * entering the trigger stops the body and hands movement to a nav agent, which Update steers.
 * Trigger enter and exit maintain targetsInRange, and whoever is listed when the countdown ends is
 * hit. Once exploded_ is set, new entries, steering and the countdown do nothing more.
 */
#include "bombs/StingerExplosiveBomb.h"

#include <algorithm>

#include "combatants/CombatSound.h"
#include "combatants/Controller.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {
void SetActive(const Ref<GameObject>& r, bool on) {
  if (auto* g = r.get()) g->SetActive(on);
}
}  // namespace

void StingerExplosiveBomb::BombImpact(Controller* controller, bool isDirectHit, Controller* bombOwner) {
  if (!controller) return;
  controller->NoteHit(bombOwner, "Stinger");
  controller->OnExplosiveBombHit(isDirectHit ? maxDamage : normalDamage, false, bombOwner);
}

void StingerExplosiveBomb::OnCollisionEnter(const Collision& collision) {
  BombExecution::OnCollisionEnter(collision);
  if (!collision.gameObject) return;
  GameObject& other = *collision.gameObject;
  bool prop = other.CompareTag("Prop");
  if (!(prop || (other.CompareTag("Ground") && !isGrounded))) return;
  // enableTween lets the hover start only once; a second tween would take its base height from a
  // mesh the first has already lifted. A mesh at local y 0.2 swings between 0.2 and 1.0.
  if (!enableTween && bombMesh) {
    enableTween = true;
    float y = bombMesh->localPosition().y;
    tweenCache = tween::DOLocalMoveY(*bombMesh, y + 0.8f, 1.f)
                     .SetLoops(-1, tween::LoopType::Yoyo)
                     .SetEase(tween::Ease::InOutSine)
                     .OnStepComplete([this] { HoverStep(); });
  }
  if (gameObject().activeInHierarchy()) StartCoroutine(DestroyBombAfter(chasingTime));
  SetActive(directionalSmokeVfx, true);
  SetActive(bottomSmokeVfx, true);
  SetActive(detectionsRaduisVfx, true);
  if (idleSmokeVfx) idleSmokeVfx->gameObject().SetActive(true);
  // From here LifetimeBounded returns false, which leaves the bomb's end to the chasingTime
  // countdown.
  isGrounded = true;
}

// Runs at the end of each one-second half of the yoyo. Step 1 ends at the top and step 2 back at
// the bottom, so odd counts show the directional smoke and even counts the bottom smoke.
void StingerExplosiveBomb::HoverStep() {
  ++loopCounter;
  if (loopCounter % 2 == 1) {
    SetActive(directionalSmokeVfx, true);
    SetActive(bottomSmokeVfx, false);
  } else {
    if (idleSmokeVfx) idleSmokeVfx->Play();
    SetActive(directionalSmokeVfx, false);
    SetActive(bottomSmokeVfx, true);
  }
}

void StingerExplosiveBomb::StopBody() {
  if (auto* rb = GetComponent<Rigidbody>()) {
    rb->SetVelocity(Vec3(0));
    rb->SetKinematic(true);
  }
}

void StingerExplosiveBomb::OnTriggerEnter(Collider& otherCollider) {
  if (exploded_) return;
  GameObject& other = otherCollider.gameObject();
  if (!cannonHit && !IsOwnerOrOwnersChild(other)) {
    if (!other.GetComponent<Controller>()) return;
    // Only the first combatant becomes the chase target; later ones just join the damage list.
    if (!playerToFollow) SetAgentProperties(&other.transform());
    Ref<GameObject> ref(&other);
    // An object can enter more than once, and a duplicate entry would be damaged twice by the
    // countdown's loop.
    if (std::find(targetsInRange.begin(), targetsInRange.end(), ref) == targetsInRange.end())
      targetsInRange.push_back(ref);
    StopBody();
    tweenCache.Kill(true);
    SetActive(directionalSmokeVfx, false);
    SetActive(bottomSmokeVfx, false);
    SetActive(detectionsRaduisVfx, false);
    if (idleSmokeVfx) idleSmokeVfx->gameObject().SetActive(false);
  } else {
    IgnoreWithBlastSphere(&otherCollider);
  }
}

// Leaving the sphere spares a combatant the blast but does not end the chase, as playerToFollow
// and followed_ stay set. Expired references are dropped in the same pass.
void StingerExplosiveBomb::OnTriggerExit(Collider& otherCollider) {
  GameObject& other = otherCollider.gameObject();
  if (!other.CompareTag("Bot") && !other.CompareTag("Player")) return;
  GameObject* self = &other;
  targetsInRange.erase(std::remove_if(targetsInRange.begin(), targetsInRange.end(),
                                      [self](const Ref<GameObject>& r) { return r.get() == self || !r; }),
                       targetsInRange.end());
}

void StingerExplosiveBomb::SetAgentProperties(Transform* player) {
  if (!agent) {
    agent = gameObject().AddComponent<NavMeshAgent>();
    agent->baseOffset = agentBaseOffset;
    agent->radius = agentRadius;
    agent->angularSpeed = agentAngularSpeed;
    agent->speed = agentSpeed;
    agent->stoppingDistance = agentStoppingDistance;
    agent->acceleration = acceleration;
    agent->avoidancePriority = avoidancePriority;
    // autoBreaking: the crowd agent always slows into its stopping distance.
  }
  playerToFollow = player;
  followed_ = player ? &player->gameObject() : nullptr;
  SetActive(chaseEffect, true);
  PlayCombatSound(BombChasingSound, transform().position());
}

void StingerExplosiveBomb::Update() {
  BombExecution::Update();
  if (exploded_ || !agent) return;
  // A chased combatant whose object went away leaves the agent standing.
  if (GameObject* target = followed_.get()) {
    agent->SetStopped(false);
    agent->SetDestination(target->transform().position());
  } else {
    agent->SetStopped(true);
  }
}

Routine StingerExplosiveBomb::DestroyBombAfter(float sec) {
  co_await WaitForSeconds{sec};
  if (exploded_) co_return;
  // The loop runs over a copy because a hit could change targetsInRange and invalidate the
  // iterators.
  auto targets = targetsInRange;
  for (auto& t : targets)
    if (auto* go = t.get())
      if (auto* c = go->GetComponent<Controller>()) BombImpact(c, false, owner.get());
  SetActive(chaseEffect, false);
  tweenCache.Kill();
  if (!deathEffect.empty() && Templates::Has(deathEffect)) {
    Vec3 p = transform().position();
    GameObject* fx = Templates::Instantiate(deathEffect);
    // The effect keeps the bomb's x and z, but its height is bombEffectHeightOffset itself, not
    // added to the bomb's y.
    fx->transform().SetPosition({p.x, bombEffectHeightOffset, p.z});
  }
  DestroyBomb();
}

// The tween's step callback captures this, so the tween must not outlive the component.
void StingerExplosiveBomb::OnDestroy() {
  StopCombatSound(BombChasingSound);
  tweenCache.Kill();
  cannonHit = false;
}
