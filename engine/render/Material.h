#pragma once
#include <string>

#include "engine/core/Math.h"

namespace engine {

enum class BlendMode { Opaque, Transparent, Additive };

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
  std::string name;
};

}  // namespace engine
