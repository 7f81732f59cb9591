/*
 * Draws small scenes through the real renderer, captures the window and judges single pixels. Most
 * tests place shapes under a camera looking down, then ask the camera's own projection where a
 * world point landed, so drawing and camera maths are checked against each other. Colours are
 * compared by ratio or with a margin where lighting takes part. Render settings are static and
 * shared between tests, so a test that depends on them resets them first.
 */
#include <epoxy/gl.h>

#include <imgui.h>

#include "tests/render/GLFixture.h"

#include "engine/core/GameObject.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;
using test::Luma;
using test::PixelAt;
using test::Rgb;

namespace {

class RendererTest : public test::GLFixture {
 protected:
  Light* Sun(Vec3 euler) {
    GameObject* go = rt->CreateObject("sun");
    go->transform().SetEulerAngles(euler);
    return go->AddComponent<Light>();
  }
  // The window pixel where the camera sees a world point (drawable may differ from window size).
  Rgb Seen(const engine::ImageData& img, Camera* c, Vec3 world) {
    // The projection answers in window pixels while the capture may be larger: with a window 320
    // wide and an image 640 wide, x = 100 is read at 200. The clamp means a point off the screen
    // reads the nearest edge pixel instead of failing.
    Vec3 s = c->WorldToScreenPoint(world);
    Vec2 win = ws->window().size();
    int x = int(s.x * img.width / win.x), y = int(s.y * img.height / win.y);
    x = std::clamp(x, 0, img.width - 1);
    y = std::clamp(y, 0, img.height - 1);
    return PixelAt(img, x, y);
  }
};

TEST_F(RendererTest, ObjectsLandWhereTheCameraMathSaysAndKeepTheirColour) {
  auto* cam = TopCamera();
  Sun({60, 30, 0});
  Shape(MeshShape::Box({1.5f, 1, 1.5f}), {1, 0, 0}, {-3, 0, 2});    // left, up the screen
  Shape(MeshShape::Sphere(0.8f), {0, 0, 1}, {3, 0, -2});           // right, down the screen
  auto img = Capture();
  // The points sit on the top surfaces the camera sees: half the box's height (0.5) and the
  // sphere's radius (0.8). The origin lies between the two shapes and must stay pure black.
  Rgb red = Seen(img, cam, {-3, 0.5f, 2}), blue = Seen(img, cam, {3, 0.8f, -2}), bg = Seen(img, cam, {0, 0, 0});
  EXPECT_GT(red.r, 120);
  // Lighting changes the brightness, so the hue is tested as a ratio: the other two channels
  // together stay under half of the main one.
  EXPECT_LT(red.g + red.b, red.r / 2);
  EXPECT_GT(blue.b, 120);
  EXPECT_LT(blue.r + blue.g, blue.b / 2);
  EXPECT_EQ(bg.r + bg.g + bg.b, 0);
  // Mirrored axes would put the red box on the right half.
  Vec3 s = cam->WorldToScreenPoint({-3, 0, 2});
  EXPECT_LT(s.x, ws->window().size().x / 2);
  EXPECT_LT(s.y, ws->window().size().y / 2);
}

TEST_F(RendererTest, SunCastsShadowsOnlyWhenAsked) {
  auto* cam = TopCamera();
  // Light falls straight down a little tilted toward +X, so the shadow of a floating slab lies
  // below it, shifted to +X.
  auto* sun = Sun({90, 0, 0});
  // For each metre down the light moves 0.5 m along +X, so the slab 2 m up at x = -1 shades the
  // ground around x = 0. The slab itself ends at x = -0.25, so from above it does not hide that
  // spot.
  sun->transform().SetRotation(math::LookRotation(math::Normalized(Vec3(0.5f, -1, 0)), {0, 0, 1}));
  sun->shadowStrength = 1.f;
  // The ground only receives shadows, which leaves the slab as the one caster.
  Shape(MeshShape::Plane(30, 30), Color::White(), {0, 0, 0})->castShadows = false;
  auto* slab = Shape(MeshShape::Box({1.5f, 0.2f, 1.5f}), {0, 1, 0}, {-1, 2, 0});
  (void)slab;
  Vec3 shadowSpot(0, 0, 0);  // 2 m down, 1 m along +X
  Vec3 litSpot(-3, 0, 2.5f);
  auto img = Capture();
  float inShadow = Luma(Seen(img, cam, shadowSpot)), lit = Luma(Seen(img, cam, litSpot));
  EXPECT_LT(inShadow, lit * 0.75f) << inShadow << " vs " << lit;
  sun->shadows = LightShadows::None;
  img = Capture();
  // Without shadows a directional light meets both spots of the flat ground at the same angle, so
  // they must match.
  EXPECT_NEAR(Luma(Seen(img, cam, shadowSpot)), Luma(Seen(img, cam, litSpot)), 12.f);
}

TEST_F(RendererTest, PerRendererOpacityDissolveAndLayersHideOrBlend) {
  auto* cam = TopCamera();
  Sun({90, 0, 0})->shadows = LightShadows::None;
  RenderSettings::Reset();
  auto* faded = Shape(MeshShape::Box({1.5f, 1, 1.5f}), {1, 1, 1}, {-3, 0, 0});
  auto* gone = Shape(MeshShape::Box({1.5f, 1, 1.5f}), {1, 1, 1}, {0, 0, 0});
  auto* other = Shape(MeshShape::Box({1.5f, 1, 1.5f}), {1, 1, 1}, {3, 0, 0});
  auto img = Capture();
  // The brightness of the untouched boxes is taken first, so that the darkness measured later can
  // only come from the three changes below.
  float full = Luma(Seen(img, cam, {-3, 0.5f, 0}));
  ASSERT_GT(full, 100.f);
  EXPECT_GT(Luma(Seen(img, cam, {0, 0.5f, 0})), 100.f);
  EXPECT_GT(Luma(Seen(img, cam, {3, 0.5f, 0})), 100.f);

  faded->SetFloat("_Opacity", 0.5f);
  gone->SetFloat("_DissolveAmount", 1.f);
  other->renderLayer = 8;
  // Clears bit 8 alone, so the camera skips layer 8 and still draws the other layers.
  cam->cullingMask = ~(1u << 8);
  img = Capture();
  float half = Luma(Seen(img, cam, {-3, 0.5f, 0}));
  // Half opacity over black should give about half the brightness. With full at 200, anything
  // between 60 and 140 passes.
  EXPECT_GT(half, full * 0.3f);
  EXPECT_LT(half, full * 0.7f);
  EXPECT_LT(Luma(Seen(img, cam, {0, 0.5f, 0})), 3.f);
  EXPECT_LT(Luma(Seen(img, cam, {3, 0.5f, 0})), 3.f);
}

TEST_F(RendererTest, RenderTextureHoldsTheCameraViewTopRowFirst) {
  // Window camera sees nothing special; the texture camera looks at a red box above a green one.
  TopCamera();
  GameObject* go = rt->CreateObject("rtcam");
  // Fifty metres along X keeps these boxes out of the window camera's view.
  go->transform().SetPosition({50, 0, -5});
  auto* c = go->AddComponent<Camera>();
  c->clearFlags = CameraClear::SolidColor;
  c->backgroundColor = {0, 0, 0, 1};
  c->targetTexture = std::make_shared<RenderTexture>(64, 64);
  auto* top = Shape(MeshShape::Box({2, 1, 0.5f}), {1, 0, 0}, {50, 1, 0});
  auto* bottom = Shape(MeshShape::Box({2, 1, 0.5f}), {0, 1, 0}, {50, -1, 0});
  top->material.unlit = bottom->material.unlit = true;
  Capture();
  uint64_t tex = c->targetTexture->textureId();
  ASSERT_NE(tex, 0u);
  EXPECT_GE(c->targetTexture->renderedFrames, 1u);
  std::vector<uint8_t> px(64 * 64 * 4);
  glBindTexture(GL_TEXTURE_2D, GLuint(tex));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // Four bytes per pixel, 64 pixels per row: at(32, 20) starts at byte (20 * 64 + 32) * 4 = 5248.
  // Row 0 is the top of the view, so row 20 lies above the middle and row 44 below it.
  auto at = [&](int x, int y) { return &px[(size_t(y) * 64 + x) * 4]; };
  const uint8_t* upper = at(32, 20);
  const uint8_t* lower = at(32, 44);
  EXPECT_GT(upper[0], 200);
  EXPECT_LT(upper[1], 40);
  EXPECT_GT(lower[1], 200);
  EXPECT_LT(lower[0], 40);
}

TEST_F(RendererTest, ImGuiDrawsOverTheWorld) {
  TopCamera();
  Shape(MeshShape::Plane(30, 30), Color::White(), {0, 0, 0})->material.unlit = true;
  int id = imgui::AddDrawer(0, [] {
    ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(10, 10), ImVec2(60, 60), IM_COL32(255, 0, 255, 255));
  });
  auto img = Capture();
  // Drawers are registered outside the fixture's scene, so this one is taken out again before it
  // can paint over later captures.
  imgui::RemoveDrawer(id);
  Vec2 win = ws->window().size();
  float sx = img.width / win.x, sy = img.height / win.y;
  Rgb inside = PixelAt(img, int(35 * sx), int(35 * sy));
  Rgb outside = PixelAt(img, int(150 * sx), int(100 * sy));
  // Green tells the two apart: the magenta square has none, the white ground behind it has all of
  // it.
  EXPECT_GT(inside.r, 240);
  EXPECT_LT(inside.g, 20);
  EXPECT_GT(inside.b, 240);
  EXPECT_GT(outside.g, 240);
}

