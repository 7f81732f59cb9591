/*
 * Covers what a BombHit does on contact and how bot rigs are armed. A struck "ScaryChild" loses
 * its view and all tweens pause until Recover brings both back; a struck "Bot" takes damage
 * credited to nobody. BotBombIntrectable switches a rig's objects on and off together with
 * fireActive.
 */
#include "bombs/HitDetection.h"

#include "bombs/BombHit.h"
#include "bombs/BotBombIntrectable.h"

#include "bombs/WeaponController.h"
#include "combatants/Controller.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {
void SetActive(const Ref<GameObject>& r, bool on) {
  if (auto* g = r.get()) g->SetActive(on);
}
}  // namespace

void HitDetection::BombHitResult() {
  SetActive(fieldOfView, false);
  if (auto* tw = tween::TweenSystem::Current()) tw->PauseAll();
  // A new hit drops the earlier wait, which would otherwise restore the view too soon, and starts
  // the full blindSeconds again.
  StopCoroutine(recover_);
  recover_ = StartCoroutine(Recover());
}

Routine HitDetection::Recover() {
  co_await WaitForSeconds{blindSeconds};
  SetActive(fieldOfView, true);
  // Pause and resume act on the whole tween system, not just on this object's tweens.
  if (auto* tw = tween::TweenSystem::Current()) tw->PlayAll();
}

void BombHit::OnEnable() { StartCoroutine(Expire(sec)); }

Routine BombHit::Expire(float seconds) {
  co_await WaitForSeconds{seconds};
  // Removes only this component; the object carrying it stays.
  runtime().Destroy(this);
}

void BombHit::OnCollisionEnter(const Collision& collision) {
  // Callbacks reach disabled components too; a spent BombHit is only waiting to be removed.
  if (destroyed() || !enabled() || !collision.gameObject) return;
  // A strike does not use the component up, so several collisions before it expires each count.
  GameObject& other = *collision.gameObject;
  if (other.CompareTag("ScaryChild")) {
    if (auto* h = other.GetComponent<HitDetection>()) h->BombHitResult();
  } else if (other.CompareTag("Bot")) {
    if (auto* c = other.GetComponent<Controller>()) {
      c->NoteHit(nullptr, "Regular");
      c->OnExplosiveBombHit(BombDamage, false, nullptr);
    }
  }
}

void BotBombIntrectable::EnableFire(BombTypes toPick) {
  // Chosen before the objects are switched on, so whatever they start already finds the new type.
  if (weaponController) weaponController->firingType = toPick;
  fireActive = true;
  SetActive(playerProjectile, true);
  SetActive(playerProjectile, false);
  SetActive(cannonInterface, true);
  SetActive(detectPlayer, true);
  SetActive(circleProjectile, true);
}

void BotBombIntrectable::DisableBotFire() {
  fireActive = false;
  SetActive(playerProjectile, false);
  SetActive(cannonInterface, false);
  SetActive(detectPlayer, false);
  SetActive(circleProjectile, false);
}
