#pragma once
// A reward preview: shows the character updateCurrentCharacter names, in its own animation set.
#include <memory>
#include <vector>

#include "progression/CharacterModelData.h"

namespace engine::animation {
struct OverrideSet;
}
namespace BaseArchitecture::Events {
class GameEventWithInt;
}

class RewardCharacterSpawner : public CharacterModelData {
 public:
  std::vector<std::shared_ptr<const engine::animation::OverrideSet>> animatorOverrideControllers;
  std::shared_ptr<BaseArchitecture::Events::GameEventWithInt> updateCurrentCharacter;

  void OnEnable() override;
  void OnDisable() override;
  void Show(int index);

 private:
  bool subscribed_ = false;
};
