/*
 * Draws the UI's icons in code and hands them out by name as sprites. A paint function stacks
 * coloured layers on a Painter, bottom first, each shape given as a signed distance that also
 * yields its soft edge. The finished pixels are rounded to 8-bit RGBA, uploaded as a texture and
 * kept beside it on the sprite. Sprites::Get paints an icon on first request and afterwards
 * answers from one shared cache, which Sprites::Clear empties. Unknown names share a checker
 * sprite. Coordinates run from 0 to 1 with y pointing down.
 */
#include "engine/ui/Sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "engine/core/Log.h"

namespace engine::ui {
namespace {

constexpr float kPi = 3.14159265f;
using Sdf = std::function<float(Vec2)>;  // signed distance in icon units (0..1 across), < 0 inside

float Circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }
// half includes the rounding, so a larger round does not widen the box. With half 0.46 and round
// 0.14 the centre gives -0.32 - 0.14 = -0.46, and the middle of a side gives 0.14 - 0.14 = 0. The
// length term measures outside the corners, the min term the depth inside.
float Box(Vec2 p, Vec2 c, Vec2 half, float round = 0) {
  Vec2 q = glm::abs(p - c) - half + Vec2(round);
  return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - round;
}
float Segment(Vec2 p, Vec2 a, Vec2 b, float r) {
  Vec2 pa = p - a, ba = b - a;
  // Projects p onto the line and clamps to the ends, which gives the stroke round caps. a and b
  // must differ, or this divides by zero.
  float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
  return glm::length(pa - ba * h) - r;
}
// Exact distance to a polygon (any simple polygon).
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
  // d stays a squared distance until the return, saving a square root per edge. v must not be
  // empty, and neighbouring points must differ because the loop divides by the squared edge
  // length.
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vec2 e = v[j] - v[i], w = p - v[i];
    Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
    d = std::min(d, glm::dot(b, b));
    // Even-odd test: the sign flips for each edge that crosses the horizontal ray from p, so
    // either winding works. Pairing >= with < counts a vertex lying exactly at p.y once, not
    // twice.
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}
// Alternates outer and inner radii, so 5 points make 10 vertices 36 degrees apart. With y down,
// the default rot of -90 degrees puts the first tip at the top.
std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner, int points, float rot = -kPi / 2) {
  std::vector<Vec2> v;
  for (int i = 0; i < points * 2; ++i) {
    float a = rot + float(i) * kPi / float(points);
    float r = i % 2 == 0 ? outer : inner;
    v.push_back(c + Vec2(std::cos(a), std::sin(a)) * r);
  }
  return v;
}
float Union(float a, float b) { return std::min(a, b); }
// Removes b from a by intersecting a with the outside of b.
float Cut(float a, float b) { return std::max(a, -b); }

struct Rgba {
  float r, g, b, a;
};
Rgba Hex(uint32_t rgb, float a = 1) {
  return {float((rgb >> 16) & 255) / 255.f, float((rgb >> 8) & 255) / 255.f, float(rgb & 255) / 255.f, a};
}

