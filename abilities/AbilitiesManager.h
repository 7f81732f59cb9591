#pragma once
#include <memory>

#include "abilities/AbilityType.h"
#include "abilities/IAbility.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class PlayerInventoryManager;

// The human's ability for the match: the one the profile holds, equipped when the match starts.
class AbilitiesManager : public engine::Component {
 public:
  engine::Ref<engine::GameObject> player;
  std::shared_ptr<PlayerInventoryManager> playerInventoryManager;

  void Start() override;
  void EquipAbility(AbilityType abilityType);
  IAbility* CurrentAbility() const;

 private:
  engine::Ref<engine::Component> currentAbility_;
};
