/*
 * Builds the pose controller for the menu character and puts the result screen's character into
 * its win or fail pose. The controller takes the base character's clips and adds a slump computed
 * in code. Its states are reached through any-state transitions on "Pose", so setting that integer
 * is enough to change pose.
 */
#include "frontend/ResultCharacterPose.h"

#include <cmath>

#include "architecture/variables/Int.h"
#include "engine/animation/CharacterRig.h"
#include "progression/GameEndHandler.h"

using namespace engine::animation;

namespace {

constexpr float kTau = 6.2831853f;

ClipPtr SlumpClip() {
  auto c = std::make_shared<Clip>();
  c->name = "Slump";
  c->length = 3.2f;
  c->loop = true;
  c->sample = [](float t, Pose& p) {
    // A slow, heavy breath and a shake of the lowered head.
    const float breath = std::sin(t * kTau);
    // Spine and head swing against each other: 15 + 2 * breath and 26 - 2 * breath always add up
    // to 41.
    p[Bone::Spine].euler = {15 + 2 * breath, 0, 0};
    p[Bone::Head].euler = {26 - 2 * breath, 14 * std::sin(t * kTau * 2), 0};
    p[Bone::ArmL].euler = {12, 0, -6};
    p[Bone::ArmR].euler = {12, 0, 6};
    p[Bone::HandL].euler = {10, 0, 0};
    p[Bone::HandR].euler = {10, 0, 0};
    p[Bone::Hips].offset = {0, -0.05f - 0.01f * breath, 0};
    p[Bone::LegL].euler = {6, 0, 2};
    p[Bone::LegR].euler = {-4, 0, -2};
  };
  return c;
}

}  // namespace

ControllerPtr MenuPoseController() {
  // Built on the first call and shared by later callers, so a change to the returned controller
  // affects each of its users.
  static ControllerPtr shared = [] {
    auto base = CharacterController();
    auto c = std::make_shared<Controller>();
    c->name = "MenuPoses";
    c->clips = base->clips;
    c->clips["Slump"] = SlumpClip();
    Parameter pose;
    pose.name = "Pose";
    pose.type = ParamType::Int;
    c->parameters = {pose};
    Layer layer;
    layer.name = "Base";
    const char* names[] = {"MainMenuAnim", "WinAnim", "FailAnim"};
    const char* clips[] = {"Idle", "WinDance", "Slump"};
    // The loop index is both the state's position and its "Pose" value, so the two arrays must
    // stay in step: 2 selects "FailAnim", which plays "Slump".
    for (int i = 0; i < 3; ++i) {
      State s;
      s.name = names[i];
      s.motion.clip = clips[i];
      layer.states.push_back(s);
      Transition to;
      to.to = i;
      to.conditions = {Condition{"Pose", CondMode::Equals, float(i)}};
      to.duration = 0.25f;
      layer.anyState.push_back(to);
    }
    c->layers = {layer};
    return ControllerPtr(c);
  }();
  return shared;
}

void ResultCharacterPose::Start() {
  // A missing rank counts as 0. This is set before the animator check, so victory() holds the
  // result even without an animator.
  victory_ = RewardForRank(playerRank ? playerRank->Value : 0).victory;
  auto* anim = animator.get();
  if (!anim) return;
  anim->SetController(MenuPoseController());
  anim->SetInteger("Pose", victory_ ? 1 : 2);
}