// Paints layers of shapes over a transparent square, anti-aliased by distance.
class Painter {
 public:
  // Pixels hold straight alpha, not premultiplied, and start fully transparent.
  explicit Painter(int size) : n_(size), px_(size_t(size * size), {0, 0, 0, 0}) {}
  void Layer(const Sdf& sdf, Rgba c) { Layer(sdf, [c](Vec2) { return c; }); }
  void Layer(const Sdf& sdf, const std::function<Rgba(Vec2)>& shade) {
    float pix = 1.f / float(n_);
    for (int y = 0; y < n_; ++y)
      for (int x = 0; x < n_; ++x) {
        // Samples at the pixel centre, so shapes stay symmetric in the grid.
        Vec2 p((float(x) + 0.5f) * pix, (float(y) + 0.5f) * pix);
        float d = sdf(p) / pix;
        // d is in pixels here: an edge through the centre covers 0.5, half a pixel inside covers
        // 1, half a pixel outside 0. The ramp is one pixel wide only where the sdf is close to a
        // true distance near its edge.
        float cov = std::clamp(0.5f - d, 0.f, 1.f);
        if (cov <= 0) continue;
        Rgba c = shade(p);
        float a = c.a * cov;
        Rgba& o = px_[size_t(y * n_ + x)];
        // Source-over blending. Dividing by oa below undoes the alpha weighting: half coverage on
        // an empty pixel stores alpha 0.5 with the full colour, so rims do not darken.
        float oa = a + o.a * (1 - a);
        // Both alphas can be zero when shade returns a transparent colour, and the divisions below
        // need oa above zero.
        if (oa <= 0) continue;
        o.r = (c.r * a + o.r * o.a * (1 - a)) / oa;
        o.g = (c.g * a + o.g * o.a * (1 - a)) / oa;
        o.b = (c.b * a + o.b * o.a * (1 - a)) / oa;
        o.a = oa;
      }
  }
  ImageData Image() const {
    ImageData img;
    img.width = img.height = n_;
    img.rgba.resize(size_t(n_ * n_ * 4));
    for (size_t i = 0; i < px_.size(); ++i) {
      // The clamp keeps the cast to a byte from wrapping, and lround rounds to nearest: 0.5
      // becomes 128.
      img.rgba[i * 4 + 0] = uint8_t(std::lround(std::clamp(px_[i].r, 0.f, 1.f) * 255));
      img.rgba[i * 4 + 1] = uint8_t(std::lround(std::clamp(px_[i].g, 0.f, 1.f) * 255));
      img.rgba[i * 4 + 2] = uint8_t(std::lround(std::clamp(px_[i].b, 0.f, 1.f) * 255));
      img.rgba[i * 4 + 3] = uint8_t(std::lround(std::clamp(px_[i].a, 0.f, 1.f) * 255));
    }
    return img;
  }

 private:
  int n_;
  std::vector<Rgba> px_;
};

// A vertical gradient helper for a bit of depth.
std::function<Rgba(Vec2)> Grad(Rgba top, Rgba bottom, float y0 = 0, float y1 = 1) {
  // Captures by value because the returned function outlives this call's arguments.
  return [=](Vec2 p) {
    // Colours hold steady beyond y0 and y1, which must differ. The default range spans the icon
    // rather than the shape: a disc from y 0.1 to 0.9 shows just the middle 80% of the gradient.
    float t = std::clamp((p.y - y0) / (y1 - y0), 0.f, 1.f);
    return Rgba{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t,
                top.a + (bottom.a - top.a) * t};
  };
}

const Vec2 C0(0.5f, 0.5f);

// A translucent white highlight; call it after the layers it should brighten.
void Shine(Painter& p, Vec2 c, float r) {
  p.Layer([=](Vec2 q) { return Circle(q, c, r); }, Rgba{1, 1, 1, 0.45f});
}

void Coin(Painter& p) {
  p.Layer([](Vec2 q) { return Circle(q, C0, 0.46f); }, Hex(0xB8860B));
  p.Layer([](Vec2 q) { return Circle(q, C0, 0.40f); }, Grad(Hex(0xFFE066), Hex(0xF4B400)));
  // Taking abs of a distance and subtracting a half width turns a disc into a ring, here covering
  // radii 0.292 to 0.328.
  p.Layer([](Vec2 q) { return std::abs(Circle(q, C0, 0.31f)) - 0.018f; }, Hex(0xC99700));
  auto star = StarPoints(C0, 0.2f, 0.09f, 5);
  p.Layer([star](Vec2 q) { return Polygon(q, star); }, Hex(0xFFF3B0));
  Shine(p, {0.36f, 0.3f}, 0.06f);
}

