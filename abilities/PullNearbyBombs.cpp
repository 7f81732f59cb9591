/*
 * Pulls a nearby bomb pad's bomb to a combatant who holds no weapon. SetData hooks the weapon's
 * FireEvents and starts SpawnMagnet, which adds the magnet and its effect after a delay.
 * BombMagnet collects a pad in its trigger and launches a flying bomb, and FakeBombMovement equips
 * the real weapon when that bomb lands. The pull permission links these steps: the magnet
 * withdraws it on taking a pad, and the throw notification passes it a new value.
 */
#include "abilities/PullNearbyBombs.h"

#include <algorithm>

#include "abilities/Abilities.h"
#include "bombs/BombCollection.h"
#include "bombs/WeaponController.h"
#include "combatants/CombatSound.h"
#include "combatants/Controller.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "match/MatchStats.h"

using namespace engine;

void PullNearbyBombsSO::Deserialize(const AssetReader& r) {
  r.Require("fakeStinger", fakeStinger);
  r.Require("fakeIce", fakeIce);
  r.Require("fakeRegular", fakeRegular);
  r.Require("bombMagnet", bombMagnet);
  r.Read("spawnPos", spawnPos);
  r.Require("magnetVfx", magnetVfx);
}

const std::string& PullNearbyBombsSO::GetFakeBomb(BombTypes kind) const {
  // The function returns a reference, so the fallback must outlive the call. An empty name tells
  // the magnet to launch no flying bomb.
  static const std::string none;
  switch (kind) {
    case BombTypes::Regular: return fakeRegular;
    case BombTypes::Stinger: return fakeStinger;
    case BombTypes::Ice: return fakeIce;
  }
  return none;
}

// Subscribed to the weapon's throw notification; told apart from other handlers by its owner.
struct PullNearbyBombs::FireHandler {
  Ref<PullNearbyBombs> owner;
  // Compared in Unsubscribe but not followed, so it may outlast the ability it points to; calls go
  // through owner instead.
  const PullNearbyBombs* id;
  bool vfx;  // EnableDisableVfx, else SetCanPullBomb
  void operator()(bool on) const {
    if (auto* p = owner.get()) vfx ? p->EnableDisableVfx(on) : p->SetCanPullBomb(on);
  }
};

void PullNearbyBombs::SetData() {
  canPullBomb = true;
  controller = abilities::CombatantOf(*this);
  Controller* c = controller.get();
  if (c && c->myWeaponController) {
    // Both handlers receive the same bool from one notification, the effect first and the pull
    // permission second.
    c->myWeaponController->FireEvents.push_back(FireHandler{Ref<PullNearbyBombs>(this), this, true});
    c->myWeaponController->FireEvents.push_back(FireHandler{Ref<PullNearbyBombs>(this), this, false});
    // Recorded only when the handlers were really added; Unsubscribe works from this reference.
    subscribedTo_ = c;
  }
  try {
    pullNearbyBombsSo = runtime().assets().Get<PullNearbyBombsSO>(PullNearbyBombsSO::kPath);
  } catch (const std::exception& e) {
    Log::Errorf("[PullNearbyBombs] no magnet data: {}", e.what());
    return;
  }
  if (gameObject().activeInHierarchy()) StartCoroutine(SpawnMagnet());
}

Routine PullNearbyBombs::SpawnMagnet() {
  co_await WaitForSeconds{kMagnetDelay};
  // Read after the wait, because the combatant may be gone by the time the delay ends.
  Controller* c = controller.get();
  const PullNearbyBombsSO* so = pullNearbyBombsSo.get();
  if (!c || !so) co_return;
  // Both templates are checked before either is spawned, so a missing effect does not leave a
  // half-built magnet behind.
  if (!Templates::Has(so->bombMagnet) || !Templates::Has(so->magnetVfx)) {
    Log::Errorf("[PullNearbyBombs] magnet template '{}' or effect '{}' is not registered", so->bombMagnet, so->magnetVfx);
    co_return;
  }
  GameObject* m = Templates::Instantiate(so->bombMagnet, &c->transform());
  m->transform().SetLocalPosition(so->spawnPos);
  m->transform().SetLocalRotation(Quat(1, 0, 0, 0));
  magnet = m;
  GameObject* effect = Templates::Instantiate(so->magnetVfx, &transform());
  effect->transform().SetLocalPosition(Vec3(0));
  vfx = effect;
  EnableDisableVfx(true);
  if (auto* bm = m->GetComponentInChildren<BombMagnet>(true)) {
    bm->controller = c;
    bm->pullNearbyBombs = this;
  } else {
    Log::Errorf("[PullNearbyBombs] magnet template '{}' has no BombMagnet", so->bombMagnet);
  }
}

