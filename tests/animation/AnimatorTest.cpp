/*
 * Checks the animator on a complete character rig and then on a small controller built by hand.
 * Tests set parameters, run frames and look at what follows: the state of a layer, the pose, the
 * bones or the events sent to listeners. Layer 0 moves the body and layer 1 the arm, so each can
 * be in a state of its own. Frame counts stand for time at 60 frames a second.
 */
#include <gtest/gtest.h>

#include "engine/animation/CharacterRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;
using namespace engine::animation;

namespace {
struct AnimFixture : ::testing::Test {
  Runtime rt;
  // Members are initialised in the order written here: the system has to exist before the rig is
  // built, and the rig before its animator is looked up.
  AnimationSystem* sys = rt.AddSystem<AnimationSystem>();
  GameObject* character = BuildCharacterRig(rt, PresetLook(0));
  Animator* anim = character->GetComponentInChildren<Animator>();
  Transform* Part(const char* name) {
    for (auto* a : {"Model/Hips", "Model/Hips/Spine", "Model/Hips/Spine/ArmR"}) {
      Transform* t = character->transform().Find(a);
      if (t && t->gameObject().name() == name) return t;
    }
    return nullptr;
  }
};
}  // namespace

TEST_F(AnimFixture, RigHasTheNamedPartsWithRenderers) {
  ASSERT_NE(anim, nullptr);
  for (size_t i = 0; i < kBoneCount; ++i) {
    GameObject* b = anim->rig.bones[i].get();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name(), BoneName(Bone(i)));
  }
  EXPECT_NE(character->transform().Find("Model/Hips/Spine/ArmR/HandR/HoldPoint"), nullptr);
  EXPECT_EQ(sys->count(), 1u);
  EXPECT_TRUE(anim->IsInState("Locomotion"));
}

TEST_F(AnimFixture, TriggersDriveOneShotsAndUnknownNamesLogOnce) {
  anim->SetTrigger("Die");
  rt.RunFrames(2);
  EXPECT_TRUE(anim->IsInState("Die"));
  EXPECT_FALSE(anim->GetBool("Die"));  // consumed
  // One second, enough for the fall to finish before the body's direction is measured.
  rt.RunFrames(60);
  Transform* hips = anim->rig.bones[size_t(Bone::Hips)]->transform().parent() ? &anim->rig.bones[size_t(Bone::Hips)]->transform() : nullptr;
  ASSERT_NE(hips, nullptr);
  // Lying on the back: the body's up axis points backwards.
  EXPECT_LT(hips->up().y, 0.2f);
  EXPECT_TRUE(anim->IsInState("Die"));  // stays down
  anim->SetTrigger("Revive");
  rt.RunFrames(90);
  EXPECT_TRUE(anim->IsInState("Locomotion"));
  EXPECT_GT(hips->up().y, 0.95f);

  // Captures from here on, so that earlier messages do not count.
  LogCapture log;
  anim->SetTrigger("Dance");
  anim->SetTrigger("Dance");
  anim->SetFloat("Nope", 1);
  rt.RunFrames(2);
  EXPECT_EQ(log.Count("'Dance'"), 1u);
  EXPECT_EQ(log.Count("'Nope'"), 1u);
  EXPECT_TRUE(anim->IsInState("Locomotion"));
}

TEST_F(AnimFixture, ThrowPlaysOnTheArmLayerAndReturnsToHold) {
  anim->SetBool("HoldBomb", true);
  rt.RunFrames(20);
  EXPECT_TRUE(anim->IsInState("HoldBomb", 1));
  anim->SetTrigger("ThrowBomb");
  rt.RunFrames(2);
  EXPECT_TRUE(anim->IsInState("Throw", 1));
  EXPECT_TRUE(anim->IsInState("Locomotion", 0));  // legs keep walking
  // About 0.67 s, longer than the throw. HoldBomb is still true, so the arm goes back to holding.
  rt.RunFrames(40);
  EXPECT_TRUE(anim->IsInState("HoldBomb", 1));
  anim->SetBool("HoldBomb", false);
  // The same throw with the flag off ends in the empty state instead.
  anim->SetTrigger("ThrowBomb");
  rt.RunFrames(45);
  EXPECT_TRUE(anim->IsInState("Empty", 1));
}

