#pragma once
// A parameter-driven animator: float, int, bool and trigger parameters feed a state graph per
// layer; states play procedural clips (or 1D blend trees of them) that pose a rig of bone
// transforms. Clips carry events (footstep, land) delivered with the clip's blend weight.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/System.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace engine::animation {

enum class Bone : uint8_t { Hips, Spine, Head, ArmL, ArmR, HandL, HandR, LegL, LegR, Count };
constexpr size_t kBoneCount = size_t(Bone::Count);
const char* BoneName(Bone b);

struct BonePose {
  Vec3 euler{0};   // degrees, applied on top of the rest rotation
  Vec3 offset{0};  // added to the rest position
};
struct Pose {
  std::array<BonePose, kBoneCount> bones{};
  BonePose& operator[](Bone b) { return bones[size_t(b)]; }
  const BonePose& operator[](Bone b) const { return bones[size_t(b)]; }
};
Pose Blend(const Pose& a, const Pose& b, float t, uint32_t mask = ~0u);
inline uint32_t MaskOf(std::initializer_list<Bone> bones) {
  uint32_t m = 0;
  for (Bone b : bones) m |= 1u << uint32_t(b);
  return m;
}

struct ClipEvent {
  float time;  // normalised 0..1 within one cycle
  std::string name;
};

// A procedural clip: a pose as a function of normalised time.
struct Clip {
  std::string name;
  float length = 1;  // seconds per cycle
  bool loop = true;
  std::function<void(float t, Pose& out)> sample;
  std::vector<ClipEvent> events;
};
using ClipPtr = std::shared_ptr<const Clip>;

// Per-character replacements of clips by name (a dance or a call-out in the character's style).
struct OverrideSet {
  std::string name;
  std::map<std::string, ClipPtr> clips;
};

enum class ParamType { Float, Int, Bool, Trigger };
struct Parameter {
  std::string name;
  ParamType type = ParamType::Float;
  float f = 0;
  int i = 0;
  bool b = false;
};

enum class CondMode { If, IfNot, Greater, Less, Equals, NotEqual };
struct Condition {
  std::string param;
  CondMode mode = CondMode::If;
  float threshold = 0;
};

struct Transition {
  int to = -1;
  std::vector<Condition> conditions;  // all must hold; triggers among them are consumed
  float exitTime = -1;                // normalised time the source must reach; -1: any time
  float duration = 0.15f;             // cross-fade seconds
  bool canTransitionToSelf = false;   // any-state transitions only
};

struct Motion {
  // One clip, or a 1D blend tree over a float parameter.
  std::string clip;
  std::string blendParam;
  std::vector<std::pair<float, std::string>> tree;  // threshold, clip name (ascending)
};

struct State {
  std::string name;
  Motion motion;        // empty clip and tree: the layer passes the lower layers' pose through
  float speed = 1;
  std::string speedParam;  // multiplies speed (e.g. "MotionSpeed")
  std::vector<Transition> transitions;
};

struct Layer {
  std::string name;
  float weight = 1;
  uint32_t mask = ~0u;  // bones this layer writes
  int entry = 0;
  std::vector<State> states;
  std::vector<Transition> anyState;
};

struct Controller {
  std::string name;
  std::vector<Parameter> parameters;  // with their defaults
  std::vector<Layer> layers;
  std::map<std::string, ClipPtr> clips;
  int StateIndex(int layer, const std::string& name) const;
};
using ControllerPtr = std::shared_ptr<const Controller>;

struct AnimationEvent {
  std::string name;   // "Footstep", "Land" ...
  std::string clip;
  float weight = 1;   // the clip's share of the pose when it fired
};

// The bones an animator poses, with their rest placement.
struct Rig {
  std::array<Ref<GameObject>, kBoneCount> bones{};
  std::array<Vec3, kBoneCount> restPosition{};
  std::array<Quat, kBoneCount> restRotation{};
  // Takes the current local placement of each bone as its rest.
  void CaptureRest();
};

class Animator : public Component {
 public:
  void SetController(ControllerPtr c);
  const ControllerPtr& controller() const { return controller_; }
  void SetOverrides(std::shared_ptr<const OverrideSet> o) { overrides_ = std::move(o); }
  const std::shared_ptr<const OverrideSet>& overrides() const { return overrides_; }
  Rig rig;

  float speed = 1;  // playback speed
  bool unscaledTime = false;

  // Parameters. A name the controller does not have is ignored with one log line.
  void SetFloat(const std::string& name, float v);
  void SetInteger(const std::string& name, int v);
  void SetBool(const std::string& name, bool v);
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  float GetFloat(const std::string& name) const;
  int GetInteger(const std::string& name) const;
  bool GetBool(const std::string& name) const;
  bool HasParameter(const std::string& name) const;

  // Parameters back to their defaults, every layer to its entry state, the rig to rest.
  void Rebind();
  // Advances by dt seconds (scaled by speed) and poses the rig.
  void Tick(float dt) { Tick(dt, true); }
  // Unposed, the states, their times and the events advance exactly as posed; only the rig (and
  // pose()) stays as it was. For runs nobody watches.
  void Tick(float dt, bool posed);

  std::string CurrentState(int layer = 0) const;
  bool IsInState(const std::string& name, int layer = 0) const;
  float NormalizedTime(int layer = 0) const;  // of the current state; grows past 1 for loops
  bool IsInTransition(int layer = 0) const;
  const Pose& pose() const { return pose_; }

  int AddEventListener(std::function<void(const AnimationEvent&)> f);
  void RemoveEventListener(int id);

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct LayerState {
    int state = 0;
    float time = 0;  // normalised
    int prev = -1;
    float prevTime = 0;
    float fade = 0, fadeDuration = 0;
  };
  Parameter* Find(const std::string& name, ParamType type, bool quiet = false);
  const Parameter* FindConst(const std::string& name) const;
  ClipPtr ClipNamed(const std::string& name) const;
  bool Check(const Transition& t, float normalizedTime) const;
  void Consume(const Transition& t);
  float StateLength(const State& s) const;
  float StateSpeed(const State& s) const;
  Pose SampleState(const State& s, float normalizedTime, const Pose& below, bool& passThrough) const;
  void FireEvents(const State& s, float fromTime, float toTime, float weight);
  void Apply();

  ControllerPtr controller_;
  std::shared_ptr<const OverrideSet> overrides_;
  std::vector<Parameter> params_;
  std::vector<LayerState> layers_;
  std::vector<float> layerBlend_;  // current smoothed weight per layer
  Pose pose_;
  std::vector<std::pair<int, std::function<void(const AnimationEvent&)>>> listeners_;
  int nextListener_ = 1;
  mutable std::set<std::string> reported_;
};

// Ticks every enabled animator after LateUpdate; in a runtime nobody watches, unposed.
class AnimationSystem : public System {
 public:
  void LateFrame() override;
  static AnimationSystem* Current();
  void Register(Animator* a);
  void Unregister(Animator* a);
  size_t count() const { return animators_.size(); }

 private:
  std::vector<Animator*> animators_;
};

}  // namespace engine::animation