TEST_F(RendererTest, AdditiveSpriteAndEmissionLightUpTheDark) {
  auto* cam = TopCamera();
  RenderSettings::Reset();
  // With no sun and black ambient light, whatever shows must come from the sprite or the emission.
  RenderSettings::ambientLight = Color::Black();
  GameObject* s = rt->CreateObject("spark");
  s->transform().SetPosition({-2, 1, 0});
  auto* sr = s->AddComponent<SpriteRenderer>();
  sr->shape = SpriteShape::Square;
  sr->additive = true;
  sr->color = {1, 0.5f, 0, 1};
  auto* em = Shape(MeshShape::Sphere(0.8f), {0, 0, 0}, {2, 0, 0});
  em->material.emission = {0, 0.8f, 0.8f};
  auto img = Capture();
  Rgb spark = Seen(img, cam, {-2, 1, 0}), glow = Seen(img, cam, {2, 0.8f, 0});
  EXPECT_GT(spark.r, 240);
  // Added onto black, 0.5 comes out as about 128 of 255. The emission of 0.8 would be 204, well
  // above the 180 asked for.
  EXPECT_NEAR(spark.g, 128, 8);
  EXPECT_GT(glow.g, 180);
  EXPECT_GT(glow.b, 180);
  EXPECT_LT(glow.r, 20);
  RenderSettings::Reset();
}

}  // namespace
