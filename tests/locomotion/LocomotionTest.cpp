/*
 * Runs the third-person controller on a small physics scene and checks its speed, heading, camera,
 * jump and freezing, then checks the animator wrapper by itself. Tests write the stick, look and
 * jump into LocomotionInputs, run frames, and read the outcome from the controller, the transform
 * and the animator. The results depend on frame counts, since speed, the jump timeout and the
 * delayed end of a throw advance as frames run.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "combatants/AnimatorController.h"
#include "combatants/LocomotionInputs.h"
#include "combatants/ThirdPersonController.h"
#include "engine/animation/Animator.h"
#include "engine/animation/CharacterRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/storage/Prefs.h"
#include "preferences/PreferenceHandler.h"

using namespace engine;

namespace {

// A player standing on flat ground, with the controller and what it works with on one object and
// the camera target as its child. prefs is declared before rt, so it is built first and destroyed
// last.
class LocomotionTest : public ::testing::Test {
 protected:
  LocomotionTest() {
    rt.AddSystem<PhysicsWorld>();
    rt.AddSystem<animation::AnimationSystem>();
    auto* ground = rt.CreateObject("Ground");
    // The box is 1 high, so a centre at -0.5 puts its top at y 0.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>(Vec3(200, 1, 200));
    player = rt.CreateObject("Player");
    auto* cc = player->AddComponent<CharacterController>();
    cc->radius = 0.35f;
    cc->height = 1.8f;
    // Half the height of 1.8, which puts the capsule's foot at the player's own origin.
    cc->SetCenter({0, 0.9f, 0});
    input = player->AddComponent<LocomotionInputs>();
    anim = player->AddComponent<animation::Animator>();
    anim->SetController(animation::CharacterController());
    target = rt.CreateObject("CameraTarget", &player->transform());
    tpc = player->AddComponent<ThirdPersonController>();
    tpc->MoveSpeed = 4;
    tpc->CameraTarget = target;
    rt.RunFrames(5);  // settle on the ground
  }
  void Frames(int n) { rt.RunFrames(n, 1.f / 60.f); }

  ScopedPrefStore prefs;
  Runtime rt;
  GameObject* player;
  GameObject* target;
  LocomotionInputs* input;
  animation::Animator* anim;
  ThirdPersonController* tpc;
};

TEST_F(LocomotionTest, SpeedRisesTowardFourAndSettlesExactlyOnIt) {
  ASSERT_TRUE(tpc->Grounded);
  input->move = {0, 1};
  float last = 0;
  int settledAt = -1;
  for (int f = 0; f < 120; ++f) {
    Frames(1);
    // Until the speed settles it may not fall or overshoot; afterwards it must equal 4 exactly.
    // Easing that merely crept closer would never meet the second rule.
    if (settledAt < 0) {
      EXPECT_GE(tpc->_speed, last) << "frame " << f;
      EXPECT_LE(tpc->_speed, 4.f);
      last = tpc->_speed;
      if (tpc->_speed == 4.f) settledAt = f;
    } else {
      EXPECT_EQ(tpc->_speed, 4.f) << "frame " << f;
    }
  }
  // The speed must take more than a few frames to build up, yet be there within a second.
  ASSERT_GT(settledAt, 3);
  EXPECT_LT(settledAt, 60);
  // Walking straight ahead with the default camera yaw moves along +Z at 4 m/s.
  float z0 = player->transform().position().z;
  // Sixty frames are one second, so 4 m/s covers 4 m.
  Frames(60);
  EXPECT_NEAR(player->transform().position().z - z0, 4.f, 0.15f);
  EXPECT_NEAR(anim->GetFloat("Speed"), 4.f, 0.01f);
}

TEST_F(LocomotionTest, HeadingFollowsTheStickAndIsKeptWhileCoasting) {
  input->move = {1, 0};
  Frames(90);
  // The stick to the right under a camera yaw of 0 means a heading of 90 degrees. DeltaAngle
  // compares angles across the wrap at 360.
  EXPECT_NEAR(math::DeltaAngle(player->transform().eulerAngles().y, 90.f), 0.f, 1.f);
  input->move = {0, 0};
  Vec3 p0 = player->transform().position();
  Frames(2);
  EXPECT_GT(player->transform().position().x, p0.x);  // slows down along the last heading
  Frames(120);
  EXPECT_EQ(tpc->_speed, 0.f);
}

// A look input and the camera angles expected after a single frame of it, starting from zero.
struct LookCase {
  Vec2 look;
  float yaw, pitch;
};
// Printed by name: the raw bytes hold addresses, which would change the tests' listed names each run.
void PrintTo(const LookCase& c, std::ostream* os) { *os << "look " << c.look.x << "," << c.look.y; }
class LookTest : public LocomotionTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(LookTest, LookInputTurnsOnlyFromTheThresholdAndPitchIsClamped) {
  input->look = GetParam().look;
  // One frame is enough because the look value is added as degrees, not scaled by the frame time:
  // 0.1 in turns the yaw by 0.1.
  Frames(1);
  EXPECT_FLOAT_EQ(tpc->cameraTargetYaw, GetParam().yaw);
  EXPECT_FLOAT_EQ(tpc->cameraTargetPitch, GetParam().pitch);
  // The controller keeps a signed yaw, but the transform reports 0 to 360, so -30 is compared as
  // 330.
  EXPECT_NEAR(target->transform().eulerAngles().y, std::fmod(GetParam().yaw + 360.f, 360.f), 1e-3f);
}
INSTANTIATE_TEST_SUITE_P(Cases, LookTest,
                         ::testing::Values(LookCase{{0.0999f, 0}, 0, 0},   // squared length just below 0.01
                                           LookCase{{0.1f, 0}, 0.1f, 0},   // exactly the threshold
                                           LookCase{{0, 100}, 0, 70},      // held at the top clamp
                                           LookCase{{0, -100}, 0, -30},    // and at the bottom one
                                           LookCase{{-30, 0}, -30, 0}));

TEST_F(LocomotionTest, EveryControlOperationZeroesTheStick) {
  // Plain functions, not pointers to members: on a member-pointer call here GCC 12's UBSan
  // checks a null pointer that is neither the fixture nor the controller, and stops the run.
  struct Op {
    const char* name;
    void (*fn)(ThirdPersonController&);
    bool enabledAfter;
  };
  for (Op op : {Op{"FreezeInput", [](ThirdPersonController& c) { c.FreezeInput(); }, false},
                Op{"DisableMove", [](ThirdPersonController& c) { c.DisableMove(); }, true},
                Op{"UnFreezeInput", [](ThirdPersonController& c) { c.UnFreezeInput(); }, true},
                Op{"StopMovement", [](ThirdPersonController& c) { c.StopMovement(); }, false},
                Op{"StopMovementWithThirdPersonActive", [](ThirdPersonController& c) { c.StopMovementWithThirdPersonActive(); }, true},
                Op{"FreezeMovement", [](ThirdPersonController& c) { c.FreezeMovement(); }, false},
                Op{"ResumeMovement", [](ThirdPersonController& c) { c.ResumeMovement(); }, true}}) {
    // The operation before may have left the controller disabled. Enabling it and pushing the
    // stick again means that the zero below is this operation's own work.
    tpc->SetEnabled(true);
    input->move = {0.5f, 0.5f};
    Frames(10);
    op.fn(*tpc);
    EXPECT_EQ(input->move, Vec2(0)) << op.name;
    EXPECT_EQ(tpc->IsControllerEnabled(), op.enabledAfter) << op.name;
    anim->speed = 1;
  }
  // A frozen body does not move, fall or steer the camera.
  tpc->FreezeInput();
  Vec3 p = player->transform().position();
  input->move = {0, 1};
  input->look = {5, 5};
  Frames(30);
  EXPECT_EQ(player->transform().position(), p);
  tpc->ResumeMovementOnboarding();
  // Resuming this way turns the camera to a fixed yaw of 45 and clears the stick that was pushed
  // during the freeze.
  EXPECT_EQ(tpc->cameraTargetYaw, 45.f);
  EXPECT_EQ(input->move, Vec2(0));
}

TEST_F(LocomotionTest, JumpRisesToTheAuthoredHeightAndLands) {
  Frames(40);  // the jump timeout after landing has run out
  input->jump = true;
  float top = 0, y0 = player->transform().position().y;
  bool leftGround = false;
  // Two seconds cover the rise and the landing. The highest point and any moment off the ground
  // are gathered on the way, as neither can be seen at the end.
  for (int f = 0; f < 120; ++f) {
    Frames(1);
    top = std::max(top, player->transform().position().y - y0);
    leftGround |= !tpc->Grounded;
  }
  EXPECT_TRUE(leftGround);
  EXPECT_NEAR(top, 1.2f, 0.2f);
  EXPECT_TRUE(tpc->Grounded);
  EXPECT_FALSE(input->jump);  // consumed in the air
}

TEST_F(LocomotionTest, FootstepsPlayAtBaseVolumeTimesSoundVolume) {
  PreferenceHandler::SoundVolume = 0.5f;
  // The base volume works out at 0.5, since 0.5 x 0.5 = 0.25. Repeated calls must agree, so the
  // result may not vary from one step to the next.
  for (int i = 0; i < 50; ++i) EXPECT_FLOAT_EQ(tpc->CheckFootstepVol(), 0.25f);
}

class AnimatorControllerTest : public ::testing::Test {
 protected:
  AnimatorControllerTest() {
    rt.AddSystem<animation::AnimationSystem>();
    auto* go = rt.CreateObject("Bot");
    anim = go->AddComponent<animation::Animator>();
    anim->SetController(animation::CharacterController());
    ac = go->AddComponent<AnimatorController>();
    rt.RunFrames(1);
  }
  Runtime rt;
  animation::Animator* anim;
  AnimatorController* ac;
};

// A throw lowers the hold pose half a second later, not at once. A pickup 0.3 s in must cancel
// that, so the pose still holds at 0.8 s. The second throw has no pickup: the pose is there after
// 27 frames (0.45 s) and gone after 33 (0.55 s).
TEST_F(AnimatorControllerTest, APickupDuringTheThrowKeepsTheHoldPose) {
  ac->SetAnimationForHoldingBomb(true);
  ac->TriggerAnimationForThrowingBomb();
  rt.RunFrames(18);  // 0.3 s
  ac->SetAnimationForHoldingBomb(true);
  rt.RunFrames(30);
  EXPECT_TRUE(anim->GetBool("HoldBomb"));

  ac->TriggerAnimationForThrowingBomb();
  rt.RunFrames(27);
  EXPECT_TRUE(anim->GetBool("HoldBomb"));
  rt.RunFrames(6);  // past 0.5 s
  EXPECT_FALSE(anim->GetBool("HoldBomb"));
}

TEST_F(AnimatorControllerTest, AnEmptyTriggerOnlyResetsThePreviousOneAndSprintScalesPlayback) {
  ac->SetAnimatorTrigger("Hit");
  EXPECT_EQ(ac->cachedTrigger, "Hit");
  // The empty name clears the pending "Hit" before a frame has run, so the animator never enters
  // that state. The cached name is left as it was.
  ac->SetAnimatorTrigger("");
  rt.RunFrames(2);
  EXPECT_FALSE(anim->IsInState("Hit"));
  EXPECT_EQ(ac->cachedTrigger, "Hit");

  anim->speed = 1.5f;
  ac->ActionOnSprintUpdate(true);
  EXPECT_FLOAT_EQ(anim->speed, 1.8f);
  ac->ActionOnSprintUpdate(false);
  // Ending the sprint sets the speed to 1, not back to the 1.5 from before it, so an earlier
  // custom speed is lost.
  EXPECT_FLOAT_EQ(anim->speed, 1.f);
  EXPECT_THROW(ac->SetAnimOverride(0), std::out_of_range);  // none authored
}

}  // namespace
