#pragma once
#include <string>

#include "engine/core/Math.h"

namespace engine {

enum class BlendMode { Opaque, Transparent, Additive };

// Surface detail the mesh shader draws from the fragment's position, so no texture is needed.
// Tiles, Turf and Terrain run in world space (pieces line up); the others in the mesh's own
// space, so they move with it. `patternColor` is the second colour, `patternScale` the size of
// one repeat in metres.
enum class SurfacePattern { None, Turf, Tiles, Terrain, Planks, Bricks, Stone, Hoops, Frost, Metal };

// Surface look shared by the mesh kinds. Colour is linear 0..1; opacity multiplies colour.a.
// A material whose effective opacity is below 1 is drawn in the transparent pass.
struct Material {
  Color color = Color::White();
  float opacity = 1.f;
  Color emission = Color::Black();  // added after lighting, alpha ignored
  float emissionIntensity = 1.f;
  float smoothness = 0.35f;         // specular highlight sharpness and strength
  bool unlit = false;               // colour as is, no light or shadow
  BlendMode blend = BlendMode::Opaque;  // Opaque still switches to Transparent when faded
  SurfacePattern pattern = SurfacePattern::None;
  Color patternColor = Color::Black();
  float patternScale = 1.f;
  std::string name;
};

}  // namespace engine
