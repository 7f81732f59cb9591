// The renderer's procedural surfaces, the see-through glow, sprite fades and icon shapes.
#include <gtest/gtest.h>

#include <algorithm>

#include "GLFixture.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;
using test::PixelAt;
using test::Rgb;

namespace {

class SurfaceLooksTest : public test::GLFixture {
 protected:
  Rgb Centre(const ImageData& img) { return PixelAt(img, img.width / 2, img.height / 2); }
  // How many distinct shades a picture's middle half holds: a flat colour has a handful.
  static int Shades(const ImageData& img) {
    std::vector<int> seen;
    for (int y = img.height / 4; y < img.height * 3 / 4; y += 2)
      for (int x = img.width / 4; x < img.width * 3 / 4; x += 2) {
        Rgb c = PixelAt(img, x, y);
        seen.push_back((c.r / 4) << 12 | (c.g / 4) << 6 | (c.b / 4));
      }
    std::sort(seen.begin(), seen.end());
    return int(std::unique(seen.begin(), seen.end()) - seen.begin());
  }
};

// Every pattern draws detail the plain material does not have, and keeps the material's hue.
TEST_F(SurfaceLooksTest, PatternsAddDetailAndKeepTheirColour) {
  TopCamera(2.f);
  GameObject* sun = rt->CreateObject("sun");
  sun->transform().SetEulerAngles({90, 0, 0});
  sun->AddComponent<Light>()->shadows = LightShadows::None;
  auto* mr = Shape(MeshShape::Box({6, 1, 6}), {0.2f, 0.7f, 0.2f}, {0, 0, 0});
  mr->material.smoothness = 0;
  const int plain = Shades(Capture());
  const struct {
    SurfacePattern pattern;
    float scale;
  } cases[] = {{SurfacePattern::Turf, 1.f},  {SurfacePattern::Tiles, 0.8f}, {SurfacePattern::Terrain, 1.f},
               {SurfacePattern::Planks, 0.3f}, {SurfacePattern::Bricks, 1.f}, {SurfacePattern::Frost, 1.f},
               {SurfacePattern::Metal, 1.f}};
  for (auto c : cases) {
    mr->material.pattern = c.pattern;
    mr->material.patternColor = {0.1f, 0.4f, 0.1f};
    mr->material.patternScale = c.scale;
    ImageData img = Capture();
    EXPECT_GT(Shades(img), plain + 8) << "pattern " << int(c.pattern);
    Rgb m = Centre(img);
    EXPECT_GT(m.g, m.r) << "pattern " << int(c.pattern) << " keeps the green";
  }
}

// A mesh with a see-through colour shows it where a nearer mesh hides it, and only there.
TEST_F(SurfaceLooksTest, SeeThroughGlowShowsOnlyWhereHidden) {
  TopCamera(3.f);
  auto* hidden = Shape(MeshShape::Sphere(1.f), {1, 0, 0}, {0, 0, 0});
  hidden->material.unlit = true;
  auto* wall = Shape(MeshShape::Box({1.2f, 0.2f, 6}), {0.5f, 0.5f, 0.5f}, {0, 3, 0});  // a bar over its middle
  wall->material.unlit = true;
  ImageData before = Capture();
  Rgb covered = Centre(before);
  EXPECT_NEAR(covered.r, 128, 3);
  hidden->seeThroughColor = {0, 0.6f, 1.f, 1.f};
  ImageData after = Capture();
  Rgb glow = Centre(after);
  EXPECT_GT(glow.b, covered.b + 25) << "the glow shows through the bar";
  EXPECT_LT(glow.r, covered.r) << "in the glow's colour";
  // Beside the bar the sphere is in plain view and looks as before.
  Rgb open = PixelAt(after, after.width / 2 + after.height / 7, after.height / 2);
  EXPECT_GT(open.r, 240);
  EXPECT_LT(open.b, 10);
}

// A sprite's fade multiplies its alpha (0 draws nothing), and the icon shapes fill different
// shares of their square, so a star, a diamond and a triangle are told apart by outline.
TEST_F(SurfaceLooksTest, SpriteFadeAndIconShapes) {
  TopCamera(1.f);
  GameObject* go = rt->CreateObject("icon");
  go->transform().SetEulerAngles({90, 0, 0});
  auto* s = go->AddComponent<SpriteRenderer>();
  s->billboard = false;
  s->size = {2, 2};
  s->color = {1, 1, 1, 1};
  auto lit = [&] {
    ImageData img = Capture();
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) n += PixelAt(img, x, y).r > 128;
    return n;
  };
  s->shape = SpriteShape::Disc;
  const int disc = lit();
  s->fade = 0.f;
  EXPECT_EQ(lit(), 0);
  s->fade = 1.f;
  s->shape = SpriteShape::Diamond;
  const int diamond = lit();
  s->shape = SpriteShape::Star;
  const int star = lit();
  s->shape = SpriteShape::Triangle;
  const int triangle = lit();
  s->shape = SpriteShape::DashedRing;
  const int dashed = lit();
  s->shape = SpriteShape::Ring;
  const int ring = lit();
  EXPECT_GT(disc, diamond);
  EXPECT_GT(diamond, star);
  EXPECT_GT(star, triangle / 2);
  EXPECT_GT(triangle, 0);
  EXPECT_NE(diamond, triangle);
  EXPECT_LT(dashed, ring * 0.8f);
  EXPECT_GT(dashed, ring * 0.3f);
}

}  // namespace
