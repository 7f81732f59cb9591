#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Triangle, Diamond and Star are flat icons; DashedRing is Ring broken into twelve dashes.
enum class SpriteShape { Square, Disc, SoftDisc, Ring, Triangle, Diamond, Star, DashedRing };

// A textured or procedural quad at its object's position. With billboard on it always faces the
// camera (rotation about the view axis from `angle`); off, it lies in the object's XY plane.
class SpriteRenderer : public Component {
 public:
  uint64_t texture = 0;           // TextureProvider id; 0 draws `shape`
  SpriteShape shape = SpriteShape::SoftDisc;
  Color color = Color::White();
  float fade = 1.f;               // multiplies the colour's alpha (kept apart so recolouring keeps it)
  Vec2 size{1, 1};                // metres
  float angle = 0;                // degrees
  bool billboard = true;
  bool additive = false;
  int renderLayer = -1;

  int layer() const;
  static const std::vector<SpriteRenderer*>& All();
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
