/*
 * Hangs a shield on the combatant and takes it down for a while after a hit. SetData loads the
 * authored data, spawns the shield as a child and links its Shield back to the ability. A hit then
 * travels from Shield::OnBombHit to DeflectBombs::StartShieldRoutine, which hides the object and
 * starts the coroutine that shows it again.
 */
#include "abilities/DeflectBombs.h"

#include "abilities/Abilities.h"
#include "combatants/Controller.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;

void DeflectBombSO::Deserialize(const AssetReader& r) {
  r.Require("shield", shield);
  r.Read("shieldDisabledDuration", shieldDisabledDuration);
  r.Read("shieldPos", shieldPos);
  // Written as a negated >= so that NaN, which fails every comparison, is rejected along with
  // negative numbers.
  if (!(shieldDisabledDuration >= 0)) r.Fail("shieldDisabledDuration", "must not be negative");
}

void Shield::SetParentController(DeflectBombs* owner) { deflectBombs = owner; }

bool Shield::IsShieldActive() const { return gameObject().activeSelf(); }

void Shield::OnBombHit() {
  if (auto* d = deflectBombs.get()) d->StartShieldRoutine();
}

void DeflectBombs::SetData() {
  try {
    deflectBombSo = runtime().assets().Get<DeflectBombSO>(DeflectBombSO::kPath);
  } catch (const std::exception& e) {
    // Failing to load the data costs the combatant its shield, not the match: deflectBombSo stays
    // unset and no shield is spawned.
    Log::Errorf("[DeflectBombs] no shield data: {}", e.what());
    return;
  }
  playerController = abilities::CombatantOf(*this);
  if (!Templates::Has(deflectBombSo->shield)) {
    Log::Errorf("[DeflectBombs] shield template '{}' is not registered", deflectBombSo->shield);
    return;
  }
  GameObject* shield = Templates::Instantiate(deflectBombSo->shield, &transform());
  shield->transform().SetLocalPosition(deflectBombSo->shieldPos);
  shield->transform().SetLocalRotation(Quat(1, 0, 0, 0));
  shieldObj = shield;
  if (auto* s = shield->GetComponentInChildren<Shield>(true)) s->SetParentController(this);
  else Log::Errorf("[DeflectBombs] shield template '{}' has no Shield", deflectBombSo->shield);
}

void DeflectBombs::StartShieldRoutine() {
  GameObject* shield = shieldObj.get();
  if (!shield || !deflectBombSo) return;
  shield->SetActive(false);
  // The pause runs on the ability rather than on the shield, whose object has just been
  // deactivated.
  if (gameObject().activeInHierarchy()) StartCoroutine(ShieldDown(deflectBombSo->shieldDisabledDuration));
}

Routine DeflectBombs::ShieldDown(float seconds) {
  co_await WaitForSeconds{seconds};
  // Looked up again after the wait, since the shield may have been destroyed in the meantime.
  if (GameObject* shield = shieldObj.get()) shield->SetActive(true);
}
