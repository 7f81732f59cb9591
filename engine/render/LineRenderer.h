#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// A camera-facing ribbon through a list of points (the throw arc, beams). Unlit.
class LineRenderer : public Component {
 public:
  std::vector<Vec3> positions;
  bool useWorldSpace = true;     // false: positions are in the object's local space
  float startWidth = 0.1f, endWidth = 0.1f;
  Color startColor = Color::White(), endColor = Color::White();
  bool additive = false;
  int renderLayer = -1;          // -1 uses the object's layer

  void SetPositions(std::vector<Vec3> p) { positions = std::move(p); }
  void SetPosition(size_t i, const Vec3& p);
  size_t positionCount() const { return positions.size(); }
  void SetPositionCount(size_t n) { positions.resize(n); }
  void SetWidth(float w) { startWidth = endWidth = w; }
  void SetColor(Color c) { startColor = endColor = c; }
  int layer() const;
  Vec3 WorldPoint(size_t i) const;

  static const std::vector<LineRenderer*>& All();
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
