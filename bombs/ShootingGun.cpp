/*
 * Fires homing bullets and settles what they hit. ShootBullet waits a second in a coroutine, then
 * DispatchBullet creates the bullet from its template and hands it the target. The bullet steers
 * itself in FixedUpdate until OnTriggerEnter meets a solid collider or its lifetime runs out. Both
 * endings set onHit, which stops any further movement or hit while the object waits to be removed.
 */
#include "bombs/ShootingGun.h"

#include <cmath>

#include "bombs/ShieldDeflector.h"
#include "bots/BotHandler.h"
#include "combatants/CombatSound.h"
#include "combatants/Controller.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "match/GameManager.h"

using namespace engine;

void ShootingGun::ShootBullet(Transform* target) {
  if (!target || !gameObject().activeInHierarchy()) return;
  // Held as a Ref across the wait, so a target destroyed in the meantime cancels the shot instead
  // of leaving a dangling pointer.
  StartCoroutine(DispatchAfter(Ref<GameObject>(&target->gameObject())));
}

Routine ShootingGun::DispatchAfter(Ref<GameObject> target) {
  co_await WaitForSecondsUnpaused{1.f};
  if (GameObject* t = target.get()) DispatchBullet(&t->transform());
}

void ShootingGun::DispatchBullet(Transform* target) {
  PlayCombatSound(bulletSound, transform().position());
  if (!Templates::Has(bulletTemplate)) {
    Log::Warning("ShootingGun: no bullet template '" + bulletTemplate + "'");
    return;
  }
  // Without a spawn point the gun's own position and rotation are used.
  Vec3 at = bulletSpawnPoint ? bulletSpawnPoint->position() : transform().position();
  Quat yaw = bulletSpawnPoint ? bulletSpawnPoint->rotation() : transform().rotation();
  // The tilt is applied in the spawn point's own frame and only sets the starting pose; the bullet
  // turns toward its target once it moves.
  GameObject* b = Templates::Instantiate(bulletTemplate, Placement{at, yaw * math::Euler(-19.7f, 0, 0)});
  lastBullet_ = b;
  if (auto* bullet = b->GetComponent<Bullet>()) bullet->SetTarget(target);
}

void Bullet::Awake() {
  if (!rb) rb = GetComponent<Rigidbody>();
}

void Bullet::SetTarget(Transform* t) {
  target = t;
  // Steering reads this Ref rather than the raw target pointer, which could outlive its object.
  targetObject_ = t ? &t->gameObject() : nullptr;
}

void Bullet::FixedUpdate() {
  if (onHit) return;
  age_ += Time::deltaTime();
  // Checked before the target, so a bullet that has lost its target is still removed in the end.
  if (age_ > maxLifetime) {
    onHit = true;
    runtime().Destroy(&gameObject());
    return;
  }
  GameObject* t = targetObject_.get();
  if (!t || !rb) return;
  // Aims one unit above the target's origin, and is worked out afresh each step so the bullet
  // follows a moving target.
  Vec3 d = t->transform().position() + Vec3(0, 1, 0) - transform().position();
  float len = glm::length(d);
  // At the target itself there is no direction; dividing by the length would give NaN and spoil
  // the position.
  Vec3 dir = len < 1e-5f ? Vec3(0) : d / len;
  desiredVelocity = dir * moveSpeed;
  // The bullet is all trigger, so nothing integrates its body: it is moved here, kinematically.
  rb->SetVelocity(desiredVelocity);
  transform().SetPosition(transform().position() + desiredVelocity * Time::deltaTime());
  if (len > 1e-5f) transform().SetRotation(math::LookRotation(dir));
}

void Bullet::OnTriggerEnter(Collider& otherCollider) {
  // Volumes (views, pickups, blast spheres) are not bodies: the bullet flies through them.
  if (onHit || otherCollider.isTrigger()) return;
  // Set before anything else, so a second collider touched in the same step cannot deal the damage
  // twice.
  onHit = true;
  GameObject& other = otherCollider.gameObject();
  PlayCombatSound(bulletSound, transform().position());
  if (auto* shield = other.GetComponent<ShieldDeflector>()) {
    // Remembered for the damage test further down: a shield on the struck object spares its
    // Controller, while the sound and the particle still follow.
    isShield = true;
    shield->StartShieldRoutine();
  }
  bool player = other.CompareTag("Player"), bot = other.CompareTag("Bot");
  if (player || bot) {
    if (player) {
      if (auto* anim = other.GetComponent<animation::Animator>()) anim->ResetTrigger("ResumePlayerMovement");
      // Happens on any player hit, also when a shield takes the damage away.
      Time::SetTimeScale(1);
    } else if (auto gm = GameManager::Instance) {
      BotHandler* roster = gm->botHandler.get();
      if (roster && !roster->CheckBotAlive()) gm->OnGameEnd();
    }
    if (!isShield)
      if (auto* c = other.GetComponent<Controller>()) {
        c->NoteHit(nullptr, "Bullet");
        c->OnExplosiveBombHit(bulletDamage, true, nullptr);
      }
  }
  if (auto* trail = trailFire.get()) trail->SetActive(false);
  Vec3 p = transform().position();
  if (!hitParticle.empty() && Templates::Has(hitParticle)) {
    GameObject* fx = Templates::Instantiate(hitParticle, Placement{p, Quat(1, 0, 0, 0)});
    PlayCombatSound(explosionSfx, fx->transform().position());
  } else {
    // Without a usable particle template the explosion is still heard, at the bullet's position.
    PlayCombatSound(explosionSfx, p);
  }
  runtime().Destroy(&gameObject());
}
