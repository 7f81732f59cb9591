#pragma once
#include <string>

#include "abilities/AbilityType.h"
#include "abilities/IAbility.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

class Controller;

namespace engine {
class GameObject;
}

// The abilities that only change a number on the combatant or its weapon.

class MoreDamage : public engine::Component, public IAbility {
 public:
  float percentage = 5;
  void SetData() override;
};

class CarryMoreBombs : public engine::Component, public IAbility {
 public:
  int moreBombsEquip = 2;
  void SetData() override;
};

class HealthRegenerate : public engine::Component, public IAbility {
 public:
  int healthRegeneratePercentage = 25;
  engine::Ref<Controller> controller;
  void SetData() override;
};

class MoreImpactRange : public engine::Component, public IAbility {
 public:
  int impactRange = 20;
  engine::Color normal{1.f, 0.92156863f, 0.015686275f, 1.f};
  void SetData() override;
};

namespace abilities {
// The enum member's name ("PullNearbyBombs"); "Unknown" outside the enum.
const char* AbilityName(AbilityType type);
// Adds the ability component of `type` to `target` and returns it, not yet applied; null for
// None or a value outside the enum.
IAbility* AddAbility(engine::GameObject& target, AbilityType type);
// The combatant an ability component applies to: the Controller on its own object.
Controller* CombatantOf(const engine::Component& ability);
}  // namespace abilities