TEST_F(AnimFixture, FootstepsCarryClipWeights) {
  std::vector<AnimationEvent> events;
  anim->AddEventListener([&](const AnimationEvent& e) { events.push_back(e); });
  anim->SetFloat("Speed", 2);  // pure walk
  rt.RunFrames(120);          // two seconds: about four steps at one cycle per second
  int steps = 0;
  for (auto& e : events)
    if (e.name == "Footstep") {
      ++steps;
      EXPECT_NEAR(e.weight, 1, 1e-4f);
      EXPECT_EQ(e.clip, "Walk");
    }
  EXPECT_GE(steps, 3);
  EXPECT_LE(steps, 5);

  events.clear();
  // Halfway between walk at 2 and run at 5.335, about 3.67, so both clips weigh one half and their
  // events carry that weight.
  anim->SetFloat("Speed", (2 + 5.335f) / 2);  // half walk, half run
  rt.RunFrames(60);
  // Without an event the loop below would pass without checking anything.
  ASSERT_FALSE(events.empty());
  for (auto& e : events) EXPECT_NEAR(e.weight, 0.5f, 0.02f);

  events.clear();
  anim->SetBool("Grounded", false);
  anim->SetBool("FreeFall", true);
  rt.RunFrames(30);
  EXPECT_TRUE(anim->IsInState("InAir"));
  anim->SetBool("FreeFall", false);
  anim->SetBool("Grounded", true);
  rt.RunFrames(10);
  bool landed = false;
  // Other events may surround the landing, so the whole list is searched.
  for (auto& e : events) landed |= e.name == "Land";
  EXPECT_TRUE(landed);
}

TEST_F(AnimFixture, PlaybackSpeedOverridesAndRebind) {
  anim->SetBool("WinDance", true);
  rt.RunFrames(30);
  EXPECT_TRUE(anim->IsInState("WinDance"));
  // A copy, to compare with the animator's pose after ten more frames.
  Pose before = anim->pose();
  anim->speed = 0;  // frozen
  rt.RunFrames(10);
  EXPECT_EQ(anim->pose()[Bone::ArmL].euler, before[Bone::ArmL].euler);
  anim->speed = 1;

  // The spin style turns the whole body during the dance.
  anim->SetOverrides(CharacterOverrides(2));
  float maxYaw = 0;
  for (int i = 0; i < 60; ++i) {
    rt.Step(1.f / 60.f);
    // Keeps the largest turn seen, since the last frame may show a small angle again.
    maxYaw = std::max(maxYaw, std::abs(anim->pose()[Bone::Hips].euler.y));
  }
  EXPECT_GT(maxYaw, 90.f);

  // Rebind puts back more than the state: the dance flag is cleared and MotionSpeed is 1 again.
  anim->Rebind();
  EXPECT_TRUE(anim->IsInState("Locomotion"));
  EXPECT_FALSE(anim->GetBool("WinDance"));
  EXPECT_FLOAT_EQ(anim->GetFloat("MotionSpeed"), 1);
}

TEST(AnimatorCore, IntegerConditionsAndCustomControllers) {
  Runtime rt;
  rt.AddSystem<AnimationSystem>();
  auto c = std::make_shared<Controller>();
  c->parameters = {{"Level", ParamType::Int}};
  // The clip turns the head by 10 degrees whatever the time, so the last check does not depend on
  // the frame count.
  c->clips["A"] = std::make_shared<Clip>(Clip{"A", 1, true, [](float, Pose& p) { p[Bone::Head].euler.y = 10; }, {}});
  Layer l;
  State idle;
  idle.name = "Idle";
  State a;
  a.name = "A";
  a.motion.clip = "A";
  // Leads to index 1 of the layer's states, which is A, once Level is above 2.
  idle.transitions = {Transition{1, {{"Level", CondMode::Greater, 2}}, -1, 0}};
  l.states = {idle, a};
  c->layers = {l};
  GameObject* go = rt.CreateObject("Head");
  auto* anim = rt.CreateObject("Animated")->AddComponent<Animator>();
  anim->rig.bones[size_t(Bone::Head)] = go;
  // Runs after the bone is assigned, because the rest pose is read from the bones.
  anim->rig.CaptureRest();
  anim->SetController(c);
  // Greater is strict: 2 stays in Idle, while 3 moves on to A.
  anim->SetInteger("Level", 2);
  rt.RunFrames(3);
  EXPECT_TRUE(anim->IsInState("Idle"));
  anim->SetInteger("Level", 3);
  rt.RunFrames(3);
  EXPECT_TRUE(anim->IsInState("A"));
  // Read from the bone's transform, which proves that the pose was written to the scene object.
  EXPECT_NEAR(math::EulerAngles(go->transform().localRotation()).y, 10, 0.01f);
}
