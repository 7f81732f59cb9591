#pragma once

// The ability a combatant takes into a match; the profile stores it as its integer.
enum class AbilityType {
  None = 0,
  MoreDamage = 1,
  CarryMoreBombs = 2,
  DeflectBombs = 3,
  HealthRegenerate = 4,
  MoreImpactRange = 5,
  PullNearbyBombs = 6,
};
