/*
 * Paints a character's portrait into an RGBA buffer and caches the sprite made from it. Paint
 * stacks shapes from back to front: tile, body, head, face, accessory. Each shape is a signed
 * distance function, negative inside, which Canvas::Fill samples at pixel centres. Positions are
 * fractions of the canvas size with y growing downwards, so the order of the Fill calls decides
 * what covers what.
 */
#include "progression/CharacterPortrait.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

struct Canvas {
  engine::ImageData img;
  explicit Canvas(int n) {
    img.width = img.height = n;
    img.rgba.assign(size_t(n * n * 4), 0);
  }
  // Blends `c` into every pixel where the signed distance (in pixels) is below zero, with one
  // pixel of soft edge.
  template <class Sdf>
  void Fill(engine::Color c, Sdf sdf) {
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        // The half-pixel offset samples the pixel's centre.
        float d = sdf(float(x) + 0.5f, float(y) + 0.5f);
        // Coverage runs from full at a distance of -0.5 to none at 0.5; a pixel centred on the
        // outline gets half of the colour's alpha.
        float a = std::clamp(0.5f - d, 0.f, 1.f) * c.a;
        if (a <= 0) continue;
        uint8_t* p = &img.rgba[size_t((y * img.width + x) * 4)];
        auto mix = [&](uint8_t& dst, float src) {
          dst = uint8_t(std::lround(float(dst) * (1 - a) + std::clamp(src, 0.f, 1.f) * 255.f * a));
        };
        mix(p[0], c.r);
        mix(p[1], c.g);
        mix(p[2], c.b);
        // Alpha only grows: the new coverage takes its share of what is still transparent. Half
        // coverage over 0 gives 127, and half again gives 191.
        p[3] = uint8_t(std::min(255.f, float(p[3]) + a * float(255 - p[3])));
      }
  }
};

float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
// The sign and the zero line are exact, but the distance is scaled by the shorter radius. With
// radii 10 and 5, a point 20 to the right of the centre gives 5, not the true 10.
float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
  float k = std::hypot((x - cx) / rx, (y - cy) / ry);
  return (k - 1) * std::min(rx, ry);
}
float Box(float x, float y, float cx, float cy, float hx, float hy, float round = 0) {
  // The box shrinks by the corner radius and the last term below grows it back, which rounds the
  // corners without changing the outer size.
  float dx = std::abs(x - cx) - hx + round, dy = std::abs(y - cy) - hy + round;
  return std::hypot(std::max(dx, 0.f), std::max(dy, 0.f)) + std::min(std::max(dx, dy), 0.f) - round;
}
// A triangle pointing up with its apex at (ax, ay), half width w at height h below.
float Spike(float x, float y, float ax, float ay, float w, float h) {
  // Rows above the apex or below the base return 1, which Fill treats as outside.
  if (y < ay || y > ay + h) return 1;
  float half = w * (y - ay) / h;
  return std::abs(x - ax) - half;
}
// Scales the colour only; alpha stays.
engine::Color Shade(engine::Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

}  // namespace