void Gem(Painter& p) {
  std::vector<Vec2> outline = {{0.3f, 0.16f}, {0.7f, 0.16f}, {0.92f, 0.4f}, {0.5f, 0.9f}, {0.08f, 0.4f}};
  // Subtracting from a distance grows the shape and rounds its corners. The 0.02 here, about 2.5
  // pixels at size 128, stays visible as an outline once the body is painted over it.
  p.Layer([=](Vec2 q) { return Polygon(q, outline) - 0.02f; }, Hex(0x0B6E8A));
  p.Layer([=](Vec2 q) { return Polygon(q, outline); }, Hex(0x22C3E6));
  // The crown, table and facet reuse corners of the outline and meet at y 0.4, so moving one point
  // means moving its twins.
  std::vector<Vec2> crown = {{0.3f, 0.16f}, {0.7f, 0.16f}, {0.92f, 0.4f}, {0.08f, 0.4f}};
  p.Layer([=](Vec2 q) { return Polygon(q, crown); }, Hex(0x7FE7FF));
  std::vector<Vec2> table = {{0.38f, 0.16f}, {0.62f, 0.16f}, {0.7f, 0.4f}, {0.3f, 0.4f}};
  p.Layer([=](Vec2 q) { return Polygon(q, table); }, Hex(0xC8F6FF));
  std::vector<Vec2> facet = {{0.3f, 0.4f}, {0.7f, 0.4f}, {0.5f, 0.9f}};
  p.Layer([=](Vec2 q) { return Polygon(q, facet); }, Hex(0x3FD6F5));
  Shine(p, {0.42f, 0.26f}, 0.035f);
}

float HeartSdf(Vec2 q, float s = 1) {
  Vec2 c(0.5f, 0.52f);
  // Scales about c by sampling the full-size heart at an enlarged offset: with s 0.8, a point 0.2
  // away is looked up at 0.25. The final * s turns the result back into icon units, keeping the
  // edge one pixel soft.
  Vec2 p = (q - c) / s + c;
  float a = Circle(p, {0.33f, 0.38f}, 0.2f);
  float b = Circle(p, {0.67f, 0.38f}, 0.2f);
  std::vector<Vec2> tri = {{0.14f, 0.46f}, {0.86f, 0.46f}, {0.5f, 0.88f}};
  return Union(Union(a, b), Polygon(p, tri)) * s;
}

void Heart(Painter& p) {
  p.Layer([](Vec2 q) { return HeartSdf(q) - 0.02f; }, Hex(0x8E1B2C));
  p.Layer([](Vec2 q) { return HeartSdf(q, 0.94f); }, Grad(Hex(0xFF5A6E), Hex(0xD91E3A)));
  Shine(p, {0.32f, 0.34f}, 0.06f);
}

void Star(Painter& p) {
  // A five-pointed star reaches 0.47 above its centre but only about 0.38 below, so the 0.03 shift
  // brings it nearer the middle.
  auto outer = StarPoints(C0 + Vec2(0, 0.03f), 0.47f, 0.21f, 5);
  auto inner = StarPoints(C0 + Vec2(0, 0.03f), 0.4f, 0.17f, 5);
  p.Layer([=](Vec2 q) { return Polygon(q, outer) - 0.01f; }, Hex(0xC77C00));
  p.Layer([=](Vec2 q) { return Polygon(q, inner); }, Grad(Hex(0xFFE36B), Hex(0xFFB000)));
}

// Order matters: the body covers the lower ends of the fuse and cap, and the spark goes on last
// over the fuse tip.
void BombBody(Painter& p, Rgba body, Rgba band) {
  p.Layer([](Vec2 q) { return Segment(q, {0.6f, 0.28f}, {0.74f, 0.12f}, 0.035f); }, Hex(0x8B5A2B));
  p.Layer([](Vec2 q) { return Box(q, {0.6f, 0.3f}, {0.08f, 0.06f}, 0.02f); }, Hex(0x444444));
  p.Layer([](Vec2 q) { return Circle(q, {0.46f, 0.58f}, 0.34f); }, body);
  // The max intersects the strip from y 0.55 to 0.65 with the body, so the band ends at the round
  // edge.
  p.Layer([](Vec2 q) { return std::max(Circle(q, {0.46f, 0.58f}, 0.34f), std::abs(q.y - 0.6f) - 0.05f); }, band);
  Shine(p, {0.34f, 0.46f}, 0.07f);
  auto spark = StarPoints({0.76f, 0.11f}, 0.1f, 0.04f, 6);
  p.Layer([=](Vec2 q) { return Polygon(q, spark); }, Hex(0xFFB020));
  auto core = StarPoints({0.76f, 0.11f}, 0.05f, 0.02f, 6);
  p.Layer([=](Vec2 q) { return Polygon(q, core); }, Hex(0xFFF5B0));
}

