/*
 * Accumulates one combatant's kills and damage by adding each amount passed in, while survival
 * time is a plain field set from outside.
 */
#pragma once
#include "engine/core/Component.h"

// A combatant's match statistics, for editor-bound displays.
class PlayerScoringHandler : public engine::Component {
 public:
  int kills = 0;
  int appliedDamage = 0;
  int survivalTime = 0;

  void KillPlayer(int value) { kills += value; }
  int GetKills() const { return kills; }
  void AppliedDamage(int damage) { appliedDamage += damage; }
  int GetAppliedDamage() const { return appliedDamage; }
};
