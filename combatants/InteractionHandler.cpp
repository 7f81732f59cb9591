/*
 * Turns a trigger contact into a pickup: the collectable's type decides whether the owning
 * controller is healed or armed, and the collectable is told last that it was taken. Returning
 * early therefore leaves it uncollected.
 */
#include "combatants/InteractionHandler.h"
#include "match/MatchStats.h"

#include "architecture/db/DBInt.h"
#include "combatants/CombatSound.h"
#include "bombs/BombCollection.h"
#include "combatants/Controller.h"
#include "combatants/HealingCollectableItem.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"

using namespace engine;

void InteractionHandler::OnTriggerEnter(Collider& other) {
  auto* c = other.gameObject().GetComponent<Collectable>();
  if (!c) return;
  Interact(*c);
}

void InteractionHandler::Interact(Collectable& collectable) {
  if (!controller) return;
  interactedCollectable = &collectable;
  bool isPlayer = controller->gameObject().name() == "Player";
  if (collectable.myCollectableType == CollectableType::Health) {
    auto* kit = dynamic_cast<HealingCollectableItem*>(&collectable);
    if (isPlayer) PlayCombatSound(PickUpHealth, transform().position());
    // A health collectable that is not a HealingCollectableItem heals 0 but still counts as
    // collected.
    controller->OnHealthCollected(kit ? kit->HealAmount() : 0);
  } else {
    // An armed combatant leaves the pad full.
    if (controller->IsWeaponEquiped()) return;
    if (isPlayer) PlayCombatSound(PickUpBomb, transform().position());
    auto* pad = dynamic_cast<BombCollection*>(&collectable);
    BombTypes kind = BombTypes::Regular;
    // On onboarding levels up to 2 the pad's own type is ignored and a regular bomb is handed out.
    if (pad && !(onBoardingLevel && onBoardingLevel->Value <= 2)) kind = pad->bombType;
    controller->OnWeaponEquiped(kind);
    MatchStats::RecordPickup(*controller);
  }
  collectable.OnCollected();
}
