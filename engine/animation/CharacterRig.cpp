/*
 * Builds low-poly characters from primitive meshes and supplies the procedural clips, the state
 * graph and the style overrides that animate them. Building a rig creates the joint hierarchy,
 * captures it as the rest pose and attaches an animator to the shared controller with the override
 * set the look asks for. Clips, controller and overrides are made once on first use and shared by
 * the characters, while playback state stays in each animator. Clip names, state order and bone
 * order link these pieces, so a change to one must be carried through to the others.
 */
#include "engine/animation/CharacterRig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/MeshRenderer.h"

namespace engine::animation {
namespace {

constexpr float kTau = 6.2831853f;
// t counts turns, not radians: 0.25 gives 1 and 0.75 gives -1. Whole numbers of cycles end where
// they began, which keeps looping clips free of a jump.
float S(float t, float cycles = 1) { return std::sin(kTau * t * cycles); }
float C(float t, float cycles = 1) { return std::cos(kTau * t * cycles); }
float Smooth(float t) {
  // The clamp lets callers pass a stretched time such as t / 0.7, which reaches 1 early and then
  // holds. Speed is zero at both ends: 0.25 gives about 0.156, 0.5 gives 0.5.
  t = std::clamp(t, 0.f, 1.f);
  return t * t * (3 - 2 * t);
}
// 0 -> 1 -> 0 with a quick rise.
float Bump(float t, float peak = 0.3f) {
  t = std::clamp(t, 0.f, 1.f);
  // With the peak at 0.3, t 0.15 gives 0.5, 0.3 gives 1, 0.65 is back at 0.5 and 1 gives 0. The
  // peak must lie below 1, or the second part divides by zero.
  return t < peak ? Smooth(t / peak) : 1 - Smooth((t - peak) / (1 - peak));
}

// Arm convention: euler.x negative swings an arm forward and up (-180 points it at the sky);
// euler.z moves it sideways (positive: left arm out, negative: right arm out).
ClipPtr Make(std::string name, float length, bool loop, std::function<void(float, Pose&)> f,
             std::vector<ClipEvent> events = {}) {
  auto c = std::make_shared<Clip>();
  c->name = std::move(name);
  c->length = length;
  c->loop = loop;
  c->sample = std::move(f);
  c->events = std::move(events);
  return c;
}

std::map<std::string, ClipPtr> BaseClips() {
  std::map<std::string, ClipPtr> m;
  // The key is the clip's own name, the one that motions and override sets refer to. The clips
  // write only the bones they move; the rest stay at zero, which is the rest pose.
  auto add = [&](ClipPtr c) { m[c->name] = c; };
  add(Make("Idle", 2.4f, true, [](float t, Pose& p) {
    p[Bone::Spine].euler.x = 2 * S(t);
    p[Bone::Hips].offset.y = 0.012f * S(t);
    p[Bone::Head].euler.x = -2 * S(t);
    // Half a wave per clip: 0 at both ends and 6 degrees in the middle, so the head turns to one
    // side and back without a jump at the loop.
    p[Bone::Head].euler.y = 6 * S(t, 0.5f);
    p[Bone::ArmL].euler.z = 6 + 2 * S(t);
    p[Bone::ArmR].euler.z = -6 - 2 * S(t);
  }));
  add(Make("Walk", 1.0f, true, [](float t, Pose& p) {
    float s = S(t);
    // The legs swing in opposition and each arm goes against the leg on its side. The two
    // footsteps lie half a cycle apart, as the legs do.
    p[Bone::LegL].euler.x = -30 * s;
    p[Bone::LegR].euler.x = 30 * s;
    p[Bone::ArmL].euler.x = 25 * s;
    p[Bone::ArmR].euler.x = -25 * s;
    p[Bone::ArmL].euler.z = 6;
    p[Bone::ArmR].euler.z = -6;
    // The absolute cosine peaks twice a cycle, one rise of the hips for each step.
    p[Bone::Hips].offset.y = 0.035f * std::abs(C(t));
    p[Bone::Spine].euler.y = 6 * s;
    p[Bone::Spine].euler.x = 4;
  }, {{0.0f, "Footstep"}, {0.5f, "Footstep"}}));
  // Keeps the phase and event times of Walk. The blend tree samples both at the same normalised
  // time, so shifting one of them would make the legs cancel out in the mix.
  add(Make("Run", 0.62f, true, [](float t, Pose& p) {
    float s = S(t);
    p[Bone::LegL].euler.x = -55 * s;
    p[Bone::LegR].euler.x = 55 * s;
    p[Bone::ArmL].euler.x = 50 * s - 10;
    p[Bone::ArmR].euler.x = -50 * s - 10;
    p[Bone::ArmL].euler.z = 10;
    p[Bone::ArmR].euler.z = -10;
    p[Bone::Hips].offset.y = 0.08f * std::abs(C(t));
    p[Bone::Spine].euler.x = 14;
    p[Bone::Spine].euler.y = 10 * s;
    p[Bone::Head].euler.x = -8;
  }, {{0.0f, "Footstep"}, {0.5f, "Footstep"}}));
  add(Make("JumpStart", 0.3f, false, [](float t, Pose& p) {
    // k runs from 0 to 1: the hips start 0.08 low and come up while the arms rise to -140, the
    // middle of InAir's swing, so the next state takes over without a visible break.
    float k = Smooth(t);
    p[Bone::ArmL].euler = {-140 * k, 0, 20 * k};
    p[Bone::ArmR].euler = {-140 * k, 0, -20 * k};
    p[Bone::LegL].euler.x = -35 * k;
    p[Bone::LegR].euler.x = 10 * k;
    p[Bone::Spine].euler.x = -6 * k;
    p[Bone::Hips].offset.y = -0.08f * (1 - k);
  }));
  add(Make("InAir", 0.8f, true, [](float t, Pose& p) {
    p[Bone::ArmL].euler = {-140 + 10 * S(t), 0, 30};
    p[Bone::ArmR].euler = {-140 - 10 * S(t), 0, -30};
    p[Bone::LegL].euler.x = -40;
    p[Bone::LegR].euler.x = 5;
    p[Bone::Spine].euler.x = -4;
  }));
  add(Make("JumpLand", 0.35f, false, [](float t, Pose& p) {
    // k runs the other way, from 1 to 0: the clip starts in the full crouch and ends at rest,
    // ready for the return to locomotion.
    float k = 1 - Smooth(t);
    p[Bone::Hips].offset.y = -0.16f * k;
    p[Bone::Spine].euler.x = 18 * k;
    p[Bone::LegL].euler.x = -25 * k;
    p[Bone::LegR].euler.x = -25 * k;
    p[Bone::ArmL].euler = {-30 * k, 0, 35 * k};
    p[Bone::ArmR].euler = {-30 * k, 0, -35 * k};
  }, {{0.05f, "Land"}}));
  add(Make("Hit", 0.45f, false, [](float t, Pose& p) {
    // The recoil peaks at a fifth of the clip, 0.09 s in, and the remaining 0.36 s ease back to
    // rest.
    float k = Bump(t, 0.2f);
    p[Bone::Spine].euler.x = -28 * k;
    p[Bone::Head].euler.x = -22 * k;
    p[Bone::Hips].offset.z = -0.12f * k;
    p[Bone::ArmL].euler = {-40 * k, 0, 45 * k};
    p[Bone::ArmR].euler = {-40 * k, 0, -45 * k};
    p[Bone::LegL].euler.x = 12 * k;
  }));
  add(Make("Die", 1.0f, false, [](float t, Pose& p) {
    // Fully down at 70% of the clip and held from there; the clip does not loop, so the body stays
    // down until a transition leaves the state.
    float k = Smooth(t / 0.7f);
    p[Bone::Hips].euler.x = -88 * k;  // topples onto the back
    // The hips rest 0.78 above the model's origin, so -0.6 brings them to 0.18. Spine and legs
    // hang from the hips and follow.
    p[Bone::Hips].offset = {0, -0.6f * k, -0.25f * k};
    p[Bone::ArmL].euler = {-20 * k, 0, 75 * k};
    p[Bone::ArmR].euler = {-20 * k, 0, -75 * k};
    p[Bone::LegL].euler.x = -15 * k;
    p[Bone::LegR].euler.x = 10 * k;
    p[Bone::Head].euler.x = -15 * k;
  }));
  add(Make("Revive", 0.9f, false, [](float t, Pose& p) {
    // Starts at 1 with the same hip values that Die ends on, so getting up begins from the lying
    // pose.
    float k = 1 - Smooth(t);
    p[Bone::Hips].euler.x = -88 * k;
    p[Bone::Hips].offset = {0, -0.6f * k, -0.25f * k};
    p[Bone::ArmL].euler = {-120 * Bump(t), 0, 75 * k};
    p[Bone::ArmR].euler = {-120 * Bump(t), 0, -75 * k};
    p[Bone::Spine].euler.x = 20 * Bump(t);
  }));
  add(Make("Fall", 1.0f, false, [](float t, Pose& p) {
    float k = Smooth(t / 0.6f);
    p[Bone::Hips].euler.x = 85 * k;  // face down, arms thrown forward
    p[Bone::Hips].offset = {0, -0.6f * k, 0.3f * k};
    p[Bone::ArmL].euler = {-165 * k, 0, 20 * k};
    p[Bone::ArmR].euler = {-165 * k, 0, -20 * k};
    p[Bone::LegL].euler.x = 20 * k;
    p[Bone::LegR].euler.x = -10 * k;
    p[Bone::Head].euler.x = -30 * k;
  }));
  add(Make("WinDance", 0.9f, true, [](float t, Pose& p) {
    p[Bone::Hips].offset.y = 0.14f * std::abs(S(t));
    // The same wave is added to both arms, so they sway together: the left goes from 0 to 50
    // degrees while the right goes from -50 to 0.
    p[Bone::ArmL].euler = {-165, 0, 25 + 25 * S(t, 2)};
    p[Bone::ArmR].euler = {-165, 0, -25 + 25 * S(t, 2)};
    p[Bone::Spine].euler.y = 22 * S(t);
    p[Bone::Head].euler.z = 12 * S(t);
    // Each max keeps one half of the wave: the left leg lifts in the first half of the cycle, the
    // right in the second.
    p[Bone::LegL].euler.x = -20 * std::max(0.f, S(t));
    p[Bone::LegR].euler.x = -20 * std::max(0.f, -S(t));
  }));
  add(Make("Callout", 1.2f, true, [](float t, Pose& p) {
    // Right hand at the mouth, left arm waving high.
    p[Bone::ArmR].euler = {-120, 35, -15};
    p[Bone::HandR].euler = {0, 0, 0};
    p[Bone::ArmL].euler = {-170, 0, 25 + 25 * S(t, 2)};
    p[Bone::Spine].euler.x = -10;
    p[Bone::Head].euler.x = -14 + 4 * S(t, 2);
    p[Bone::Hips].offset.y = 0.02f * S(t, 2);
  }));
  add(Make("HoldBomb", 1.0f, true, [](float t, Pose& p) {
    // Stays within 3 degrees of -160, the angle at which Throw starts, so a throw picks the arm up
    // where the hold left it.
    p[Bone::ArmR].euler = {-160 + 3 * S(t), 0, -8};
    p[Bone::ArmL].euler = {-70, 0, 18};
    p[Bone::HandR].euler.x = -10;
  }));
  add(Make("Throw", 0.5f, false, [](float t, Pose& p) {
    // Wind up behind the head, whip forward, follow through.
    float wind = Smooth(t / 0.35f);
    float whip = Smooth((t - 0.35f) / 0.3f);
    // Starts at -160, reaches -190 at t 0.35 when the wind-up is complete, and ends at -40 from t
    // 0.65 on.
    float x = -160 - 30 * wind + 150 * whip;
    p[Bone::ArmR].euler = {x, 0, -10};
    p[Bone::ArmL].euler = {-60 + 30 * whip, 0, 25};
    p[Bone::Spine].euler.x = -12 * wind + 30 * whip;
    p[Bone::Spine].euler.y = -15 * wind + 20 * whip;
    p[Bone::LegL].euler.x = -20 * whip;
  }));
  return m;
}

// to is an index into the states of the layer that holds the transition. The default exit of -1
// lets it fire at any time.
Transition T(int to, std::vector<Condition> c, float dur = 0.15f, float exit = -1) {
  Transition t;
  t.to = to;
  t.conditions = std::move(c);
  t.duration = dur;
  t.exitTime = exit;
  return t;
}
Condition If(const char* p) { return {p, CondMode::If, 0}; }
Condition IfNot(const char* p) { return {p, CondMode::IfNot, 0}; }

Controller BuildController() {
  Controller c;
  c.name = "Character";
  auto P = [&](const char* n, ParamType t, float f = 0, bool b = false) {
    Parameter p;
    p.name = n;
    p.type = t;
    p.f = f;
    p.b = b;
    c.parameters.push_back(p);
  };
  P("Speed", ParamType::Float);
  // Starts at 1 because it multiplies the locomotion speed; a default of 0 would stop the walk and
  // run until the game set it.
  P("MotionSpeed", ParamType::Float, 1);
  P("Grounded", ParamType::Bool, 0, true);
  // Bools describe lasting conditions and must be cleared by the game; the triggers below are
  // one-off events that the transition taken clears itself.
  for (auto n : {"Jump", "FreeFall", "HoldBomb", "WinDance", "Callout"}) P(n, ParamType::Bool);
  for (auto n : {"ThrowBomb", "Hit", "Die", "Revive", "Fall"}) P(n, ParamType::Trigger);
  c.clips = BaseClips();

  // These values are the state indices used by the transitions, so the states must be pushed in
  // this same order. Loco comes first because a layer enters at index 0 by default.
  enum { Loco, JumpStart, InAir, JumpLand, Hit, Die, Revive, Fall, Win, Callout };
  Layer base;
  base.name = "Base";
  auto st = [&](const char* n, const char* clip) {
    State s;
    s.name = n;
    s.motion.clip = clip;
    base.states.push_back(s);
  };
  {
    State loco;
    loco.name = "Locomotion";
    loco.motion.blendParam = "Speed";
    // Thresholds must ascend. Speed 1 mixes Idle and Walk half and half, and from 5.335 up it is
    // all Run. The first entry is the one StateSpeed lets keep its own pace.
    loco.motion.tree = {{0.f, "Idle"}, {2.f, "Walk"}, {5.335f, "Run"}};
    loco.speedParam = "MotionSpeed";
    base.states.push_back(loco);
  }
  st("JumpStart", "JumpStart");
  st("InAir", "InAir");
  st("JumpLand", "JumpLand");
  st("Hit", "Hit");
  st("Die", "Die");
  st("Revive", "Revive");
  st("Fall", "Fall");
  st("WinDance", "WinDance");
  st("Callout", "Callout");
  auto& s = base.states;
  s[Loco].transitions = {T(JumpStart, {If("Jump")}, 0.1f), T(InAir, {If("FreeFall")}, 0.2f),
                         T(Win, {If("WinDance")}, 0.25f), T(Callout, {If("Callout")}, 0.2f)};
  // Landing needs half the clip, 0.15 s, plus Grounded and a cleared Jump, so a character still
  // touching the ground at take-off does not land at once. Otherwise the clip runs out and InAir
  // follows.
  s[JumpStart].transitions = {T(JumpLand, {If("Grounded"), IfNot("Jump")}, 0.1f, 0.5f), T(InAir, {}, 0.1f, 1.f)};
  s[InAir].transitions = {T(JumpLand, {If("Grounded")}, 0.1f)};
  // FreeFall can break off the landing at any moment; without it the clip plays to its end and
  // returns to locomotion.
  s[JumpLand].transitions = {T(InAir, {If("FreeFall")}, 0.15f), T(Loco, {}, 0.15f, 1.f)};
  s[Hit].transitions = {T(Loco, {}, 0.15f, 1.f)};
  s[Die].transitions = {T(Revive, {If("Revive")}, 0.1f)};
  s[Fall].transitions = {T(Revive, {If("Revive")}, 0.1f)};
  s[Revive].transitions = {T(Loco, {}, 0.2f, 1.f)};
  s[Win].transitions = {T(Loco, {IfNot("WinDance")}, 0.25f)};
  // A cleared Callout is tested first, so when both conditions hold the state goes back to
  // locomotion rather than straight to the dance.
  s[Callout].transitions = {T(Loco, {IfNot("Callout")}, 0.2f), T(Win, {If("WinDance")}, 0.25f)};
  // Hits interrupt any living state; death and falls interrupt everything but themselves.
  for (int i : {int(Loco), int(JumpStart), int(InAir), int(JumpLand), int(Win), int(Callout)})
    s[size_t(i)].transitions.insert(s[size_t(i)].transitions.begin(), T(Hit, {If("Hit")}, 0.05f));
  // Tick tests these before the state's own list, so they also win over Hit.
  base.anyState = {T(Die, {If("Die")}, 0.1f), T(Fall, {If("Fall")}, 0.1f)};
  c.layers.push_back(base);

  Layer arms;
  arms.name = "Arms";
  // Legs, hips, spine and head keep the base layer's motion, so a character can run while holding
  // or throwing.
  arms.mask = MaskOf({Bone::ArmL, Bone::ArmR, Bone::HandL, Bone::HandR});
  // Has no clip, so the layer passes the base pose through and the arms swing as usual.
  State empty;
  empty.name = "Empty";
  State hold;
  hold.name = "HoldBomb";
  hold.motion.clip = "HoldBomb";
  State thr;
  thr.name = "Throw";
  thr.motion.clip = "Throw";
  empty.transitions = {T(1, {If("HoldBomb")}, 0.15f)};
  hold.transitions = {T(0, {IfNot("HoldBomb")}, 0.2f)};
  // Both wait for the end of the throw, and then exactly one applies: back to holding if HoldBomb
  // is still set, otherwise to the empty state.
  thr.transitions = {T(1, {If("HoldBomb")}, 0.15f, 1.f), T(0, {IfNot("HoldBomb")}, 0.2f, 1.f)};
  // The 0, 1 and 2 in the transitions around here are positions in this list.
  arms.states = {empty, hold, thr};
  arms.anyState = {T(2, {If("ThrowBomb")}, 0.05f)};
  // Added after the base because Tick lays later layers over earlier ones.
  c.layers.push_back(arms);
  return c;
}

std::vector<std::shared_ptr<const OverrideSet>> BuildOverrides() {
  std::vector<std::shared_ptr<const OverrideSet>> v;
  // An empty set replaces nothing, so each lookup falls through to the controller's clips. The
  // order of the sets here is the index CharacterOverrides takes.
  v.push_back(std::make_shared<OverrideSet>(OverrideSet{"Default", {}}));
  auto pump = std::make_shared<OverrideSet>();
  pump->name = "Pump";
  // The key must equal the base clip's name; under any other key the replacement is never looked
  // up.
  pump->clips["WinDance"] = Make("WinDance", 0.7f, true, [](float t, Pose& p) {
    // Alternating fist pumps with a bounce.
    p[Bone::ArmL].euler = {-90 - 80 * std::max(0.f, S(t)), 0, 20};
    p[Bone::ArmR].euler = {-90 - 80 * std::max(0.f, -S(t)), 0, -20};
    p[Bone::Hips].offset.y = 0.06f * std::abs(S(t, 2));
    p[Bone::Spine].euler.z = 8 * S(t);
    p[Bone::Head].euler.x = -6 * std::abs(S(t, 2));
  });
  pump->clips["Callout"] = Make("Callout", 1.0f, true, [](float t, Pose& p) {
    // Both hands at the mouth, leaning into the shout.
    p[Bone::ArmL].euler = {-115, -35, 15};
    p[Bone::ArmR].euler = {-115, 35, -15};
    p[Bone::Spine].euler.x = 10 + 6 * S(t, 2);
    p[Bone::Head].euler.x = -10;
  });
  v.push_back(pump);
  auto spin = std::make_shared<OverrideSet>();
  spin->name = "Spin";
  spin->clips["WinDance"] = Make("WinDance", 1.2f, true, [](float t, Pose& p) {
    // 0 and 360 degrees are the same rotation, so the loop point does not show.
    p[Bone::Hips].euler.y = 360 * t;  // a full pirouette per cycle
    p[Bone::Hips].offset.y = 0.05f * std::abs(S(t, 2));
    p[Bone::ArmL].euler = {-10, 0, 90};
    p[Bone::ArmR].euler = {-10, 0, -90};
    p[Bone::LegL].euler.x = -25 * std::max(0.f, S(t, 2));
  });
  // Replaces Idle inside the Locomotion blend too, where its length counts as well: a cycle at
  // rest takes 2.0 s instead of 2.4.
  spin->clips["Idle"] = Make("Idle", 2.0f, true, [](float t, Pose& p) {
    // A restless idle: weight shifts side to side.
    p[Bone::Hips].offset.x = 0.03f * S(t);
    p[Bone::Spine].euler.z = -4 * S(t);
    p[Bone::Head].euler.z = 3 * S(t);
    p[Bone::ArmL].euler.z = 8;
    p[Bone::ArmR].euler.z = -8;
  });
  v.push_back(spin);
  return v;
}

const std::vector<std::shared_ptr<const OverrideSet>>& Overrides() {
  static auto v = BuildOverrides();
  return v;
}

Material Mat(Color c, float smooth = 0.3f) {
  Material m;
  m.color = c;
  m.smoothness = smooth;
  return m;
}

GameObject* Part(Runtime& rt, const char* name, Transform* parent, Vec3 pos) {
  GameObject* g = rt.CreateObject(name, parent);
  g->transform().SetLocalPosition(pos);
  return g;
}

MeshRenderer* Mesh(GameObject* g, MeshShape shape, Color c, Vec3 offset = Vec3(0), Vec3 scale = Vec3(1)) {
  // Few facets on purpose: the characters are meant to look low-poly.
  shape.segments = std::min(shape.segments, 10);
  shape.rings = std::min(shape.rings, 6);
  auto* mr = g->AddComponent<MeshRenderer>(shape, Mat(c));
  mr->meshOffset = offset;
  mr->meshScale = scale;
  return mr;
}

void AddAccessory(Runtime& rt, Transform* head, const CharacterLook& look) {
  Color a = look.accent;
  switch (look.accessory) {
    case Accessory::None: break;
    case Accessory::Cap: {
      auto* g = Part(rt, "Cap", head, {0, 0.34f, 0});
      Mesh(g, MeshShape::Cylinder(0.25f, 0.12f), a);
      // The brim is parented to the head, not to the cap, so its position is given in head space.
      auto* brim = Part(rt, "Brim", g->transform().parent(), {0, 0.3f, 0.18f});
      Mesh(brim, MeshShape::Box({0.34f, 0.03f, 0.2f}), a);
      break;
    }
    case Accessory::Crown: {
      auto* g = Part(rt, "Crown", head, {0, 0.42f, 0});
      Mesh(g, MeshShape::Cylinder(0.17f, 0.1f), a);
      for (int i = 0; i < 5; ++i) {
        // Five spikes 72 degrees apart on a circle of 0.14, just inside the crown's radius of
        // 0.17.
        float ang = kTau * float(i) / 5;
        auto* sp = Part(rt, "Spike", &g->transform(), {0.14f * std::sin(ang), 0.1f, 0.14f * std::cos(ang)});
        Mesh(sp, MeshShape::Cone(0.04f, 0.1f), a);
      }
      break;
    }
    case Accessory::Horns: {
      for (float x : {-0.14f, 0.14f}) {
        auto* g = Part(rt, "Horn", head, {x, 0.38f, 0});
        g->transform().SetLocalEulerAngles({0, 0, x < 0 ? 25.f : -25.f});
        Mesh(g, MeshShape::Cone(0.05f, 0.2f), a);
      }
      break;
    }
    case Accessory::Halo: {
      auto* g = Part(rt, "Halo", head, {0, 0.55f, 0});
      auto* mr = Mesh(g, MeshShape::Torus(0.18f, 0.025f), a);
      mr->material.emission = a;
      mr->material.emissionIntensity = 0.6f;
      break;
    }
    case Accessory::Antenna: {
      auto* g = Part(rt, "Antenna", head, {0, 0.45f, 0});
      Mesh(g, MeshShape::Cylinder(0.015f, 0.2f), look.limbs);
      auto* tip = Part(rt, "AntennaTip", &g->transform(), {0, 0.13f, 0});
      auto* mr = Mesh(tip, MeshShape::Sphere(0.05f), a);
      mr->material.emission = a;
      break;
    }
    case Accessory::Bow: {
      for (float x : {-0.08f, 0.08f}) {
        auto* g = Part(rt, "Bow", head, {x, 0.36f, -0.12f});
        Mesh(g, MeshShape::Sphere(0.07f), a, Vec3(0), {1.3f, 0.8f, 0.6f});
      }
      break;
    }
    case Accessory::TopHat: {
      auto* g = Part(rt, "TopHat", head, {0, 0.48f, 0});
      Mesh(g, MeshShape::Cylinder(0.16f, 0.26f), a);
      auto* brim = Part(rt, "Brim", head, {0, 0.36f, 0});
      Mesh(brim, MeshShape::Cylinder(0.26f, 0.025f), a);
      break;
    }
  }
}

}  // namespace

ControllerPtr CharacterController() {
  static ControllerPtr c = std::make_shared<const Controller>(BuildController());
  return c;
}

std::shared_ptr<const OverrideSet> CharacterOverrides(int index) {
  auto& v = Overrides();
  int n = int(v.size());
  // The double modulo also wraps negative indices: with three sets, -1 % 3 is -1, plus 3 is 2, the
  // last set; 4 gives 1.
  return v[size_t(((index % n) + n) % n)];
}
int CharacterOverrideCount() { return int(Overrides().size()); }

GameObject* BuildCharacterRig(Runtime& rt, const CharacterLook& look, Transform* parent) {
  ConstructionScope scope(rt);
  GameObject* root = rt.CreateObject(look.name, parent);
  GameObject* model = Part(rt, "Model", &root->transform(), {0, 0, 0});
  // The measurements below are for a height of 1. Only the model is scaled, not the root: a height
  // of 0.92 puts the hips at about 0.72.
  model->transform().SetLocalScale(Vec3(look.height));

  GameObject* hips = Part(rt, "Hips", &model->transform(), {0, 0.78f, 0});
  Mesh(hips, MeshShape::Box({0.46f, 0.16f, 0.3f}), look.limbs);
  GameObject* spine = Part(rt, "Spine", &hips->transform(), {0, 0.06f, 0});
  Mesh(spine, MeshShape::Box({0.52f, 0.56f, 0.32f}), look.body, {0, 0.3f, 0});
  auto* belly = Part(rt, "Belly", &spine->transform(), {0, 0.24f, 0.15f});
  Mesh(belly, MeshShape::Box({0.3f, 0.26f, 0.04f}), look.accent);
  GameObject* head = Part(rt, "Head", &spine->transform(), {0, 0.62f, 0});
  Mesh(head, MeshShape::Sphere(0.26f), look.skin, {0, 0.2f, 0});
  for (float x : {-0.09f, 0.09f}) {
    auto* eye = Part(rt, "Eye", &head->transform(), {x, 0.24f, 0.22f});
    Mesh(eye, MeshShape::Sphere(0.045f), Color(0.08f, 0.08f, 0.1f));
  }
  AddAccessory(rt, &head->transform(), look);

  GameObject* armL = Part(rt, "ArmL", &spine->transform(), {-0.34f, 0.52f, 0});
  // The object's origin is the shoulder joint and the mesh is shifted down from it, so turning the
  // bone swings the arm from its top. The legs do the same from the hip.
  Mesh(armL, MeshShape::Capsule(0.08f, 0.5f), look.body, {0, -0.24f, 0});
  GameObject* armR = Part(rt, "ArmR", &spine->transform(), {0.34f, 0.52f, 0});
  Mesh(armR, MeshShape::Capsule(0.08f, 0.5f), look.body, {0, -0.24f, 0});
  GameObject* handL = Part(rt, "HandL", &armL->transform(), {0, -0.52f, 0});
  Mesh(handL, MeshShape::Sphere(0.095f), look.skin);
  GameObject* handR = Part(rt, "HandR", &armR->transform(), {0, -0.52f, 0});
  Mesh(handR, MeshShape::Sphere(0.095f), look.skin);
  // No mesh and not one of the animated bones: as a child of the hand it simply follows it.
  Part(rt, "HoldPoint", &handR->transform(), {0, -0.14f, 0.04f});

  GameObject* legL = Part(rt, "LegL", &hips->transform(), {-0.13f, -0.04f, 0});
  Mesh(legL, MeshShape::Capsule(0.1f, 0.72f), look.limbs, {0, -0.36f, 0});
  auto* footL = Part(rt, "FootL", &legL->transform(), {0, -0.72f, 0.06f});
  Mesh(footL, MeshShape::Box({0.16f, 0.08f, 0.26f}), look.accent);
  GameObject* legR = Part(rt, "LegR", &hips->transform(), {0.13f, -0.04f, 0});
  Mesh(legR, MeshShape::Capsule(0.1f, 0.72f), look.limbs, {0, -0.36f, 0});
  auto* footR = Part(rt, "FootR", &legR->transform(), {0, -0.72f, 0.06f});
  Mesh(footR, MeshShape::Box({0.16f, 0.08f, 0.26f}), look.accent);

  // The animator sits on the Model child, while the function returns the root above it.
  auto* anim = model->AddComponent<Animator>();
  Rig& rig = anim->rig;
  // Must follow the order of the Bone enum, because clips address the bones by that index.
  GameObject* parts[] = {hips, spine, head, armL, armR, handL, handR, legL, legR};
  for (size_t i = 0; i < kBoneCount; ++i) rig.bones[i] = parts[i];
  // Has to come after the parts are placed and before SetController, which rebinds and writes rest
  // plus pose to the bones; uncaptured rest values would pull the parts out of place.
  rig.CaptureRest();
  anim->SetController(CharacterController());
  anim->SetOverrides(CharacterOverrides(look.overrideIndex));
  return root;
}

CharacterLook PresetLook(int index) {
  static const CharacterLook looks[] = {
      {"Blue", {0.22f, 0.5f, 0.95f}, {1.f, 0.82f, 0.66f}, {0.18f, 0.22f, 0.35f}, {1.f, 0.8f, 0.2f}, Accessory::Cap, 1.f, 0},
      {"Red", {0.92f, 0.25f, 0.25f}, {0.85f, 0.62f, 0.45f}, {0.3f, 0.12f, 0.12f}, {1.f, 0.85f, 0.3f}, Accessory::Crown, 1.f, 1},
      {"Green", {0.3f, 0.78f, 0.35f}, {1.f, 0.85f, 0.7f}, {0.15f, 0.3f, 0.18f}, {0.95f, 0.95f, 0.95f}, Accessory::Antenna, 0.95f, 2},
      {"Purple", {0.6f, 0.35f, 0.9f}, {0.55f, 0.4f, 0.3f}, {0.25f, 0.15f, 0.35f}, {1.f, 0.4f, 0.7f}, Accessory::Horns, 1.05f, 1},
      {"Orange", {1.f, 0.58f, 0.18f}, {1.f, 0.8f, 0.65f}, {0.35f, 0.2f, 0.1f}, {1.f, 1.f, 0.6f}, Accessory::Halo, 1.f, 2},
      {"Pink", {1.f, 0.5f, 0.72f}, {1.f, 0.86f, 0.76f}, {0.35f, 0.15f, 0.25f}, {0.9f, 0.2f, 0.35f}, Accessory::Bow, 0.92f, 0},
      {"Grey", {0.55f, 0.58f, 0.62f}, {0.9f, 0.75f, 0.6f}, {0.2f, 0.2f, 0.22f}, {0.15f, 0.15f, 0.18f}, Accessory::TopHat, 1.f, 1},
  };
  constexpr int n = int(sizeof(looks) / sizeof(looks[0]));
  // Wraps like the override index: with seven looks, 7 gives Blue again and -1 gives Grey.
  return looks[((index % n) + n) % n];
}

}  // namespace engine::animation