engine::ImageData CharacterPortrait::Paint(const CharacterModelLook& look) {
  const float n = float(kSize);
  Canvas cv(kSize);
  // Tile: a rounded square in a darkened accent, lighter in its upper half.
  cv.Fill(Shade(look.accent, 0.45f), [&](float x, float y) { return Box(x, y, n / 2, n / 2, n / 2 - 2, n / 2 - 2, 18); });
  // The highlight spans y from about 10 to 67 on the 128-pixel canvas.
  cv.Fill({1, 1, 1, 0.12f}, [&](float x, float y) { return Box(x, y, n / 2, n * 0.3f, n / 2 - 8, n * 0.22f, 14); });

  const bool child = !look.isAdult;
  float shoulders = 0.34f;
  float headR = child ? 0.24f : 0.2f;
  if (look.silhouette == "Stocky") shoulders = 0.42f;
  else if (look.silhouette == "Slim") shoulders = 0.27f;
  else if (look.silhouette == "Round") shoulders = 0.4f;
  else if (look.silhouette == "BigHead") headR += 0.05f;
  // A child's head is larger but sits lower, so its top is at 0.26 of the canvas for both ages
  // (0.5 - 0.24 and 0.46 - 0.2), about 33 pixels down.
  const float headY = n * (child ? 0.5f : 0.46f);

  // Body with a belly patch, clipped by the tile.
  cv.Fill(look.body, [&](float x, float y) {
    // The maximum of two distances is their overlap. The ellipse's centre lies below the canvas,
    // so just its upper part shows, starting at 0.68 of the height.
    return std::max(Ellipse(x, y, n / 2, n * 1.02f, n * shoulders, n * 0.34f), Box(x, y, n / 2, n / 2, n / 2 - 3, n / 2 - 3, 16));
  });
  cv.Fill(look.accent, [&](float x, float y) {
    return std::max(Box(x, y, n / 2, n * 0.95f, n * 0.1f, n * 0.1f, 4), Box(x, y, n / 2, n / 2, n / 2 - 3, n / 2 - 3, 16));
  });
  // Head, eyes and a small smile.
  cv.Fill(Shade(look.skin, 0.8f), [&](float x, float y) { return Circle(x, y, n / 2, headY + 2, n * headR); });
  cv.Fill(look.skin, [&](float x, float y) { return Circle(x, y, n / 2, headY, n * headR); });
  for (float ex : {-0.07f, 0.07f})
    cv.Fill({0.08f, 0.08f, 0.1f, 1}, [&](float x, float y) { return Circle(x, y, n * (0.5f + ex), headY, n * 0.028f); });
  cv.Fill({0.45f, 0.15f, 0.15f, 1}, [&](float x, float y) {
    // The second term cuts away what lies above a line near the ellipse's middle, leaving a mouth
    // with a flat top.
    return std::max(Ellipse(x, y, n / 2, headY + n * 0.075f, n * 0.06f, n * 0.03f), headY + n * 0.07f - y);
  });

  // The accessory on top of the head.
  const engine::Color a = look.accent;
  // Accessories hang from this point, so they follow the head size: BigHead moves it up by 6.4
  // pixels. A name that matches no branch draws nothing.
  const float top = headY - n * headR;
  const std::string& acc = look.accessory;
  if (acc == "Cap") {
    cv.Fill(a, [&](float x, float y) { return std::max(Circle(x, y, n / 2, top + n * 0.08f, n * headR * 0.95f), y - (top + n * 0.07f)); });
    cv.Fill(Shade(a, 0.8f), [&](float x, float y) { return Box(x, y, n / 2 + n * 0.1f, top + n * 0.07f, n * 0.16f, n * 0.018f, 2); });
  } else if (acc == "Crown") {
    cv.Fill(a, [&](float x, float y) { return Box(x, y, n / 2, top + n * 0.01f, n * 0.13f, n * 0.04f); });
    // The spikes end at 0.02 of the canvas above the head's top and the band starts at 0.03, so
    // they overlap without a gap.
    for (float sx : {-0.1f, 0.f, 0.1f})
      cv.Fill(a, [&](float x, float y) { return Spike(x, y, n * (0.5f + sx), top - n * 0.1f, n * 0.045f, n * 0.08f); });
  } else if (acc == "Horns") {
    for (float sx : {-0.12f, 0.12f})
      cv.Fill(a, [&](float x, float y) { return Spike(x, y, n * (0.5f + sx * 1.2f), top - n * 0.1f, n * 0.04f, n * 0.13f); });
  } else if (acc == "Halo") {
    cv.Fill(a, [&](float x, float y) {
      // Taking the absolute value turns the filled ellipse into a ring around its outline. The
      // scaled distance makes it about 1.5 pixels to either side at the top but nearly 6 at the
      // ends.
      return std::abs(Ellipse(x, y, n / 2, top - n * 0.06f, n * 0.15f, n * 0.04f)) - n * 0.012f;
    });
  } else if (acc == "Antenna") {
    cv.Fill(look.limbs, [&](float x, float y) { return Box(x, y, n / 2, top - n * 0.06f, n * 0.008f, n * 0.06f); });
    cv.Fill(a, [&](float x, float y) { return Circle(x, y, n / 2, top - n * 0.13f, n * 0.035f); });
  } else if (acc == "Bow") {
    for (float sx : {-0.05f, 0.05f})
      cv.Fill(a, [&](float x, float y) { return Ellipse(x, y, n * (0.5f + sx), top + n * 0.01f, n * 0.05f, n * 0.03f); });
  } else if (acc == "TopHat") {
    cv.Fill(a, [&](float x, float y) { return Box(x, y, n / 2, top - n * 0.08f, n * 0.1f, n * 0.1f); });
    cv.Fill(a, [&](float x, float y) { return Box(x, y, n / 2, top + n * 0.02f, n * 0.18f, n * 0.015f); });
  }
  return cv.img;
}

engine::ui::SpritePtr CharacterPortrait::Get(const std::string& characterName, const CharacterModelLook& look) {
  // Keyed on the texture provider too: a renderer installed later needs its own upload.
  static std::map<std::pair<std::string, engine::TextureProvider*>, engine::ui::SpritePtr> cache;
  // The look is not part of the key: once a name is cached for a provider, a different look does
  // not repaint it.
  auto key = std::make_pair(ResourcePath(characterName), &engine::TextureProvider::Get());
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  auto sprite = engine::ui::Sprites::FromImage(key.first, Paint(look));
  cache[key] = sprite;
  return sprite;
}