void PullNearbyBombs::EnableDisableVfx(bool on) {
  if (auto* v = vfx.get()) v->SetActive(on);
}

void PullNearbyBombs::Unsubscribe() {
  Controller* c = subscribedTo_.get();
  // Emptied first, so a repeated call finds no controller and returns.
  subscribedTo_ = {};
  if (!c || !c->myWeaponController) return;
  // target gives null for a callable of another type, so foreign handlers stay. Both of this
  // ability's entries carry its id and go together, while those of another PullNearbyBombs are
  // kept.
  std::erase_if(c->myWeaponController->FireEvents, [this](const std::function<void(bool)>& f) {
    auto* h = f.target<FireHandler>();
    return h && h->id == this;
  });
}

void PullNearbyBombs::OnDisable() { Unsubscribe(); }

// --- the magnet ---------------------------------------------------------------------------------

void BombMagnet::OnTriggerStay(Collider& other) {
  // The trigger reports a collider again and again while it overlaps. A pad that was in range
  // while the combatant was armed can therefore still be taken later, once the weapon is gone and
  // pulling is allowed.
  auto* pad = other.gameObject().GetComponent<BombCollection>();
  PullNearbyBombs* ability = pullNearbyBombs.get();
  Controller* c = controller.get();
  // A falling combatant pulls nothing: its weapon is being taken away for good.
  if (!pad || !ability || !c || c->isKilled) return;
  if (!ability->GetCanPullBomb() || c->IsWeaponEquiped()) return;
  // Withdrawn before the pad is collected. The weapon is not equipped until the bomb lands, so
  // without this a second pad in the trigger could be pulled during the flight.
  ability->SetCanPullBomb(false);
  PlayCombatSound(bombPullSfx, transform().position());
  // Collecting moves the pad to its next spot, so the bomb leaves from where it was.
  const Vec3 from = pad->transform().position();
  const BombTypes kind = pad->bombType;
  pad->OnCollected();
  MatchStats::RecordPickup(*c);
  const PullNearbyBombsSO* so = ability->pullNearbyBombsSo.get();
  // One branch is a temporary, so the conditional yields a new string in either case, and the
  // const reference keeps it alive to the end of the function.
  const std::string& fake = so ? so->GetFakeBomb(kind) : std::string();
  if (fake.empty()) return;
  if (!Templates::Has(fake)) {
    Log::Errorf("[BombMagnet] flying bomb template '{}' is not registered", fake);
    return;
  }
  GameObject* flying = Templates::Instantiate(fake, Placement{from, Quat(1, 0, 0, 0)});
  if (auto* fb = flying->GetComponent<FakeBombMovement>()) {
    fb->Fly(*c, kind, ability);
  } else {
    Log::Errorf("[BombMagnet] flying bomb template '{}' has no FakeBombMovement", fake);
    // Without its movement component the object would never arrive and so never remove itself.
    runtime().Destroy(flying);
  }
}

// --- the flying bomb ------------------------------------------------------------------------------

void FakeBombMovement::Fly(Controller& to, BombTypes kind, PullNearbyBombs* ability) {
  controller = &to;
  kind_ = kind;
  ability_ = ability;
  // Attached to the combatant before the move starts, so the target is a point in the combatant's
  // own space and the bomb follows a combatant who keeps walking.
  transform().SetParent(&to.transform(), true);
  flight_ = tween::DOLocalMove(transform(), Vec3(0, kHandHeight, 0), kFlightSeconds).OnComplete([this] { Arrive(); });
}

void FakeBombMovement::Arrive() {
  // Lets the landing count once, so a repeated completion cannot equip a second weapon.
  if (arrived_) return;
  arrived_ = true;
  Controller* c = controller.get();
  // A combatant killed during the flight gets no weapon, but the effect is still hidden and the
  // flying bomb still removed.
  if (c && !c->isKilled) c->OnWeaponEquiped(kind_);
  if (auto* a = ability_.get()) a->EnableDisableVfx(false);
  PlayCombatSound(bombCollectionSfx, transform().position());
  runtime().Destroy(&gameObject());
}
