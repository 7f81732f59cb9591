#pragma once
#include <memory>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "progression/CharacterModelData.h"

class PlayerInventoryManager;

// The player's body in a match: wears the profile's selected character with an outline and
// carries its bombs in the model's hand.
class CharacterSpawner : public CharacterModelData {
 public:
  std::shared_ptr<PlayerInventoryManager> playerInventoryManager;
  engine::Color characterOutlineColor{0.06f, 0.06f, 0.1f, 1.f};
  float outlineWidth = 2.f;
  engine::Ref<engine::GameObject> bombsInHand;

  void Start() override;
  void SetCharacterSkin() override;
};
