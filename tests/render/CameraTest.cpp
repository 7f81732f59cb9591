/*
 * Pins down the camera's mapping between world and screen in both projections, and the rule for
 * choosing the main camera. The parameterised test sends points to the screen, back to the world
 * and out again as rays, so an error in one direction shows up against the others. Its fixture
 * sets the shared screen size first, because the expected pixels follow from 1280x720.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace {

class CameraMath : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { Input::Get().SetScreenSize({1280, 720}); }
  Runtime rt;
};

TEST_P(CameraMath, ScreenPointsFollowTheLeftHandedConventionAndRoundTrip) {
  GameObject* go = rt.CreateObject("cam");
  go->transform().SetPosition({1, 2, -10});
  auto* cam = go->AddComponent<Camera>();
  cam->orthographic = GetParam();
  cam->orthographicSize = 4;
  cam->nearClipPlane = cam->orthographic ? -12.f : 0.3f;  // orthographic rigs use a negative near plane

  // Straight ahead of the camera at (1, 2, -10), so it lands at 1280/2, 720/2; z is the distance
  // in front of the camera, 0 - (-10) = 10 world units.
  Vec3 ahead = cam->WorldToScreenPoint({1, 2, 0});
  EXPECT_NEAR(ahead.x, 640, 1e-2);
  EXPECT_NEAR(ahead.y, 360, 1e-2);
  EXPECT_NEAR(ahead.z, 10, 1e-4);
  Vec3 rightUp = cam->WorldToScreenPoint({3, 4, 0});
  EXPECT_GT(rightUp.x, 640);  // +X is screen right
  EXPECT_LT(rightUp.y, 360);  // +Y is up, screen y runs down

  for (Vec3 p : {Vec3(3, 4, 0), Vec3(-2, 0.5f, 5), Vec3(1.5f, 2, -3)}) {
    Vec3 s = cam->WorldToScreenPoint(p);
    Vec3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(glm::distance(back, p), 0.f, 1e-3f);
    Ray r = cam->ScreenPointToRay({s.x, s.y});
    Vec3 toP = p - r.origin;
    // A zero cross product puts the point on the ray's line; the dot product then rules out a ray
    // pointing away from it.
    EXPECT_NEAR(glm::length(glm::cross(toP, r.direction)), 0.f, 1e-3f);
    EXPECT_GT(glm::dot(toP, r.direction), 0.f);
  }
}

INSTANTIATE_TEST_SUITE_P(Projections, CameraMath, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? "Orthographic" : "Perspective"; });

TEST(CameraRegistry, MainPrefersTheTaggedCameraAndSkipsTextureTargets) {
  Runtime rt;
  auto* preview = rt.CreateObject("preview")->AddComponent<Camera>();
  preview->targetTexture = std::make_shared<RenderTexture>(32, 32);
  EXPECT_EQ(Camera::main(), nullptr);
  auto* plain = rt.CreateObject("plain")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), plain);
  GameObject* tagged = rt.CreateObject("Main Camera");
  tagged->SetTag("MainCamera");
  auto* mainCam = tagged->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), mainCam);
  // With the tagged camera's object inactive, the choice falls back to the untagged one.
  tagged->SetActive(false);
  EXPECT_EQ(Camera::main(), plain);
  // Headless, a render target still hands out a texture id for the UI to reference.
  EXPECT_NE(preview->targetTexture->textureId(), 0u);
  EXPECT_EQ(preview->targetTexture->textureId(), preview->targetTexture->textureId());
}

}  // namespace
