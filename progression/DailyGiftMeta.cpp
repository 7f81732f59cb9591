/*
 * Turns authored colours into six small pictures, computed pixel by pixel. Deserialize fills the
 * image fields from the asset's JSON. Sprite then looks a picture up by field name, has Paint draw
 * it, and keeps the result in drawn_ so that later requests skip the drawing. The outlines are
 * distance functions, negative inside the shape, which Paint converts into smooth edges.
 */
#include "progression/DailyGiftMeta.h"

#include <algorithm>
#include <cmath>

namespace {

// The order here must match the slots arrays in Deserialize and Find: names and members are paired
// by index alone, so a swap would load or return the wrong picture.
constexpr const char* kFields[] = {"unlockedClaimedBg", "unlockedClaimedTag", "unlockedBg",
                                   "lockedBg",          "unlockedTag",        "lockedTag"};

// Signed distance to a rounded box centred on the origin. At the middle of a tile (hx 89, hy 113,
// r 26) qx is -63 and qy -87, giving -63 - 26 = -89, the distance to the nearest side.
float RoundBox(float x, float y, float hx, float hy, float r) {
  float qx = std::abs(x) - hx + r, qy = std::abs(y) - hy + r;
  float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

// A ribbon: a band with a notch cut into each end.
float Ribbon(float x, float y, float hx, float hy) {
  float band = std::max(std::abs(x) - hx, std::abs(y) - hy);
  float notchDepth = hy * 0.9f;
  float nx = hx - std::abs(x);                 // distance in from the end
  // The cut is deepest at mid-height and shrinks to nothing at the top and bottom edges. With hy
  // 27 it reaches 24.3 pixels in at y = 0.
  float notch = notchDepth * (1 - std::abs(y) / hy) - nx;  // > 0 inside the notch
  return std::max(band, notch);
}

engine::Color Mix(engine::Color a, engine::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void DailyGiftMeta::Deserialize(const engine::AssetReader& r) {
  DailyGiftImage* slots[] = {&unlockedClaimedBg, &unlockedClaimedTag, &unlockedBg, &lockedBg, &unlockedTag, &lockedTag};
  for (size_t i = 0; i < std::size(kFields); ++i) {
    const char* field = kFields[i];
    if (!r.Has(field) || !r.json().at(field).is_object()) r.Fail(field, "must be an object describing the picture");
    auto ir = r.Child(r.json().at(field), field);
    DailyGiftImage img;
    std::string kind;
    ir.Require("kind", kind);
    if (kind == "tile") img.kind = DailyGiftImage::Kind::Tile;
    else if (kind == "tag") img.kind = DailyGiftImage::Kind::Tag;
    else ir.Fail("kind", "must be \"tile\" or \"tag\"");
    ir.Require("top", img.top);
    // Bottom starts as a copy of top, so a picture authored with one colour is a flat fill.
    img.bottom = img.top;
    ir.Read("bottom", img.bottom);
    ir.Read("border", img.border);
    *slots[i] = img;
  }
}

const DailyGiftImage* DailyGiftMeta::Find(const std::string& field) const {
  const DailyGiftImage* slots[] = {&unlockedClaimedBg, &unlockedClaimedTag, &unlockedBg, &lockedBg, &unlockedTag, &lockedTag};
  for (size_t i = 0; i < std::size(kFields); ++i)
    if (field == kFields[i]) return slots[i];
  return nullptr;
}

engine::ui::SpritePtr DailyGiftMeta::Sprite(const std::string& field) const {
  if (auto it = drawn_.find(field); it != drawn_.end()) return it->second;
  const DailyGiftImage* img = Find(field);
  if (!img) return engine::ui::Sprites::Get(field);  // reported as a missing sprite
  auto s = engine::ui::Sprites::FromImage("DailyGift/" + field, Paint(*img));
  drawn_[field] = s;
  return s;
}

engine::ImageData DailyGiftMeta::Paint(const DailyGiftImage& image) {
  const bool tile = image.kind == DailyGiftImage::Kind::Tile;
  const int w = tile ? 180 : 200, h = tile ? 228 : 56;
  engine::ImageData out;
  out.width = w;
  out.height = h;
  out.rgba.assign(size_t(w) * size_t(h) * 4, 0);
  // One pixel is kept free on every side so the softened edge isn't cut off by the image bounds.
  const float hx = float(w) * 0.5f - 1, hy = float(h) * 0.5f - 1;
  const float border = tile ? 6.f : 0.f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float px = float(x) + 0.5f - float(w) * 0.5f, py = float(y) + 0.5f - float(h) * 0.5f;
      float d = tile ? RoundBox(px, py, hx, hy, 26.f) : Ribbon(px, py, hx, hy);
      // Coverage falls from 1 to 0 across one pixel: d = -0.5 is full, 0 is half, 0.5 is empty.
      float cover = std::clamp(0.5f - d, 0.f, 1.f);
      if (cover <= 0) continue;
      float t = float(y) / float(h - 1);
      engine::Color c = Mix(image.top, image.bottom, t);
      if (tile) {
        // A soft highlight along the top third, and the rim.
        if (t < 0.32f) c = Mix(c, engine::Color::White(), 0.12f * (1 - t / 0.32f));
        // Full strength at the edge, half at 6 pixels in, none from 6.5.
        float rim = std::clamp(0.5f - (-d - border), 0.f, 1.f);
        c = Mix(c, image.border, rim * image.border.a);
        // Mix blends alpha too, so a half-transparent border would thin an opaque tile to 0.75
        // where the rim is at half strength and more at the edge; this holds it at the top
        // colour's alpha.
        c.a = std::max(c.a, image.top.a);
      } else if (std::abs(py) > hy - 5) {
        c = Mix(c, engine::Color::Black(), 0.18f);  // a darker hem on the ribbon's edges
      }
      uint8_t* p = out.rgba.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
      p[0] = uint8_t(std::clamp(c.r, 0.f, 1.f) * 255.f + 0.5f);
      p[1] = uint8_t(std::clamp(c.g, 0.f, 1.f) * 255.f + 0.5f);
      p[2] = uint8_t(std::clamp(c.b, 0.f, 1.f) * 255.f + 0.5f);
      p[3] = uint8_t(std::clamp(c.a * cover, 0.f, 1.f) * 255.f + 0.5f);
    }
  return out;
}
