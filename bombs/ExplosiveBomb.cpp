/*
 * Turns the contact found by BombExecution into damage: a body collision passes isDirectHit as
 * true and picks the max values, the blast sphere passes false and picks the normal ones. The ice
 * bomb chooses its freeze time the same way.
 */
#include "bombs/ExplosiveBomb.h"

#include "combatants/Controller.h"

void ExplosiveBomb::BombImpact(Controller* controller, bool isDirectHit, Controller* bombOwner) {
  if (!controller) return;
  controller->NoteHit(bombOwner, "Regular");
  controller->OnExplosiveBombHit(isDirectHit ? maxDamage : normalDamage, false, bombOwner);
}

void IceExplosiveBomb::BombImpact(Controller* controller, bool isDirectHit, Controller* bombOwner) {
  if (!controller) return;
  controller->NoteHit(bombOwner, "Ice");
  controller->OnIceBombHit(isDirectHit ? maxDamage : normalDamage, isDirectHit ? maxFreezeTime : normalFreezeTime,
                           bombOwner);
}
