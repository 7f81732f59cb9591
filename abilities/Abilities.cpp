/*
 * Turns an AbilityType into a component on a combatant, and applies the abilities that are plain
 * number changes. AddAbility just attaches the component; the caller must then run SetData, which
 * finds the Controller on the same object through CombatantOf and hands its value to that
 * controller or to its weapon. If there is no Controller, CombatantOf logs it and the ability
 * stays without effect.
 */
#include "abilities/Abilities.h"

#include "abilities/DeflectBombs.h"
#include "abilities/PullNearbyBombs.h"
#include "bombs/WeaponController.h"
#include "combatants/Controller.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

using namespace engine;

namespace abilities {

// These strings are also data: ParseAbility matches the names in the ability table against them,
// and the equip event for analytics is built from them. Renaming one changes both.
const char* AbilityName(AbilityType type) {
  switch (type) {
    case AbilityType::None: return "None";
    case AbilityType::MoreDamage: return "MoreDamage";
    case AbilityType::CarryMoreBombs: return "CarryMoreBombs";
    case AbilityType::DeflectBombs: return "DeflectBombs";
    case AbilityType::HealthRegenerate: return "HealthRegenerate";
    case AbilityType::MoreImpactRange: return "MoreImpactRange";
    case AbilityType::PullNearbyBombs: return "PullNearbyBombs";
  }
  return "Unknown";
}

// Null has two meanings here. None returns it silently, while a value outside the enum, such as 7
// cast to AbilityType, matches no case and is logged first.
IAbility* AddAbility(GameObject& target, AbilityType type) {
  switch (type) {
    case AbilityType::None: return nullptr;
    case AbilityType::MoreDamage: return target.AddComponent<MoreDamage>();
    case AbilityType::CarryMoreBombs: return target.AddComponent<CarryMoreBombs>();
    case AbilityType::DeflectBombs: return target.AddComponent<DeflectBombs>();
    case AbilityType::HealthRegenerate: return target.AddComponent<HealthRegenerate>();
    case AbilityType::MoreImpactRange: return target.AddComponent<MoreImpactRange>();
    case AbilityType::PullNearbyBombs: return target.AddComponent<PullNearbyBombs>();
  }
  Log::Errorf("[Abilities] no ability of kind {}", int(type));
  return nullptr;
}

Controller* CombatantOf(const Component& ability) {
  if (auto* c = ability.GetComponent<Controller>()) return c;
  Log::Errorf("[Abilities] '{}' carries no combatant; the ability does nothing", ability.gameObject().name());
  return nullptr;
}

}  // namespace abilities

void MoreDamage::SetData() {
  // A combatant may exist without a weapon controller; the bonus is then skipped without a log
  // line.
  if (auto* c = abilities::CombatantOf(*this); c && c->myWeaponController)
    c->myWeaponController->SetDamagePercentage(percentage);
}

void CarryMoreBombs::SetData() {
  if (auto* c = abilities::CombatantOf(*this)) c->MoreBombsToEquip(moreBombsEquip);
}

void HealthRegenerate::SetData() {
  controller = abilities::CombatantOf(*this);
  if (auto* c = controller.get()) c->SetHealthRegeneratePercentage(healthRegeneratePercentage);
}

void MoreImpactRange::SetData() {
  auto* c = abilities::CombatantOf(*this);
  if (!c || !c->myWeaponController) return;
  c->myWeaponController->SetImpactRangePercentage(float(impactRange));
  c->myWeaponController->SetFieldOfViewColor(normal);
}