void Bomb(Painter& p) { BombBody(p, Hex(0x2A2A33), Hex(0x3A3A48)); }
void IceBomb(Painter& p) {
  BombBody(p, Hex(0x6EC8FF), Hex(0xA8E4FF));
  // Three strokes through the body's centre at 0, 60 and 120 degrees give six arms.
  for (int i = 0; i < 3; ++i) {
    float a = float(i) * kPi / 3;
    Vec2 d(std::cos(a) * 0.2f, std::sin(a) * 0.2f);
    p.Layer([=](Vec2 q) { return Segment(q, Vec2(0.46f, 0.58f) - d, Vec2(0.46f, 0.58f) + d, 0.018f); }, Hex(0xFFFFFF));
  }
}
void StingerBomb(Painter& p) {
  BombBody(p, Hex(0x7B3FC4), Hex(0xFFD23F));
  std::vector<Vec2> sting = {{0.4f, 0.86f}, {0.52f, 0.86f}, {0.46f, 0.99f}};
  p.Layer([=](Vec2 q) { return Polygon(q, sting); }, Hex(0x2A1A40));
}

void Badge(Painter& p, uint32_t top, uint32_t bottom) {
  p.Layer([](Vec2 q) { return Box(q, C0, {0.46f, 0.46f}, 0.14f); }, Hex(0x1E2233));
  p.Layer([](Vec2 q) { return Box(q, C0, {0.42f, 0.42f}, 0.12f); }, Grad(Hex(top), Hex(bottom)));
}

void AbilityDamage(Painter& p) {  // a blast burst
  Badge(p, 0xFF7A45, 0xD9381E);
  auto burst = StarPoints(C0, 0.34f, 0.18f, 8, 0);
  p.Layer([=](Vec2 q) { return Polygon(q, burst); }, Hex(0xFFE066));
  p.Layer([](Vec2 q) { return Circle(q, C0, 0.12f); }, Hex(0xFFFFFF));
}
void AbilityCarry(Painter& p) {  // two bombs stacked
  Badge(p, 0x5BC0EB, 0x2D7DD2);
  // Each bomb is finished before the next, so the second one's white rim separates it from the
  // first where they overlap.
  for (Vec2 c : {Vec2(0.38f, 0.6f), Vec2(0.62f, 0.44f)}) {
    p.Layer([=](Vec2 q) { return Circle(q, c, 0.17f) - 0.02f; }, Hex(0xFFFFFF));
    p.Layer([=](Vec2 q) { return Circle(q, c, 0.17f); }, Hex(0x2A2A33));
    p.Layer([=](Vec2 q) { return Circle(q, c + Vec2(-0.06f, -0.06f), 0.04f); }, Rgba{1, 1, 1, 0.5f});
  }
}
void AbilityShield(Painter& p) {
  Badge(p, 0x8BD17C, 0x3FA34D);
  std::vector<Vec2> shield = {{0.24f, 0.22f}, {0.76f, 0.22f}, {0.76f, 0.5f}, {0.5f, 0.84f}, {0.24f, 0.5f}};
  p.Layer([=](Vec2 q) { return Polygon(q, shield) - 0.01f; }, Hex(0xFFFFFF));
  std::vector<Vec2> inner = {{0.3f, 0.27f}, {0.7f, 0.27f}, {0.7f, 0.49f}, {0.5f, 0.76f}, {0.3f, 0.49f}};
  p.Layer([=](Vec2 q) { return Polygon(q, inner); }, Hex(0x2E7D32));
}
void AbilityRegen(Painter& p) {
  Badge(p, 0xFF8FB1, 0xE0457B);
  p.Layer([](Vec2 q) { return HeartSdf(q, 0.8f); }, Hex(0xFFFFFF));
  p.Layer([](Vec2 q) { return Union(Box(q, {0.5f, 0.5f}, {0.05f, 0.14f}), Box(q, {0.5f, 0.5f}, {0.14f, 0.05f})); },
          Hex(0xE0457B));
}
void AbilityRange(Painter& p) {
  Badge(p, 0xB388FF, 0x7C4DFF);
  for (float r : {0.32f, 0.21f}) p.Layer([=](Vec2 q) { return std::abs(Circle(q, C0, r)) - 0.03f; }, Hex(0xFFFFFF));
  p.Layer([](Vec2 q) { return Circle(q, C0, 0.08f); }, Hex(0xFFFFFF));
}
void AbilityPull(Painter& p) {  // a magnet
  Badge(p, 0xFFD54F, 0xFFA000);
  auto magnet = [](Vec2 q) {
    float ring = std::abs(Circle(q, {0.5f, 0.5f}, 0.2f)) - 0.08f;
    return std::max(ring, -(q.y - 0.5f));  // keep the lower half: a U
  };
  // The arms span x 0.22 to 0.38 and 0.62 to 0.78, the same as the ring's two sides, and end at y
  // 0.5 where the half ring begins.
  auto arms = [](Vec2 q) {
    return Union(Box(q, {0.3f, 0.38f}, {0.08f, 0.12f}), Box(q, {0.7f, 0.38f}, {0.08f, 0.12f}));
  };
  p.Layer([=](Vec2 q) { return Union(magnet(q), arms(q)); }, Hex(0xD32F2F));
  p.Layer([](Vec2 q) { return Union(Box(q, {0.3f, 0.3f}, {0.08f, 0.05f}), Box(q, {0.7f, 0.3f}, {0.08f, 0.05f})); },
          Hex(0xEEEEEE));
}

