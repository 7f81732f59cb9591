#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class MeshRenderer;
}

// An outline around a model: each part gets an inside-out shell a little larger than itself, so
// only the rim around the visible silhouette shows (parts hidden behind others stay hidden).
class ModelOutline : public engine::Component {
 public:
  engine::Color outlineColor{0.05f, 0.05f, 0.08f, 1.f};
  float outlineWidth = 2.f;  // in hundredths of the part's size

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Rebuilds the shells (after the model or the width changed).
  void Refresh();
  size_t shellCount() const { return shells_.size(); }

 private:
  void Clear();
  std::vector<engine::Ref<engine::MeshRenderer>> shells_;
};
