/*
 * Runs a layered state machine from shared controller data and turns its result into bone
 * transforms. On each LateFrame the system ticks the registered, active animators; a tick goes
 * layer by layer, takes at most one transition, advances time, fires clip events and, when posed,
 * blends the layer onto those below before writing the rig. Parameter values are the animator's
 * own copy, shared by its layers, so a trigger consumed by a lower layer is already down for the
 * ones above. The rig's rest must be captured before a controller is set, because setting one
 * writes the rig at once.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/window/Presentation.h"

namespace engine::animation {

const char* BoneName(Bone b) {
  // Same order as the Bone enum, since the enum value is the index.
  static const char* names[] = {"Hips", "Spine", "Head", "ArmL", "ArmR", "HandL", "HandR", "LegL", "LegR"};
  return b < Bone::Count ? names[size_t(b)] : "?";
}

Pose Blend(const Pose& a, const Pose& b, float t, uint32_t mask) {
  // Starting from a copy of a keeps the unmasked bones as they are there. Angles mix per component
  // without wrapping: -140 towards 0 at t 0.25 gives -105, and 350 towards 10 passes through 180.
  Pose out = a;
  for (size_t i = 0; i < kBoneCount; ++i) {
    if (!(mask & (1u << i))) continue;
    out.bones[i].euler = a.bones[i].euler + (b.bones[i].euler - a.bones[i].euler) * t;
    out.bones[i].offset = a.bones[i].offset + (b.bones[i].offset - a.bones[i].offset) * t;
  }
  return out;
}

int Controller::StateIndex(int layer, const std::string& n) const {
  if (layer < 0 || size_t(layer) >= layers.size()) return -1;
  auto& st = layers[size_t(layer)].states;
  for (size_t i = 0; i < st.size(); ++i)
    if (st[i].name == n) return int(i);
  return -1;
}

void Rig::CaptureRest() {
  // Call this while the bones stand at rest: Apply adds poses on top of these values, so a capture
  // in mid-pose would bake that pose in. Empty bone slots keep the rest they had.
  for (size_t i = 0; i < kBoneCount; ++i)
    if (GameObject* g = bones[i].get()) {
      restPosition[i] = g->transform().localPosition();
      restRotation[i] = g->transform().localRotation();
    }
}

// --- parameters -------------------------------------------------------------------------------

void Animator::SetController(ControllerPtr c) {
  controller_ = std::move(c);
  Rebind();
}

Parameter* Animator::Find(const std::string& name, ParamType type, bool quiet) {
  for (auto& p : params_)
    if (p.name == name) {
      // Float, Int and Bool stand in for one another, but a trigger matches only a trigger. A
      // mismatch ends the search and is reported like a missing name.
      bool compatible = p.type == type || (type != ParamType::Trigger && p.type != ParamType::Trigger);
      if (compatible) return &p;
      break;
    }
  if (!quiet && reported_.insert(name).second)
    Log::Warningf("animator on '{}' has no parameter '{}'; ignored", gameObject().name(), name);
  return nullptr;
}

const Parameter* Animator::FindConst(const std::string& name) const {
  for (auto& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

void Animator::SetFloat(const std::string& n, float v) {
  if (auto* p = Find(n, ParamType::Float)) {
    p->f = v;
    // Both number fields are kept in step because readers pick one by the declared type. Setting
    // 2.7 on an Int parameter therefore reads back as 2.
    p->i = int(v);
  }
}
void Animator::SetInteger(const std::string& n, int v) {
  if (auto* p = Find(n, ParamType::Int)) {
    p->i = v;
    p->f = float(v);
  }
}
void Animator::SetBool(const std::string& n, bool v) {
  if (auto* p = Find(n, ParamType::Bool)) p->b = v;
}
void Animator::SetTrigger(const std::string& n) {
  // Stays raised until a transition that tests it is taken, or until ResetTrigger or Rebind.
  if (auto* p = Find(n, ParamType::Trigger)) p->b = true;
}
void Animator::ResetTrigger(const std::string& n) {
  if (auto* p = Find(n, ParamType::Trigger, true)) p->b = false;
}
float Animator::GetFloat(const std::string& n) const {
  auto* p = FindConst(n);
  return p ? (p->type == ParamType::Int ? float(p->i) : p->f) : 0.f;
}
int Animator::GetInteger(const std::string& n) const {
  auto* p = FindConst(n);
  return p ? (p->type == ParamType::Float ? int(p->f) : p->i) : 0;
}
bool Animator::GetBool(const std::string& n) const {
  auto* p = FindConst(n);
  return p && p->b;
}
bool Animator::HasParameter(const std::string& n) const { return FindConst(n) != nullptr; }

void Animator::Rebind() {
  // Copies the defaults, since the controller is const and shared; values set earlier are lost.
  // Listeners and overrides survive.
  params_ = controller_ ? controller_->parameters : std::vector<Parameter>{};
  layers_.clear();
  layerBlend_.clear();
  if (controller_)
    for (auto& l : controller_->layers) {
      LayerState ls;
      // The inner max matters for a layer without states: an upper bound of -1 below the lower
      // bound 0 is undefined for std::clamp.
      ls.state = std::clamp(l.entry, 0, std::max(0, int(l.states.size()) - 1));
      layers_.push_back(ls);
      layerBlend_.push_back(l.weight);
    }
  pose_ = Pose{};
  Apply();
}

// --- evaluation -------------------------------------------------------------------------------

ClipPtr Animator::ClipNamed(const std::string& name) const {
  if (name.empty() || !controller_) return nullptr;
  // Overrides are looked up on each call, so a new set takes effect without a Rebind.
  if (overrides_)
    if (auto it = overrides_->clips.find(name); it != overrides_->clips.end()) return it->second;
  auto it = controller_->clips.find(name);
  if (it != controller_->clips.end()) return it->second;
  // The prefix keeps a clip from sharing its once-only log entry with a parameter of the same
  // name.
  if (reported_.insert("clip:" + name).second)
    Log::Warningf("animator on '{}': clip '{}' is missing; the rest pose stands in", gameObject().name(), name);
  return nullptr;
}

bool Animator::Check(const Transition& t, float nt) const {
  // nt is not wrapped, so an exit time of 1 on a looping state means after its first full cycle.
  // With no conditions, reaching the exit time is enough.
  if (t.exitTime >= 0 && nt < t.exitTime) return false;
  for (auto& c : t.conditions) {
    const Parameter* p = FindConst(c.param);
    // An unknown parameter blocks the transition, even for IfNot.
    if (!p) return false;
    float v = p->type == ParamType::Int ? float(p->i) : p->f;
    switch (c.mode) {
      case CondMode::If: if (!p->b) return false; break;
      case CondMode::IfNot: if (p->b) return false; break;
      case CondMode::Greater: if (!(v > c.threshold)) return false; break;
      case CondMode::Less: if (!(v < c.threshold)) return false; break;
      case CondMode::Equals: if (std::abs(v - c.threshold) > 1e-4f) return false; break;
      case CondMode::NotEqual: if (std::abs(v - c.threshold) <= 1e-4f) return false; break;
    }
  }
  return true;
}

void Animator::Consume(const Transition& t) {
  // Only triggers drop; a Bool in the same transition keeps its value until the game changes it.
  for (auto& c : t.conditions)
    for (auto& p : params_)
      if (p.name == c.param && p.type == ParamType::Trigger) p.b = false;
}

namespace {
// Weights of a 1D blend tree at value v: (index, weight) of up to two neighbours.
void TreeWeights(const Motion& m, float v, int& a, int& b, float& wb) {
  auto& tr = m.tree;
  a = b = 0;
  wb = 0;
  if (tr.empty()) return;
  if (v <= tr.front().first) return;
  if (v >= tr.back().first) {
    a = b = int(tr.size()) - 1;
    return;
  }
  // With thresholds 0, 2 and 5.335, a value of 3 gives a = 1, b = 2 and wb = 1 / 3.335, about 0.3.
  // A value exactly on an inner threshold matches the lower interval first: 2 gives a = 0, b = 1,
  // wb = 1.
  for (size_t i = 0; i + 1 < tr.size(); ++i)
    if (v >= tr[i].first && v <= tr[i + 1].first) {
      a = int(i);
      b = int(i + 1);
      float span = tr[i + 1].first - tr[i].first;
      wb = span > 0 ? (v - tr[i].first) / span : 0.f;
      return;
    }
}
float Cycle(const Clip& c, float nt) {
  // A looping 2.25 becomes 0.25; a one-shot clip past its end holds its last pose.
  if (c.loop) return nt - std::floor(nt);
  return std::clamp(nt, 0.f, 1.f);
}
}  // namespace

float Animator::StateLength(const State& s) const {
  if (!s.motion.tree.empty()) {
    int a, b;
    float wb;
    TreeWeights(s.motion, GetFloat(s.motion.blendParam), a, b, wb);
    auto ca = ClipNamed(s.motion.tree[size_t(a)].second);
    auto cb = ClipNamed(s.motion.tree[size_t(b)].second);
    float la = ca ? ca->length : 1.f, lb = cb ? cb->length : 1.f;
    // Blending the lengths lets both clips share one normalised time, so their steps stay aligned.
    // Clips of 1.0 s and 0.62 s at wb 0.3 give 0.886 s. The floor keeps Tick from dividing by
    // zero.
    return std::max(1e-3f, la + (lb - la) * wb);
  }
  auto c = ClipNamed(s.motion.clip);
  return c ? std::max(1e-3f, c->length) : 1.f;
}

float Animator::StateSpeed(const State& s) const {
  float sp = s.speed;
  // A missing parameter must be skipped here, because GetFloat would return 0 for it and stop the
  // state.
  if (!s.speedParam.empty() && HasParameter(s.speedParam)) {
    float m = std::max(0.f, GetFloat(s.speedParam));
    if (!s.motion.tree.empty()) {
      // The tree's rest entry keeps its own pace, so a stick at rest does not freeze breathing.
      int a, b;
      float wb;
      TreeWeights(s.motion, GetFloat(s.motion.blendParam), a, b, wb);
      // rest is the weight of entry 0. At wb 0.25 it is 0.75, so a speed parameter of 0.5 gives
      // 0.75 + 0.25 * 0.5 = 0.875; from the second entry up the parameter counts in full.
      float rest = a == 0 ? (b == 0 ? 1.f : 1.f - wb) : 0.f;
      m = rest + (1 - rest) * m;
    }
    sp *= m;
  }
  return sp;
}

Pose Animator::SampleState(const State& s, float nt, const Pose& below, bool& pass) const {
  pass = false;
  if (!s.motion.tree.empty()) {
    int a, b;
    float wb;
    TreeWeights(s.motion, GetFloat(s.motion.blendParam), a, b, wb);
    auto ca = ClipNamed(s.motion.tree[size_t(a)].second);
    auto cb = ClipNamed(s.motion.tree[size_t(b)].second);
    // Fresh poses are all zero, which means rest, so a missing clip or a bone the clip does not
    // write stays at rest.
    Pose pa, pb;
    if (ca && ca->sample) ca->sample(Cycle(*ca, nt), pa);
    if (cb && cb->sample) cb->sample(Cycle(*cb, nt), pb);
    return wb <= 0 ? pa : Blend(pa, pb, wb);
  }
  if (s.motion.clip.empty()) {
    pass = true;
    // Handing back the pose below makes the layer's later blend change nothing. In the first layer
    // that pose is the rest.
    return below;
  }
  Pose p;
  if (auto c = ClipNamed(s.motion.clip); c && c->sample) c->sample(Cycle(*c, nt), p);
  return p;
}

void Animator::FireEvents(const State& s, float from, float to, float weight) {
  if (listeners_.empty() || to <= from) return;
  auto fire = [&](const ClipPtr& c, float w) {
    if (!c || c->events.empty() || w <= 0) return;
    for (auto& e : c->events) {
      bool crossed;
      if (c->loop) {
        // Count cycles: an event at time e fires whenever from < k + e <= to.
        crossed = std::floor(to - e.time) > std::floor(from - e.time) ||
                  (from <= 0 && e.time == 0 && to > 0 && from == 0);
      } else {
        crossed = from < e.time && e.time <= to;
        if (e.time == 0 && from == 0 && to > 0) crossed = true;
      }
      if (!crossed) continue;
      AnimationEvent ev{e.name, c->name, w};
      // Iterates over a copy so that a callback may add or remove listeners; one removed during
      // the loop still receives this event.
      auto ls = listeners_;
      for (auto& [id, f] : ls) f(ev);
    }
  };
  if (!s.motion.tree.empty()) {
    int a, b;
    float wb;
    TreeWeights(s.motion, GetFloat(s.motion.blendParam), a, b, wb);
    // Both neighbours fire with their share of the weight, so a mixed walk and run can deliver two
    // events for one step, say at 0.7 and 0.3.
    fire(ClipNamed(s.motion.tree[size_t(a)].second), weight * (a == b ? 1.f : 1.f - wb));
    if (b != a) fire(ClipNamed(s.motion.tree[size_t(b)].second), weight * wb);
  } else {
    fire(ClipNamed(s.motion.clip), weight);
  }
}

void Animator::Tick(float dt, bool posed) {
  if (!controller_) return;
  if (layers_.size() != controller_->layers.size()) Rebind();
  // Negative speeds count as 0. The scaled dt also drives the fades.
  dt *= std::max(0.f, speed);
  Pose pose;
  for (size_t li = 0; li < controller_->layers.size(); ++li) {
    const Layer& L = controller_->layers[li];
    LayerState& ls = layers_[li];
    if (L.states.empty()) continue;
    ls.state = std::clamp(ls.state, 0, int(L.states.size()) - 1);

    // At most one transition per layer per frame; any-state transitions first.
    const Transition* taken = nullptr;
    // List order is priority. Without the self check, a condition that stays true would restart
    // its state each tick.
    for (auto& t : L.anyState)
      if (t.to >= 0 && size_t(t.to) < L.states.size() && (t.to != ls.state || t.canTransitionToSelf) &&
          Check(t, ls.time)) {
        taken = &t;
        break;
      }
    if (!taken)
      for (auto& t : L.states[size_t(ls.state)].transitions)
        if (t.to >= 0 && size_t(t.to) < L.states.size() && Check(t, ls.time)) {
          taken = &t;
          break;
        }
    if (taken) {
      Consume(*taken);
      // The state being left keeps playing as prev for the cross-fade; a fade still running is
      // dropped in favour of this one. A duration of 0 clears prev and cuts at once.
      ls.prev = ls.state;
      ls.prevTime = ls.time;
      ls.state = taken->to;
      ls.time = 0;
      ls.fade = 0;
      ls.fadeDuration = taken->duration;
      if (ls.fadeDuration <= 0) ls.prev = -1;
    }

    const State& S = L.states[size_t(ls.state)];
    float before = ls.time;
    // Seconds become cycles: 0.1 s in a 0.3 s clip at speed 1 adds 0.333.
    ls.time += dt * StateSpeed(S) / StateLength(S);
    float fadeW = 1;
    if (ls.prev >= 0) {
      ls.fade += dt;
      fadeW = std::clamp(ls.fade / std::max(1e-4f, ls.fadeDuration), 0.f, 1.f);
    }
    FireEvents(S, before, ls.time, fadeW * L.weight);
    bool pass;
    Pose cur;
    if (posed) cur = SampleState(S, ls.time, pose, pass);
    if (ls.prev >= 0) {
      const State& P = L.states[size_t(ls.prev)];
      float pb = ls.prevTime;
      ls.prevTime += dt * StateSpeed(P) / StateLength(P);
      // The two states' event weights add up to the layer's weight during a fade.
      FireEvents(P, pb, ls.prevTime, (1 - fadeW) * L.weight);
      if (posed) {
        bool passPrev;
        Pose prev = SampleState(P, ls.prevTime, pose, passPrev);
        cur = Blend(prev, cur, fadeW);
      }
      // Cleared only after the blend, so the last fading tick already shows the new state in full.
      if (fadeW >= 1) ls.prev = -1;
    }
    // The first layer replaces the pose outright, without its weight or mask; later ones cover
    // only their masked bones.
    if (posed) pose = li == 0 ? cur : Blend(pose, cur, L.weight, L.mask);
  }
  if (!posed) return;
  pose_ = pose;
  Apply();
}

void Animator::Apply() {
  for (size_t i = 0; i < kBoneCount; ++i) {
    GameObject* g = rig.bones[i].get();
    if (!g) continue;
    // Computed from the rest each time, so poses do not pile up from frame to frame.
    g->transform().SetLocalPosition(rig.restPosition[i] + pose_.bones[i].offset);
    g->transform().SetLocalRotation(rig.restRotation[i] * math::Euler(pose_.bones[i].euler));
  }
}

std::string Animator::CurrentState(int layer) const {
  if (!controller_ || layer < 0 || size_t(layer) >= layers_.size()) return "";
  auto& L = controller_->layers[size_t(layer)];
  // During a cross-fade this is the state being entered, not the one fading out.
  int s = layers_[size_t(layer)].state;
  return s >= 0 && size_t(s) < L.states.size() ? L.states[size_t(s)].name : "";
}
bool Animator::IsInState(const std::string& n, int layer) const { return CurrentState(layer) == n; }
float Animator::NormalizedTime(int layer) const {
  return layer >= 0 && size_t(layer) < layers_.size() ? layers_[size_t(layer)].time : 0.f;
}
bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && size_t(layer) < layers_.size() && layers_[size_t(layer)].prev >= 0;
}

int Animator::AddEventListener(std::function<void(const AnimationEvent&)> f) {
  int id = nextListener_++;
  listeners_.emplace_back(id, std::move(f));
  return id;
}
void Animator::RemoveEventListener(int id) {
  std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

void Animator::OnEnable() {
  if (auto* s = AnimationSystem::Current()) {
    s->Register(this);
  } else {
    static bool warned = false;
    if (!warned) {
      warned = true;
      Log::Error("Animator enabled without an AnimationSystem; add one with rt.AddSystem<engine::animation::AnimationSystem>()");
    }
  }
}
void Animator::OnDisable() {
  if (auto* s = AnimationSystem::Current()) s->Unregister(this);
}

// --- system -----------------------------------------------------------------------------------

AnimationSystem* AnimationSystem::Current() {
  auto* rt = Runtime::TryCurrent();
  return rt ? rt->GetSystem<AnimationSystem>() : nullptr;
}
void AnimationSystem::Register(Animator* a) {
  // A double entry would tick the animator twice a frame and play it at double speed.
  if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.push_back(a);
}
void AnimationSystem::Unregister(Animator* a) { std::erase(animators_, a); }

void AnimationSystem::LateFrame() {
  auto* rt = Runtime::TryCurrent();
  if (!rt) return;
  // Poses are only looked at; the states and events they come with still drive the game.
  const bool posed = !PresentationSkipped(*rt);
  auto list = animators_;  // an event listener may disable animators
  for (auto* a : list) {
    // Must come before a is dereferenced: an animator that left the list during this loop may no
    // longer exist.
    if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) continue;
    if (a->destroyed() || !a->isActiveAndEnabled()) continue;
    float dt = a->unscaledTime ? rt->time().unscaledDeltaTime : rt->time().deltaTime;
    rt->Guard(a, "Animator", [&] { a->Tick(dt, posed); });
  }
}

}  // namespace engine::animation