void Hand(Painter& p) {  // a pointing hand, index finger up
  auto shape = [](Vec2 q) {
    float palm = Box(q, {0.52f, 0.68f}, {0.2f, 0.18f}, 0.08f);
    float finger = Segment(q, {0.4f, 0.18f}, {0.4f, 0.6f}, 0.075f);
    float thumb = Segment(q, {0.3f, 0.62f}, {0.2f, 0.5f}, 0.065f);
    return Union(Union(palm, finger), thumb);
  };
  // Outlines the union rather than each part, so no dark seams appear between finger, thumb and
  // palm.
  p.Layer([=](Vec2 q) { return shape(q) - 0.03f; }, Hex(0x3B2A20));
  p.Layer([=](Vec2 q) { return shape(q); }, Grad(Hex(0xFFE0C2), Hex(0xF5B98A)));
  for (float x : {0.5f, 0.6f}) p.Layer([=](Vec2 q) { return Segment(q, {x, 0.56f}, {x, 0.66f}, 0.008f); }, Hex(0xC98B5E));
}

void Arrow(Painter& p) {  // points right
  std::vector<Vec2> a = {{0.08f, 0.38f}, {0.55f, 0.38f}, {0.55f, 0.18f}, {0.94f, 0.5f},
                         {0.55f, 0.82f}, {0.55f, 0.62f}, {0.08f, 0.62f}};
  p.Layer([=](Vec2 q) { return Polygon(q, a) - 0.03f; }, Rgba{0, 0, 0, 0.35f});
  p.Layer([=](Vec2 q) { return Polygon(q, a); }, Hex(0xFFFFFF));
}

void Trophy(Painter& p) {
  auto cup = [](Vec2 q) {
    // The max cuts the circle flat at y 0.5; the box on the next line squares off its upper part
    // up to a straight rim.
    float bowl = std::max(Circle(q, {0.5f, 0.3f}, 0.28f), q.y - 0.5f);
    bowl = Union(bowl, Box(q, {0.5f, 0.16f}, {0.28f, 0.14f}));
    float handles = Union(std::abs(Circle(q, {0.22f, 0.32f}, 0.1f)) - 0.03f, std::abs(Circle(q, {0.78f, 0.32f}, 0.1f)) - 0.03f);
    float stem = Box(q, {0.5f, 0.64f}, {0.05f, 0.1f});
    float base = Box(q, {0.5f, 0.82f}, {0.2f, 0.07f}, 0.02f);
    return Union(Union(bowl, handles), Union(stem, base));
  };
  p.Layer([=](Vec2 q) { return cup(q) - 0.02f; }, Hex(0x9C6B00));
  p.Layer([=](Vec2 q) { return cup(q); }, Grad(Hex(0xFFE066), Hex(0xE09B00)));
  Shine(p, {0.38f, 0.22f}, 0.05f);
}

