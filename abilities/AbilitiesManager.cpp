/*
 * Equips the player's chosen ability when the component starts. Start reads the choice from the
 * inventory manager and passes it to EquipAbility, which adds the matching component to the
 * player, remembers it and applies it through SetData.
 */
#include "abilities/AbilitiesManager.h"

#include <string>

#include "abilities/Abilities.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "progression/PlayerInventoryManager.h"
#include "services/AnalyticsHandler.h"

using namespace engine;

void AbilitiesManager::Start() {
  if (!playerInventoryManager) {
    Log::Error("[AbilitiesManager] no player profile; no ability equipped");
    return;
  }
  EquipAbility(playerInventoryManager->GetAbility());
}

void AbilitiesManager::EquipAbility(AbilityType abilityType) {
  if (abilityType == AbilityType::None) return;
  GameObject* target = player.get();
  if (!target) {
    Log::Error("[AbilitiesManager] no player to equip the ability on");
    return;
  }
  AnalyticsHandler::LogDesignEvent(std::string("Abilities:Equipped:") + abilities::AbilityName(abilityType));
  IAbility* ability = abilities::AddAbility(*target, abilityType);
  if (!ability) return;
  // IAbility does not derive from Component, so this casts across to the component side of the
  // same object. CurrentAbility casts back the other way and gives null while the handle is empty.
  currentAbility_ = dynamic_cast<Component*>(ability);
  ability->SetData();
}

IAbility* AbilitiesManager::CurrentAbility() const { return dynamic_cast<IAbility*>(currentAbility_.get()); }
