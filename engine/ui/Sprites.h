#pragma once
// Icons drawn in code at first use: coins, gems, hearts, stars, bombs, ability badges, hands,
// arrows and a few shapes. Each becomes a texture through the TextureProvider.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Textures.h"

namespace engine::ui {

struct Sprite {
  std::string name;
  uint64_t texture = 0;  // TextureProvider id (a GL texture name when the renderer runs)
  Vec2 uv0{0, 0};        // top-left
  Vec2 uv1{1, 1};        // bottom-right
  Vec2 size{64, 64};     // native size in pixels
  std::shared_ptr<const ImageData> pixels;  // kept for tests and re-uploads
};
using SpritePtr = std::shared_ptr<const Sprite>;

class Sprites {
 public:
  // The named icon; an unknown name is reported once and answered with a magenta-and-black
  // checker that is easy to spot on screen.
  static SpritePtr Get(const std::string& name);
  static bool Has(const std::string& name);
  static std::vector<std::string> Names();
  // Wraps pixels made elsewhere (portraits, render textures).
  static SpritePtr FromImage(std::string name, ImageData image);
  // Forgets the cached textures (after a texture provider change).
  static void Clear();
};

}  // namespace engine::ui