void Lock(Painter& p) {
  // The shackle is cut at y 0.45 and the body starts at 0.44, so the body painted next hides the
  // cut ends.
  p.Layer([](Vec2 q) { return std::max(std::abs(Circle(q, {0.5f, 0.42f}, 0.17f)) - 0.05f, q.y - 0.45f); }, Hex(0xB0BEC5));
  p.Layer([](Vec2 q) { return Box(q, {0.5f, 0.64f}, {0.26f, 0.2f}, 0.05f); }, Grad(Hex(0xFFCA28), Hex(0xF9A825)));
  p.Layer([](Vec2 q) { return Union(Circle(q, {0.5f, 0.6f}, 0.05f), Box(q, {0.5f, 0.7f}, {0.02f, 0.07f})); }, Hex(0x5D4037));
}

void Gear(Painter& p) {
  auto g = [](Vec2 q) {
    Vec2 d = q - C0;
    float a = std::atan2(d.y, d.x);
    // cos(a * 8) gives eight teeth. Multiplying by 3 and clamping flattens the wave into plateaus
    // at radius 0.38 and 0.26 with short slopes between.
    float teeth = 0.32f + 0.06f * std::clamp(std::cos(a * 8) * 3.f, -1.f, 1.f);
    return Cut(glm::length(d) - teeth, Circle(q, C0, 0.12f));
  };
  p.Layer(g, Hex(0xECEFF1));
}

void Check(Painter& p) {
  // Both strokes share the point (0.42, 0.74), so their round caps form a smooth joint.
  p.Layer([](Vec2 q) { return Union(Segment(q, {0.2f, 0.52f}, {0.42f, 0.74f}, 0.08f), Segment(q, {0.42f, 0.74f}, {0.82f, 0.26f}, 0.08f)); },
          Hex(0xFFFFFF));
}
void Close(Painter& p) {
  p.Layer([](Vec2 q) { return Union(Segment(q, {0.25f, 0.25f}, {0.75f, 0.75f}, 0.08f), Segment(q, {0.75f, 0.25f}, {0.25f, 0.75f}, 0.08f)); },
          Hex(0xFFFFFF));
}
void Play(Painter& p) {
  std::vector<Vec2> t = {{0.3f, 0.2f}, {0.82f, 0.5f}, {0.3f, 0.8f}};
  p.Layer([=](Vec2 q) { return Polygon(q, t) - 0.04f; }, Hex(0xFFFFFF));
}
void PauseIcon(Painter& p) {
  p.Layer([](Vec2 q) { return Union(Box(q, {0.35f, 0.5f}, {0.09f, 0.3f}, 0.03f), Box(q, {0.65f, 0.5f}, {0.09f, 0.3f}, 0.03f)); },
          Hex(0xFFFFFF));
}

void Fallback(Painter& p) {  // magenta and black checker, impossible to miss
  // A constant -1 lies a whole icon width inside, so each pixel gets full coverage.
  p.Layer([](Vec2) { return -1.f; },
          [](Vec2 q) {
            // Splits the icon into 4 by 4 cells: (0.3, 0.1) falls in cell 1, 0, whose sum is odd,
            // so it is magenta.
            bool odd = (int(q.x * 4) + int(q.y * 4)) % 2 == 1;
            return odd ? Rgba{1, 0, 1, 1} : Rgba{0, 0, 0, 1};
          });
}

