/*
 * Decides how a thrown bomb ends, from two kinds of contact. The body's collisions give direct
 * hits on combatants, explosions on props and shields, and on the ground only open the blast
 * sphere. The sphere's trigger contacts then deliver the weaker blast hit, or mark the ground
 * explosion as pending for the next FixedUpdate or Update. cannonHit stops a second combatant from
 * being hit, and exploded_ makes callbacks that arrive before the object is removed do nothing.
 */
#include "bombs/BombExecution.h"

#include "architecture/db/DBInt.h"
#include "bombs/ShieldDeflector.h"
#include "combatants/CombatSound.h"
#include "combatants/Controller.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"

using namespace engine;

void BombExecution::Awake() {
  // With no sphere assigned, the last trigger sphere found on the object is taken. It is switched
  // off here so that nothing is caught by the blast before landing.
  if (!spherecollider)
    for (auto* s : gameObject().GetComponents<SphereCollider>())
      if (s->isTrigger()) spherecollider = s;
  if (spherecollider) spherecollider->SetEnabled(false);
}

bool BombExecution::IsOwnerOrOwnersChild(const GameObject& go) const {
  Controller* o = owner.get();
  if (!o) return false;
  if (&go == &o->gameObject()) return true;
  // Only the direct parent is compared, so an object nested deeper under the owner counts as a
  // stranger.
  Transform* p = go.transform().parent();
  return p && &p->gameObject() == &o->gameObject();
}

ShieldDeflector* BombExecution::ShieldOf(const GameObject& go) { return go.GetComponent<ShieldDeflector>(); }

void BombExecution::IgnoreOwnerBodies() {
  Controller* o = owner.get();
  if (!o) return;
  for (auto* mine : gameObject().GetComponentsInChildren<Collider>(true))
    for (auto* theirs : o->gameObject().GetComponentsInChildren<Collider>(true))
      if (!theirs->isTrigger()) Physics::IgnoreCollision(mine, theirs, true);
}

void BombExecution::IgnoreWithBlastSphere(Collider* other) {
  if (other && spherecollider) Physics::IgnoreCollision(other, spherecollider, true);
}

void BombExecution::SetMoreDamage(float percentage) {
  // In these levels the base is put back to 50 on each call, so a raise of 10 gives 55 however
  // often it is applied.
  Controller* o = owner.get();
  // The human's bombs hit a fixed 50 in the first levels.
  if (currentLevel && currentLevel->Value <= 3 && o && o->CompareTag("Player")) maxDamage = normalDamage = 50;
  // The raise builds on the current value, so calls compound: 30 raised by 20 is 36, and by 20
  // again 43.2.
  maxDamage = maxDamage + maxDamage / 100.f * percentage;
  normalDamage = normalDamage + normalDamage / 100.f * percentage;
}

void BombExecution::SetMoreImpactRange(float percentage) {
  if (!spherecollider) return;
  // Compounds like the damage: a radius of 2 raised by 50 becomes 3, and a second such call makes
  // it 4.5.
  float r = spherecollider->radius();
  spherecollider->SetRadius(r + r / 100.f * percentage);
}

void BombExecution::ShowBombEffect() {
  Vec3 p = transform().position();
  if (!deathEffect.empty() && Templates::Has(deathEffect)) {
    GameObject* fx = Templates::Instantiate(deathEffect);
    // The height is a fixed world height, not an offset from the bomb, so the effect sits near the
    // floor even when the bomb bursts in the air.
    fx->transform().SetPosition({p.x, bombEffectHeightOffset, p.z});
  }
  PlayCombatSound(bombSound, p);
}

void BombExecution::DestroyBomb() {
  if (exploded_) return;
  // Set before the removal, because Destroy leaves the object alive for the rest of the frame and
  // contacts can still be reported.
  exploded_ = true;
  if (spherecollider) spherecollider->SetEnabled(false);
  runtime().Destroy(&gameObject());
}

// Called from both FixedUpdate and Update; whichever runs first after the trigger sets off the
// explosion, and the cleared flag leaves the other nothing to do.
void BombExecution::ResolvePendingGround() {
  if (!groundPending_ || exploded_) return;
  groundPending_ = false;
  ShowBombEffect();
  DestroyBomb();
}

void BombExecution::FixedUpdate() { ResolvePendingGround(); }

void BombExecution::Update() {
  ResolvePendingGround();
  if (exploded_) return;
  age_ += Time::deltaTime();
  // A subclass that overrides LifetimeBounded to return false is still removed by the height test.
  if (transform().position().y < fallOutHeight || (LifetimeBounded() && age_ > maxLifetime)) DestroyBomb();
}

void BombExecution::OnCollisionEnter(const Collision& collision) {
  if (exploded_ || !collision.gameObject) return;
  GameObject& other = *collision.gameObject;
  if (ShieldDeflector* shield = ShieldOf(other)) {
    Transform* parent = other.transform().parent();
    Controller* o = owner.get();
    // The owner's own shield does not absorb the bomb. When the owner is gone, every shield does.
    if (!o || !parent || &parent->gameObject() != &o->gameObject()) {
      shield->StartShieldRoutine();
      ShowBombEffect();
      DestroyBomb();
    }
  }
  if (!cannonHit && !IsOwnerOrOwnersChild(other)) {
    if (auto* c = other.GetComponent<Controller>()) {
      cannonHit = true;
      BombImpact(c, true, owner.get());
      ShowBombEffect();
      DestroyBomb();
    } else if (other.CompareTag("Prop")) {
      ShowBombEffect();
      DestroyBomb();
    } else if (other.CompareTag("Ground")) {
      // Landing does not explode the bomb. It opens the sphere, and OnTriggerEnter finishes the
      // job with what the sphere touches.
      if (spherecollider) spherecollider->SetEnabled(true);
    }
  } else {
    IgnoreWithBlastSphere(collision.collider);
  }
}

void BombExecution::OnTriggerEnter(Collider& otherCollider) {
  if (exploded_) return;
  GameObject& other = otherCollider.gameObject();
  ShieldDeflector* shield = ShieldOf(other);
  // The first combatant reported takes the blast and ends the bomb, so one blast harms one
  // combatant at most.
  if (!cannonHit && !IsOwnerOrOwnersChild(other) && !shield) {
    if (auto* c = other.GetComponent<Controller>()) {
      cannonHit = true;
      groundPending_ = false;
      BombImpact(c, false, owner.get());
      ShowBombEffect();
      DestroyBomb();
    } else if (other.CompareTag("Ground")) {
      // The ground is inside the sphere the moment it opens: a combatant reported in the same
      // physics step still takes the blast, so the ground's explosion waits for the step's end.
      groundPending_ = true;
    } else {
      IgnoreWithBlastSphere(&otherCollider);
    }
  } else if (shield) {
    // A shield inside the blast sphere reacts, but unlike one struck by the body it does not end
    // the bomb.
    shield->StartShieldRoutine();
  }
}
