#pragma once
#include <memory>
#include <string>

#include "combatants/Collectable.h"
#include "engine/core/Handle.h"

namespace BaseArchitecture::Variables {
class DBInt;
}

// A healing kit lying in the arena.
class HealingCollectableItem : public Collectable {
 public:
  int healAmount = 20;
  std::string healingSerum = "Combat/HealingSerum";  // effect template where the kit was taken
  std::shared_ptr<BaseArchitecture::Variables::DBInt> onBoardingLevel;
  engine::Ref<engine::GameObject> arrow;

  HealingCollectableItem() { myCollectableType = CollectableType::Health; }
  void Awake() override;
  int HealAmount();
  void OnCollected() override;
  void OnTutorialArrowEnable();
};