// One built-in icon; size is the side of its square image in pixels.
struct Def {
  const char* name;
  int size;
  std::function<void(Painter&)> paint;
};
// Get takes the first match, so names must be unique. A new icon needs just an entry here.
const std::vector<Def>& Defs() {
  static const std::vector<Def> d = {
      {"coin", 128, Coin},
      {"gem", 128, Gem},
      {"heart", 128, Heart},
      {"star", 128, Star},
      {"bomb", 128, Bomb},
      {"bomb_ice", 128, IceBomb},
      {"bomb_stinger", 128, StingerBomb},
      {"ability_damage", 128, AbilityDamage},
      {"ability_carry", 128, AbilityCarry},
      {"ability_shield", 128, AbilityShield},
      {"ability_regen", 128, AbilityRegen},
      {"ability_range", 128, AbilityRange},
      {"ability_pull", 128, AbilityPull},
      {"hand", 128, Hand},
      {"arrow", 128, Arrow},
      {"trophy", 128, Trophy},
      {"lock", 128, Lock},
      {"gear", 128, Gear},
      {"check", 64, Check},
      {"close", 64, Close},
      {"play", 64, Play},
      {"pause", 64, PauseIcon},
      {"circle", 128, [](Painter& p) { p.Layer([](Vec2 q) { return Circle(q, C0, 0.48f); }, Rgba{1, 1, 1, 1}); }},
      {"ring", 128, [](Painter& p) { p.Layer([](Vec2 q) { return std::abs(Circle(q, C0, 0.44f)) - 0.04f; }, Rgba{1, 1, 1, 1}); }},
      {"rounded", 64, [](Painter& p) { p.Layer([](Vec2 q) { return Box(q, C0, {0.48f, 0.48f}, 0.2f); }, Rgba{1, 1, 1, 1}); }},
      {"white", 8, [](Painter& p) { p.Layer([](Vec2) { return -1.f; }, Rgba{1, 1, 1, 1}); }},
  };
  return d;
}

// reported outlives Clear, so a missing name is logged once per run even after the sprites are
// dropped.
struct Cache {
  std::map<std::string, SpritePtr> sprites;
  std::set<std::string> reported;
};
Cache& cache() {
  static Cache c;
  return c;
}

SpritePtr Upload(std::string name, ImageData img) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  // Size and texture have to be taken before img is moved into pixels below.
  s->size = Vec2(float(img.width), float(img.height));
  s->texture = TextureProvider::Get().Create(img);
  s->pixels = std::make_shared<const ImageData>(std::move(img));
  return s;
}

}  // namespace

// Looks in the cache, then the table, then falls back, so callers get a sprite even for an unknown
// name.
SpritePtr Sprites::Get(const std::string& name) {
  auto& c = cache();
  if (auto it = c.sprites.find(name); it != c.sprites.end()) return it->second;
  for (auto& d : Defs())
    if (name == d.name) {
      Painter p(d.size);
      d.paint(p);
      auto s = Upload(name, p.Image());
      c.sprites[name] = s;
      return s;
    }
  if (c.reported.insert(name).second) Log::Warningf("sprite '{}' does not exist; drawing the checker fallback", name);
  // The leading control byte keeps this key apart from ordinary names. The literal is split
  // because the f and a of fallback would otherwise be read as more hex digits of the escape.
  if (auto it = c.sprites.find("\x01" "fallback"); it != c.sprites.end()) return it->second;
  Painter p(32);
  Fallback(p);
  auto s = Upload("fallback", p.Image());
  c.sprites["\x01" "fallback"] = s;
  return s;
}

// Paints nothing, and is true for a built-in not yet requested. A missing name stays false after
// Get, since the checker is stored under its own key.
bool Sprites::Has(const std::string& name) {
  for (auto& d : Defs())
    if (name == d.name) return true;
  return cache().sprites.count(name) > 0;
}

std::vector<std::string> Sprites::Names() {
  std::vector<std::string> v;
  for (auto& d : Defs()) v.push_back(d.name);
  return v;
}

// The result is not cached: Get will not find it by this name, and each call creates another
// texture.
SpritePtr Sprites::FromImage(std::string name, ImageData image) { return Upload(std::move(name), std::move(image)); }

// Sprites still held elsewhere stay alive through their shared pointers; the next Get paints and
// uploads a separate copy.
void Sprites::Clear() { cache().sprites.clear(); }

}  // namespace engine::ui
