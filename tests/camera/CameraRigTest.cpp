/*
 * Exercises the camera code from single states up to a complete rig, with a fresh Runtime per
 * test. The state tests call UpdateFOV and UpdateCamera directly, so they pin what one call does
 * without a frame loop around it. RigTest puts SmoothCamera on top of a pivot and a lens, then
 * drives it by frames or by an explicit Start. The shake tests cover two ways to move the picture:
 * the gain of CameraNoise, which CameraShake fades, and a position tween on the transform the
 * noise also moves.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "camera/BaseCameraState.h"
#include "camera/CameraNoise.h"
#include "camera/CameraShake.h"
#include "camera/SmoothCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/storage/Prefs.h"
#include "engine/tween/Tween.h"
#include "preferences/PreferenceHandler.h"

using namespace engine;

namespace {

// No frame runs and no time step is passed between the calls, so the change depends on the number
// of calls alone. The first call takes 90 straight to 60; with changeFOV set, one more call moves
// it by 7.5 to 67.5.
TEST(CameraStateTest, FieldOfViewBlendsPerCallNotPerSecond) {
  Runtime rt;
  auto* cam = rt.CreateObject("cam")->AddComponent<Camera>();
  SimpleFollow s;
  cam->fieldOfView = 90;
  s.UpdateFOV(*cam);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 60.f);
  EXPECT_FLOAT_EQ(s.currentFOV, 60.f);
  s.changeFOV = true;
  s.UpdateFOV(*cam);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 67.5f);
}

// The target circles at radius 40, far outside both ranges, for 400 steps of 0.05 rad, a little
// over three turns. The bounds are checked after every call, so an overshoot during the smoothing
// fails too, not just a wrong resting place.
TEST(CameraStateTest, TheClampedVariantNeverLeavesItsRectangle) {
  Runtime rt;
  auto* rig = rt.CreateObject("rig");
  auto* target = rt.CreateObject("target");
  SimpleFollowClamped s;
  s.xClamp = {-5, 5};
  s.zClamp = {-3, 8};
  for (int f = 0; f < 400; ++f) {
    float t = float(f) * 0.05f;
    target->transform().SetPosition({std::sin(t) * 40.f, std::cos(t * 0.7f) * 6.f, std::cos(t) * 40.f});
    s.UpdateCamera(&target->transform(), rig->transform(), nullptr, 0.2f);
    Vec3 p = rig->transform().position();
    ASSERT_GE(p.x, -5.f);
    ASSERT_LE(p.x, 5.f);
    ASSERT_GE(p.z, -3.f);
    ASSERT_LE(p.z, 8.f);
  }
  // Height follows freely.
  target->transform().SetPosition({0, 20, 0});
  for (int i = 0; i < 60; ++i) s.UpdateCamera(&target->transform(), rig->transform(), nullptr, 0.2f);
  EXPECT_NEAR(rig->transform().position().y, 20.f, 0.01f);
}

// A failed cast gives a null pointer, which reads as false here. The cast also accepts derived
// kinds, so it proves "is a" and not the exact type.
TEST(CameraStateTest, TheAuthoredStatesLoadAsTheirKinds) {
  Runtime rt;
  EXPECT_TRUE(std::dynamic_pointer_cast<SimpleFollow>(BaseCameraState::Load(rt.assets(), "CameraStates/MatchFollow")));
  EXPECT_TRUE(std::dynamic_pointer_cast<OrthoZoom>(BaseCameraState::Load(rt.assets(), "CameraStates/MatchOrtho")));
  EXPECT_TRUE(std::dynamic_pointer_cast<FollowCamera>(BaseCameraState::Load(rt.assets(), "CameraStates/ChaseFollow")));
  EXPECT_TRUE(std::dynamic_pointer_cast<FollowCameraPro>(BaseCameraState::Load(rt.assets(), "CameraStates/ShoulderFollow")));
  EXPECT_TRUE(std::dynamic_pointer_cast<SimpleFollowClamped>(BaseCameraState::Load(rt.assets(), "CameraStates/ArenaClamped")));
  EXPECT_THROW(BaseCameraState::Load(rt.assets(), "CameraStates/comment"), AssetError);
}

// The order of cameraStates matters to the tests: index 0 is the follow state and index 1 the
// orthographic one. The lens sits two levels below the rig, so its world position combines the
// transforms of rig, pivot and camera.
class RigTest : public ::testing::Test {
 protected:
  RigTest() {
    player = rt.CreateObject("Player");
    player->SetTag("Player");
    rig = rt.CreateObject("Rig");
    smooth = rig->AddComponent<SmoothCamera>();
    pivot = rt.CreateObject("Pivot", &rig->transform());
    camGo = rt.CreateObject("Cam", &pivot->transform());
    cam = camGo->AddComponent<Camera>();
    smooth->pivot = pivot;
    smooth->cameraStates = {{BaseCameraState::Load(rt.assets(), "CameraStates/MatchFollow")},
                            {BaseCameraState::Load(rt.assets(), "CameraStates/MatchOrtho")}};
  }
  ScopedPrefStore prefs;
  Runtime rt;
  GameObject *player, *rig, *pivot, *camGo;
  SmoothCamera* smooth;
  Camera* cam;
};

TEST_F(RigTest, TheOrthographicPreferenceSetsTheLensBeforeAnyStateRuns) {
  PreferenceHandler::IsCameraOrtho = true;
  smooth->updateType = UpdateType::PerPhysicsStep;  // no state step in the first frame's update
  LogCapture log;
  smooth->Start();
  EXPECT_TRUE(cam->orthographic);
  // A negative near plane lies behind the camera, which an orthographic lens allows.
  EXPECT_EQ(cam->nearClipPlane, -12.f);
  EXPECT_EQ(cam->orthographicSize, 7.f);
  EXPECT_EQ(smooth->cameraState, smooth->cameraStates[1].cameraState);
  EXPECT_TRUE(log.Contains("CameraTrue"));
}

TEST_F(RigTest, TheMatchStateFollowsThePlayerFromAboveAndBehind) {
  player->transform().SetPosition({6, 0, -4});
  // The frames give the smoothing time to settle before positions are compared. With the player at
  // z -4, the camera has to end below z -8.
  rt.RunFrames(240);
  EXPECT_EQ(smooth->cameraState, smooth->cameraStates[0].cameraState);
  Vec3 c = camGo->transform().position(), p = player->transform().position();
  EXPECT_GT(c.y - p.y, 6.f);
  EXPECT_LT(c.z, p.z - 4.f);
  EXPECT_NEAR(c.x, p.x, 0.05f);
  // The player is in the middle of the picture.
  Vec3 v = cam->WorldToViewportPoint(p);
  EXPECT_NEAR(v.x, 0.5f, 0.02f);
  EXPECT_NEAR(v.y, 0.5f, 0.05f);
}

TEST(CameraShakeTest, AmplitudeFadesLinearlyToZero) {
  Runtime rt;
  auto* camGo = rt.CreateObject("vcam");
  auto* noise = camGo->AddComponent<CameraNoise>();
  auto* shaker = rt.CreateObject("shake");
  auto* shake = shaker->AddComponent<CameraShake>();
  shake->vCam = camGo;
  shake->Awake();
  ASSERT_EQ(CameraShake::Instance, shake);
  // Strength 2 over 1 s: ten frames of 0.05 s are half the time and leave a gain of 1, ten more
  // leave 0. The last five frames check that the fade stops there and does not go negative.
  shake->ShakeCamera(2, 1);
  EXPECT_EQ(noise->amplitudeGain, 2.f);
  rt.RunFrames(10, 0.05f);
  EXPECT_NEAR(noise->amplitudeGain, 1.f, 1e-4f);
  rt.RunFrames(10, 0.05f);
  EXPECT_NEAR(noise->amplitudeGain, 0.f, 1e-4f);
  rt.RunFrames(5, 0.05f);
  EXPECT_NEAR(noise->amplitudeGain, 0.f, 1e-4f);
}


// A hit shakes the camera's local position with a tween while the noise stage wobbles the same
// transform: both must show, and the camera comes back to rest (plus the wobble) afterwards.
TEST(CameraNoiseTest, AShakeOnTheCameraAddsUpWithTheNoise) {
  // Gain 0 shows the tween alone; gain 1 adds the wobble.
  for (float gain : {0.f, 1.f}) {
    Runtime::Options seeded;
    seeded.seed = 7;
    Runtime rt(seeded);
    rt.AddSystem<tween::TweenSystem>();
    auto* camGo = rt.CreateObject("cam");
    const Vec3 rest(0, 0.5f, 0);
    camGo->transform().SetLocalPosition(rest);
    auto* noise = camGo->AddComponent<CameraNoise>();
    noise->amplitudeGain = gain;
    rt.RunFrames(3);
    // The furthest the noise can push the camera by itself. The peak must exceed it by 0.05, so
    // the wobble cannot pass for a shake.
    const float noiseReach = glm::length(noise->positionAmplitude) * gain;
    Ref<GameObject> cam(camGo);
    auto shake = tween::DOShakePosition(camGo->transform(), 1.f, 0.25f, 10, 90, false, true);
    // The callback holds a Ref, so it does nothing if the camera is gone by then. Setting the rest
    // position outright is what allows the exact comparison at gain 0.
    shake.OnComplete([cam, rest] {
      if (auto* c = cam.get()) c->transform().SetLocalPosition(rest);
    });
    float furthest = 0;
    for (int i = 0; i < 30; ++i) {
      rt.RunFrames(1);
      furthest = std::max(furthest, glm::length(camGo->transform().localPosition() - rest));
    }
    EXPECT_GT(furthest, noiseReach + 0.05f) << "gain " << gain << ": the shake never shows";
    rt.RunFrames(60);
    EXPECT_LE(glm::length(camGo->transform().localPosition() - rest), noiseReach + 1e-5f) << "gain " << gain;
    if (gain == 0) {
      EXPECT_EQ(camGo->transform().localPosition(), rest);
    }
  }
}

}  // namespace
