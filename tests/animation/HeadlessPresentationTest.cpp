/*
 * Plays the same scripted character in two runtimes, one with the headless system and one without,
 * and compares what each recorded. States and events have to match frame for frame, while the leg
 * bone's rotation may change only in the watched run. The other tests check the skip condition
 * itself and show that an unwatched particle system still runs when its stop action destroys its
 * object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/CharacterRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputMap.h"
#include "engine/render/ParticleSystem.h"
#include "engine/window/Platform.h"
#include "engine/window/Presentation.h"

using namespace engine;
using namespace engine::animation;

namespace {
// One character walking, then dying, in a runtime that is watched or not.
struct Walk {
  explicit Walk(bool headless) {
    if (headless) rt.AddSystem<HeadlessSystem>(InputMap{});
    rt.AddSystem<AnimationSystem>();
    GameObject* c = BuildCharacterRig(rt, PresetLook(0));
    anim = c->GetComponentInChildren<Animator>();
    // The listener keeps `this`, so a Walk has to stay where it was built. The frame number in
    // each entry makes an event that fires one frame late a mismatch.
    anim->AddEventListener([this](const AnimationEvent& e) { events.push_back(e.name + "@" + std::to_string(frame)); });
    leg = anim->rig.bones[size_t(Bone::LegL)].get();
    // Read before the first step, so this is the pose no animation has touched.
    rest = leg->transform().localRotation();
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i, ++frame) {
      if (frame == 20) anim->SetFloat("Speed", 5.335f);
      if (frame == 90) anim->SetTrigger("Die");
      rt.Step(1 / 60.f);
      // A star marks a frame inside a transition, so blend timing is compared too, not just state
      // names.
      states.push_back(anim->CurrentState() + (anim->IsInTransition() ? "*" : ""));
    }
  }
  Runtime rt;
  Animator* anim = nullptr;
  GameObject* leg = nullptr;
  Quat rest;
  int frame = 0;
  std::vector<std::string> events, states;
};
}  // namespace

TEST(HeadlessPresentation, OnlyARuntimeWithTheHeadlessSystemAndNoWindowSkipsIt) {
  Runtime plain;
  EXPECT_FALSE(PresentationSkipped(plain));  // tests and tools that build a bare runtime see everything
  plain.AddSystem<HeadlessSystem>(InputMap{});
  EXPECT_TRUE(PresentationSkipped(plain));
}

TEST(HeadlessPresentation, AnUnwatchedAnimatorKeepsItsStatesAndEventsButLeavesTheRigAlone) {
  Walk seen(false), unseen(true);
  seen.Run(150);
  unseen.Run(150);
  EXPECT_EQ(unseen.states, seen.states);
  EXPECT_EQ(unseen.events, seen.events);
  ASSERT_FALSE(seen.events.empty());
  EXPECT_NE(seen.leg->transform().localRotation(), seen.rest);  // posed: the leg moved
  EXPECT_EQ(unseen.leg->transform().localRotation(), unseen.rest);
}

TEST(HeadlessPresentation, UnwatchedParticlesRunOnlyWhenTheirEndActsOnTheObject) {
  Runtime rt;
  rt.AddSystem<HeadlessSystem>(InputMap{});
  auto make = [&](const char* name, StopAction a) {
    auto* ps = rt.CreateObject(name)->AddComponent<ParticleSystem>();
    ps->bursts = {{0.f, 20}};
    ps->startLifetime = {0.2f};
    ps->duration = 0.3f;
    ps->stopAction = a;
    return ps;
  };
  ParticleSystem* look = make("look", StopAction::None);
  make("boom", StopAction::Destroy);
  // 60 steps make one second, well past the 0.3 s duration and the 0.2 s lifetime.
  for (int i = 0; i < 60; ++i) rt.Step(1 / 60.f);
  EXPECT_EQ(look->particleCount(), 0u);
  EXPECT_NE(rt.Find("look"), nullptr);
  EXPECT_EQ(rt.Find("boom"), nullptr);  // went when its last particle died, as in a window
}
