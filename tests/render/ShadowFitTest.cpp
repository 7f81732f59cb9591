#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/FramePrep.h"
#include "engine/render/Light.h"
#include "engine/render/RenderTexture.h"

using namespace engine;

namespace {

// Where a window pixel's view ray meets the ground (y = 0).
Vec3 GroundUnder(const render::CameraPass& pass, Vec2 ndc) {
  Mat4 inv = glm::inverse(pass.viewProj);
  Vec4 a = inv * Vec4(ndc, -1, 1), b = inv * Vec4(ndc, 1, 1);
  Vec3 p = Vec3(a) / a.w, q = Vec3(b) / b.w;
  return p + (q - p) * (p.y / (p.y - q.y));
}

bool InMap(const render::CameraPass& pass, Vec3 world) {
  Vec4 c = pass.shadow.viewProj * Vec4(world, 1);
  Vec3 n = Vec3(c) / c.w;
  return std::abs(n.x) <= 1.f && std::abs(n.y) <= 1.f && std::abs(n.z) <= 1.f;
}

// A sun with shadows to 60 m, and a camera for the caller to place.
GameObject* SunAndCamera(Runtime& rt) {
  GameObject* sun = rt.CreateObject("sun");
  sun->transform().SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>()->shadowDistance = 60;
  GameObject* cam = rt.CreateObject("cam");
  cam->AddComponent<Camera>();
  return cam;
}

// The map covers the ground the view sees, and its texels follow the size of that ground.
TEST(ShadowFit, TheMapCoversWhatTheViewSeesOfTheGroundAtAFixedDensity) {
  Runtime rt;
  GameObject* cam = SunAndCamera(rt);
  struct Case {
    float height, pitch;
    const char* what;
  } cases[] = {{12, 60, "a close view from above"}, {22, 55, "the match's follow camera"},
               {35, 70, "an overview"}};
  int lastTexels = 0;
  for (const Case& c : cases) {
    cam->transform().SetPosition({3, c.height, -c.height * 0.6f});
    cam->transform().SetEulerAngles({c.pitch, 0, 0});
    render::FrameLists fl;
    render::PrepareFrame(rt, {1280, 720}, fl);
    ASSERT_EQ(fl.passes.size(), 1u);
    const render::CameraPass& pass = fl.passes[0];
    ASSERT_TRUE(pass.shadow.enabled);
    for (float x : {-1.f, -0.5f, 0.f, 0.5f, 1.f})
      for (float y : {-1.f, -0.5f, 0.f, 0.5f, 1.f}) {
        Vec3 g = GroundUnder(pass, {x, y});
        if (glm::length(g - pass.position) > 60) continue;  // beyond the shadow distance: unshadowed, as ever
        EXPECT_TRUE(InMap(pass, g)) << c.what << ": ground seen at " << x << "," << y;
        // Something standing there, in view: its top is shadowed too.
        if (std::abs(x) < 1 && std::abs(y) < 1) {
          EXPECT_TRUE(InMap(pass, g + Vec3(0, 2, 0))) << c.what << ": a character's head at " << x << "," << y;
        }
      }
    EXPECT_GE(pass.shadow.texels, lastTexels) << c.what << ": more ground in view, more texels";
    EXPECT_LE(pass.shadow.texels, 1024);
    lastTexels = pass.shadow.texels;
  }
  // A close look at a small patch needs far less than a map of the whole distance.
  cam->transform().SetPosition({0, 10, -6});
  cam->transform().SetEulerAngles({65, 0, 0});
  render::FrameLists fl;
  render::PrepareFrame(rt, {1280, 720}, fl);
  EXPECT_LE(fl.passes[0].shadow.texels, 768);
}

// Drawn at a fraction of the window's pixels, the view keeps its shadow texels per pixel; a
// camera into a texture keeps its own.
TEST(ShadowFit, TheWindowsRenderScaleScalesItsMapAndNoOtherCamerasMap) {
  Runtime rt;
  GameObject* cam = SunAndCamera(rt);
  cam->transform().SetPosition({3, 12, -7.2f});  // a close view from above
  cam->transform().SetEulerAngles({60, 0, 0});
  GameObject* shot = rt.CreateObject("shot");
  auto* into = shot->AddComponent<Camera>();
  into->targetTexture = std::make_shared<RenderTexture>(256, 256);
  shot->transform().SetPosition({3, 12, -7.2f});
  shot->transform().SetEulerAngles({60, 0, 0});
  auto texels = [&](float scale, bool target) {
    render::FrameLists fl;
    render::PrepareFrame(rt, {1280, 720}, fl, scale);
    for (auto& p : fl.passes)
      if (bool(p.target) == target) {
        EXPECT_TRUE(InMap(p, {3, 0, 0})) << "what the camera looks at stays covered at " << scale;
        return p.shadow.texels;
      }
    ADD_FAILURE() << "no such pass";
    return 0;
  };
  const int full = texels(1.f, false);
  ASSERT_GT(full, 512) << "the view needs a large map";
  ASSERT_LT(full, 1024) << "and one below the largest, which would clip what it asks for";
  EXPECT_NEAR(texels(0.5f, false), full / 2, 128) << "half the pixels per side, half the texels per side";
  EXPECT_GE(texels(0.05f, false), 256) << "never below the smallest map";
  EXPECT_EQ(texels(0.5f, true), texels(1.f, true));
}

// At half size and below, the stretch softens shadow edges by itself: the window's view takes the
// cheaper hard shadows there. A camera into a texture is not stretched and keeps them soft.
TEST(ShadowFit, ASoftSunIsDrawnHardOnlyInAWindowViewAtHalfSizeOrLess) {
  Runtime rt;
  GameObject* cam = SunAndCamera(rt);
  cam->transform().SetPosition({3, 12, -7.2f});
  cam->transform().SetEulerAngles({60, 0, 0});
  GameObject* shot = rt.CreateObject("shot");
  shot->AddComponent<Camera>()->targetTexture = std::make_shared<RenderTexture>(256, 256);
  struct Case {
    float scale;
    bool windowSoft;
  } cases[] = {{1.f, true}, {0.7f, true}, {0.5f, false}, {0.4f, false}};
  for (const Case& c : cases) {
    render::FrameLists fl;
    render::PrepareFrame(rt, {1280, 720}, fl, c.scale);
    ASSERT_EQ(fl.passes.size(), 2u);
    for (auto& p : fl.passes) EXPECT_EQ(p.shadow.soft, p.target ? true : c.windowSoft) << "at " << c.scale;
  }
  Light::Sun()->shadows = LightShadows::Hard;
  render::FrameLists fl;
  render::PrepareFrame(rt, {1280, 720}, fl, 1.f);
  for (auto& p : fl.passes) EXPECT_FALSE(p.shadow.soft) << "a hard sun stays hard";
}

}  // namespace
