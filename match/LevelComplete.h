#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class MeshRenderer;
class Collider;
}  // namespace engine

// A finish bar: once reached it stops blocking and turns green.
class LevelComplete : public engine::Component {
 public:
  engine::Ref<engine::MeshRenderer> barColor;
  engine::Ref<engine::Collider> barCollider;

  void Awake() override;
  // Editor-bound (a trigger or button); nothing in code calls it.
  void LoadNextLevel();
};
