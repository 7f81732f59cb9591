#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class GameObject;
namespace animation {
class Animator;
}
}  // namespace engine
class CharactersData;

// Puts a character's model on a body: under baseTransform, scaled for an adult or a child,
// named, on the body's render layer, and driven by the body's animator.
class CharacterModelData : public engine::Component {
 public:
  float childrenScale = 0.8f;
  float adultScale = 1.f;
  float modelScale = 1.f;
  engine::Ref<engine::GameObject> baseTransform;
  std::shared_ptr<CharactersData> charactersData;
  int characterIndex = 0;
  engine::Ref<engine::GameObject> modelInstance;
  engine::Ref<engine::animation::Animator> baseAnimator;

  virtual void SetCharacterSkin() { TransferAvatar(); }
  // True when a model was placed.
  bool TransferAvatar();
};
