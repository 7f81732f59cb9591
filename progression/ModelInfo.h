#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class GameObject;
}

// Sits on every character model: which scale factor applies, its catalogue name once placed,
// and the hand point carried bombs attach to.
class ModelInfo : public engine::Component {
 public:
  bool isAdult = true;
  std::string characterName;
  engine::Ref<engine::GameObject> weaponSocket;
  engine::GameObject* GetWeaponSocket() const { return weaponSocket.get(); }
};
