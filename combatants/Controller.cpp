/*
 * Handles an ice hit by freezing and disarming the combatant, then scheduling the thaw by name,
 * and passes health regeneration on to the health manager.
 */
#include "combatants/Controller.h"

#include "bombs/WeaponController.h"
#include "combatants/HealthManager.h"

Controller::Controller() {
  // Invoke finds the thaw by this exact string; the lambda's virtual call reaches the derived
  // class's version.
  RegisterInvokable("UnFreezeCharacter", [this] { UnFreezeCharacter(); });
}

void Controller::OnIceBombHit(float damage, float freezeTime, Controller* bombOwner) {
  FreezeCharacter();
  OnDisableWeapon();
  // A second ice hit restarts the whole freeze from now.
  if (IsInvoking("UnFreezeCharacter")) CancelInvoke("UnFreezeCharacter");
  Invoke("UnFreezeCharacter", freezeTime);
}

bool Controller::IsWeaponEquiped() const { return myWeaponController && myWeaponController->fireActive; }

void Controller::RegenerateHealth() {
  if (myHealthManager) myHealthManager->RegenerateHealthAbility(healthRegeneratePercentage);
}
