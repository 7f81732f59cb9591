/*
 * Animates values over time. Creation functions build a Core around a getter and a setter and
 * register it with the current TweenSystem; the returned Tween handle shares that Core. Tick calls
 * Advance, which serves the delay and then calls GotoTime; that runs Startup once, lets Apply
 * write the eased value and fires the callbacks. A sequence is a Core too: its children are marked
 * nested, so the system drops them and the sequence moves them with GotoTime instead. Settings
 * that shape the timeline must be made before the start, and a killed Core never runs again.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"

namespace engine::tween {
namespace detail {

// A nonzero generation means a link was set at some time, which tells a target that has gone from
// one that was never given. With both links set, losing either one counts as dead.
bool Core::TargetAlive() const {
  if (!linked) return true;
  if (linkComponent.id().gen != 0 && !linkComponent) return false;
  if (linkObject.id().gen != 0) {
    GameObject* go = linkObject.get();
    if (!go) return false;
  }
  return true;
}

// A custom curve wins over the named ease. It is not called at or beyond the ends, so any function
// still starts at 0 and finishes at 1.
float Core::EaseAt(float t) const {
  if (customEase) return t <= 0 ? 0.f : t >= 1 ? 1.f : customEase(t);
  return Evaluate(ease, t, overshoot, period);
}

// Seeks to an absolute time, counted without the delay, and can move either way. Any callback may
// kill the tween, hence the checks of `killed` after them.
void Core::GotoTime(float t, bool callbacks) {
  if (killed) return;
  if (!started) {
    // Set before Startup and onStart run, so a seek made from inside them doesn't start the tween
    // a second time.
    started = true;
    Startup();
    if (callbacks && onStart) onStart();
    if (killed) return;
  }
  // Read only after Startup, because a sequence recomputes its duration there.
  const float full = FullDuration();
  t = std::clamp(t, 0.f, full);
  position = t;
  const int loopCount = std::max(1, loops);
  int loopIndex;
  float loopTime;
  int done;
  // Zero length is handled apart, since the loop index below divides by the duration. A finite
  // tween counts all its loops as done at once; an endless one counts none.
  if (duration <= 0) {
    loopIndex = loops < 0 ? 0 : loopCount - 1;
    loopTime = 0;
    done = loops < 0 ? 0 : loopCount;
  } else if (t >= full) {
    // The exact end belongs to the last loop, not to the start of a next one. Three loops of 2 s
    // at t = 6 give index 2 and loop time 2, where the division would give index 3 and time 0.
    loopIndex = loopCount - 1;
    loopTime = duration;
    done = loopCount;
  } else {
    // With loops of 2 s, t = 5 gives index 2, loop time 1 and two loops done.
    loopIndex = int(std::floor(t / duration));
    loopTime = t - float(loopIndex) * duration;
    done = loopIndex;
  }
  // Odd yoyo loops run on mirrored time, so the ease is mirrored as well. With a duration of 2 s,
  // t = 2.5 is 0.5 s into loop 1 and is applied as 1.5.
  const bool backwards = loopType == LoopType::Yoyo && (loopIndex % 2 == 1);
  Apply(backwards ? duration - loopTime : (duration <= 0 ? 0 : loopTime), loopIndex, !backwards);
  if (killed) return;
  if (callbacks && onUpdate) onUpdate();
  if (done < completedLoops) {
    completedLoops = done;  // went back (a yoyo parent rewinding us)
    complete = false;
  }
  // One long step can cross several loops, and onStepComplete fires for each. Going from 0 to 5
  // with 2 s loops fires it twice. The count goes up first, so the callback already sees the new
  // number.
  while (completedLoops < done) {
    ++completedLoops;
    if (callbacks && onStepComplete) onStepComplete();
    if (killed) return;
  }
  // Endless tweens never reach an end here. `complete` makes onComplete fire once while the tween
  // rests at its end, and moving back clears it so that it can fire again.
  const bool atEnd = loops >= 0 && (duration <= 0 || t >= full);
  if (!atEnd) complete = false;
  if (atEnd && !complete) {
    complete = true;
    if (callbacks && onComplete) onComplete();
  }
}

// Moves the tween on by one frame's time. The system calls this for the tweens it drives itself;
// children of a sequence go straight to GotoTime.
void Core::Advance(float dt) {
  if (killed || paused) return;
  if (!TargetAlive()) {
    // onKill is deliberately left out here, unlike in KillNow.
    killed = true;  // the target went away: stop without a word
    return;
  }
  // Nothing is started or read while the delay runs. Time beyond it is passed on: with 0.2 of 0.25
  // s served, a step of 0.1 leaves 0.05 s for the tween.
  if (delayElapsed < delay) {
    delayElapsed += dt;
    if (delayElapsed < delay) return;
    dt = delayElapsed - delay;
    delayElapsed = delay;
  }
  GotoTime(position + dt, true);
  // onComplete may already have killed the tween, so that is checked before killing it again.
  if (complete && autoKill && !killed) KillNow(false);
}

// Ends the tween for good. With `completeFirst` it first seeks to the end with callbacks on,
// unless the target is gone, because then there is nothing left to write to.
void Core::KillNow(bool completeFirst) {
  if (killed) return;
  if (completeFirst && TargetAlive()) {
    float end = loops < 0 ? (float(completedLoops) + 1.f) * duration : FullDuration();
    if (loops < 0) {
      // Endless: finish the current loop and report completion once.
      GotoTime(end, true);
      // GotoTime never marks an endless tween as complete, so its completion has to be reported by
      // hand.
      if (!killed && onComplete) onComplete();
    } else {
      GotoTime(end, true);
    }
  }
  // A callback during the seek may have killed the tween, and that inner call has run onKill
  // already. Setting the flag before onKill likewise stops a Kill made inside it from firing it
  // twice.
  if (killed) return;
  killed = true;
  if (onKill) onKill();
}

// --- tweeners -------------------------------------------------------------------------------

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Color Lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// These overloads must stay above Tweener: when the template is instantiated for float, only
// functions declared before it are found.
inline float Add(float a, float b) { return a + b; }
inline Vec2 Add(Vec2 a, Vec2 b) { return a + b; }
inline Vec3 Add(Vec3 a, Vec3 b) { return a + b; }
inline Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
inline float Sub(float a, float b) { return a - b; }
inline Vec2 Sub(Vec2 a, Vec2 b) { return a - b; }
inline Vec3 Sub(Vec3 a, Vec3 b) { return a - b; }
inline Color Sub(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
// Being a plain function, this is preferred over the template below for colors.
inline Color Mul(Color a, float k) { return {a.r * k, a.g * k, a.b * k, a.a * k}; }
template <class T>
T Mul(T a, float k) { return a * k; }
inline float Snap(float v) { return std::round(v); }
inline Vec2 Snap(Vec2 v) { return glm::round(v); }
inline Vec3 Snap(Vec3 v) { return glm::round(v); }
// Colors pass through unrounded, so snapping has no effect on them.
inline Color Snap(Color c) { return c; }

// Interpolates any type that has the Add, Sub, Mul and Snap overloads above. `given` keeps the
// caller's value; `start` and `end` are worked out from it in Startup.
template <class T>
struct Tweener : Core {
  std::function<T()> get;
  std::function<void(T)> set;
  T start{}, end{}, given{};
  bool snapping = false;

  // The current value is read when the tween first plays, not when it is made, so a later step of
  // a sequence picks up where the earlier ones left off. With a current value of 10 and 5 given:
  // plain runs 10 to 5, relative 10 to 15, from 5 to 10, and relative from 15 to 10.
  void Startup() override {
    T current = get();
    T target = relative ? Add(current, given) : given;
    if (from) {
      start = target;
      end = current;
    } else {
      start = current;
      end = target;
    }
  }
  void Apply(float loopTime, int loopIndex, bool) override {
    // A zero duration goes straight to the end value.
    float k = duration <= 0 ? 1.f : EaseAt(loopTime / duration);
    T change = Sub(end, start);
    T v = Add(start, Mul(change, k));
    // Each finished loop shifts the range by one full change. From 0 to 10, halfway through loop
    // index 2 with a linear ease, this gives 5 + 20 = 25.
    if (loopType == LoopType::Incremental) v = Add(v, Mul(change, float(loopIndex)));
    if (snapping) v = Snap(v);
    set(v);
  }
};

// Works like Tweener, but blends in float and rounds to the nearest integer on writing, so going
// from 0 to 3 shows 2 at the halfway point.
struct IntTweener : Core {
  std::function<int()> get;
  std::function<void(int)> set;
  int start = 0, end = 0, given = 0;
  void Startup() override {
    int cur = get();
    int target = relative ? cur + given : given;
    start = from ? target : cur;
    end = from ? cur : target;
  }
  void Apply(float loopTime, int loopIndex, bool) override {
    float k = duration <= 0 ? 1.f : EaseAt(loopTime / duration);
    float v = float(start) + float(end - start) * k;
    if (loopType == LoopType::Incremental) v += float(end - start) * float(loopIndex);
    set(int(std::lround(v)));
  }
};

// Turns an object, either between two quaternions or between two sets of Euler angles. Both forms
// are kept because they differ: the quaternion blend takes the short way round, while blended
// angles can make a full turn from 0 to 360.
struct RotationTweener : Core {
  Ref<GameObject> obj;
  bool local = false;
  RotateMode mode = RotateMode::Fast;
  Vec3 given{0};
  Quat qStart{1, 0, 0, 0}, qEnd{1, 0, 0, 0};
  Vec3 eStart{0}, eEnd{0};
  std::function<Quat()> lookTarget;  // DOLookAt

  // Looked up anew at each use through the weak handle; null once the object is gone, and callers
  // then do nothing.
  Transform* tr() const {
    GameObject* g = obj.get();
    return g ? &g->transform() : nullptr;
  }
  void Startup() override {
    Transform* t = tr();
    if (!t) return;
    Quat cur = local ? t->localRotation() : t->rotation();
    eStart = math::EulerAngles(cur);
    // A look target replaces `given`, and the relative and from settings are not consulted. It is
    // asked for here so that the direction fits the object's position at the start.
    if (lookTarget) {
      qStart = cur;
      qEnd = lookTarget();
      return;
    }
    eEnd = relative ? eStart + given : given;
    if (from) std::swap(eStart, eEnd);
    // The live rotation is used as it is when possible, without a round trip through Euler angles.
    qStart = from ? math::Euler(eStart) : cur;
    qEnd = math::Euler(eEnd);
  }
  void Apply(float loopTime, int, bool) override {
    Transform* t = tr();
    if (!t) return;
    float k = duration <= 0 ? 1.f : EaseAt(loopTime / duration);
    Quat q = mode == RotateMode::Fast || lookTarget ? glm::slerp(qStart, qEnd, k) : math::Euler(Lerp(eStart, eEnd, k));
    if (local)
      t->SetLocalRotation(q);
    else
      t->SetRotation(q);
  }
};

// Moves a value along a list of offsets around the place where it started. It writes origin plus
// offset each time, so other changes to the same value are overwritten while it runs.
struct OffsetTweener : Core {  // shakes and punches
  std::function<Vec3()> get;
  std::function<void(Vec3)> set;
  std::function<std::vector<Vec3>()> make;
  std::vector<Vec3> pts;
  Vec3 origin{0};
  bool snapping = false;
  void Startup() override {
    // Origin and points are fixed once at the start; later loops and restarts replay the same
    // points.
    origin = get();
    pts = make();
  }
  void Apply(float loopTime, int, bool) override {
    float k = duration <= 0 ? 1.f : EaseAt(loopTime / duration);
    Vec3 v = origin + SampleOffsets(pts, k);
    if (snapping) v = glm::round(v);
    set(v);
  }
};

struct CallbackCore : Core {
  std::function<void()> fn;
  void Apply(float, int, bool) override {}
};

// --- sequences ------------------------------------------------------------------------------

struct SequenceCore : Core {
  struct Item {
    float at;
    std::shared_ptr<Core> tween;  // null for a callback
    std::function<void()> callback;
    // Covers the child's delay and its loops, so what follows starts only when the child is really
    // done.
    float End() const { return tween ? at + tween->delay + tween->FullDuration() : at; }
  };
  std::vector<Item> items;
  // Start time that Join uses to run a tween alongside the last one placed.
  float lastAppendAt = 0;
  float last = -1;  // local time rendered last; -1 before the first render
  int lastLoop = 0;

  // Replaces the duration with the latest item end, or zero without items. Extra time that no item
  // marks is lost here.
  void Recompute() {
    float d = 0;
    for (auto& it : items) d = std::max(d, it.End());
    duration = d;
  }
  // Moves the children from one local time to another. Callbacks fire only going forward, in the
  // window after `from` up to and including `to`. A boundary is therefore never hit twice, and the
  // initial -1 lets a callback at time 0 fire on the first render.
  void Render(float from, float to) {
    if (to >= from) {
      for (auto& it : items) {
        if (!it.tween) {
          if (it.callback && it.at > from && it.at <= to) it.callback();
          if (from < 0 && it.at == 0 && to >= 0 && it.callback && from != to) {}  // handled above (from=-1)
          continue;
        }
        Core& c = *it.tween;
        // Children that start after the window or ended before it are left alone. One that ends
        // inside it is still visited, and the clamp in GotoTime brings it exactly to its end.
        if (c.killed || it.at > to || it.End() < from) continue;
        if (!c.TargetAlive()) continue;
        // Converts sequence time to the child's own time. A child at 2 with a delay of 0.5 is at
        // 0.5 when the sequence is at 3; during its delay it is held at 0.
        c.GotoTime(std::max(0.f, to - it.at - c.delay), true);
      }
    } else {
      // Rewinding goes through the items in reverse, so when several touch the same value the
      // earliest writes last and its start value stays. Children that never started have nothing
      // to undo.
      for (auto i = items.rbegin(); i != items.rend(); ++i) {
        if (!i->tween) continue;
        Core& c = *i->tween;
        if (c.killed || !c.started || i->at > from || i->End() < to) continue;
        if (!c.TargetAlive()) continue;
        c.GotoTime(std::max(0.f, to - i->at - c.delay), true);
      }
    }
  }
  void Apply(float loopTime, int loopIndex, bool) override {
    // Yoyo needs no restart, because its mirrored time makes Render go backwards by itself. For
    // the other loop types the children are rewound before the new loop plays.
    if (loopIndex != lastLoop && loopType != LoopType::Yoyo && last >= 0) {
      Render(last, 0);  // restart: rewind every nested tween to its start
      last = 0;
      // Callbacks at time zero run again for the new loop.
      for (auto& it : items)
        if (!it.tween && it.at == 0 && it.callback) it.callback();
    }
    lastLoop = loopIndex;
    Render(last, loopTime);
    last = loopTime;
  }
  // Children accept changes to their delay and loops until they start, so the length is measured
  // again at the last moment.
  void Startup() override {
    Recompute();
  }
};

}  // namespace detail

using detail::Core;

namespace {

// Hands the tween to the running system. Without one it is marked killed, so the handle stays
// usable but inactive, and the error is logged only once.
void Register(const std::shared_ptr<Core>& c) {
  if (auto* sys = TweenSystem::Current()) {
    sys->Add(c);
    return;
  }
  static bool warned = false;
  if (!warned) {
    warned = true;
    Log::Error("tween created without a TweenSystem; add one with rt.AddSystem<engine::tween::TweenSystem>()");
  }
  c->killed = true;
}

// Gives 0 when there is no runtime, which Tick takes as no frame to compare with.
uint64_t FrameNow() {
  auto* rt = Runtime::TryCurrent();
  return rt ? rt->time().frameCount : 0;
}

// Shared path for the typed tweeners. Negative durations become zero, and without a link the tween
// doesn't depend on any object's lifetime. The getter isn't called yet.
template <class T>
Tween MakeTweener(std::function<T()> get, std::function<void(T)> set, T end, float duration, GameObject* link,
                  bool snapping = false) {
  auto c = std::make_shared<detail::Tweener<T>>();
  c->get = std::move(get);
  c->set = std::move(set);
  c->given = end;
  c->duration = std::max(0.f, duration);
  c->snapping = snapping;
  if (link) {
    c->linked = true;
    c->linkObject = link;
  }
  Register(c);
  return Tween(c);
}

GameObject* ObjOf(Transform& t) { return &t.gameObject(); }

// Accessors through a weak handle, so a late call on a destroyed object does nothing.
template <class Get, class Set>
auto TransformAccess(Transform& t, Get g, Set s) {
  Ref<GameObject> ref(&t.gameObject());
  auto getter = [ref, g]() {
    GameObject* go = ref.get();
    return go ? g(go->transform()) : decltype(g(go->transform())){};
  };
  auto setter = [ref, s](auto v) {
    if (GameObject* go = ref.get()) s(go->transform(), v);
  };
  return std::make_pair(getter, setter);
}

Tween Vec3Tween(Transform& t, Vec3 to, float dur, bool snapping, bool local) {
  auto [get, set] = TransformAccess(
      t, [local](Transform& tr) { return local ? tr.localPosition() : tr.position(); },
      [local](Transform& tr, Vec3 v) {
        if (local)
          tr.SetLocalPosition(v);
        else
          tr.SetPosition(v);
      });
  return MakeTweener<Vec3>(get, set, to, dur, ObjOf(t), snapping);
}

// Tweens one component of a position. The other two are read again at each write, so separate X
// and Y tweens can run on the same object together.
Tween AxisTween(Transform& t, float to, float dur, bool snapping, bool local, int axis) {
  Ref<GameObject> ref(&t.gameObject());
  auto get = [ref, local, axis]() -> float {
    GameObject* go = ref.get();
    if (!go) return 0.f;
    return (local ? go->transform().localPosition() : go->transform().position())[axis];
  };
  auto set = [ref, local, axis](float v) {
    GameObject* go = ref.get();
    if (!go) return;
    Transform& tr = go->transform();
    Vec3 cur = local ? tr.localPosition() : tr.position();
    cur[axis] = v;
    if (local)
      tr.SetLocalPosition(cur);
    else
      tr.SetPosition(cur);
  };
  return MakeTweener<float>(get, set, to, dur, ObjOf(t), snapping);
}

// Reads the whole scale before each write as well, leaving the other axes to whoever moves them.
Tween ScaleAxis(Transform& t, float to, float dur, int axis) {
  Ref<GameObject> ref(&t.gameObject());
  auto get = [ref, axis]() -> float {
    GameObject* go = ref.get();
    return go ? go->transform().localScale()[axis] : 0.f;
  };
  auto set = [ref, axis](float v) {
    if (GameObject* go = ref.get()) {
      Vec3 s = go->transform().localScale();
      s[axis] = v;
      go->transform().SetLocalScale(s);
    }
  };
  return MakeTweener<float>(get, set, to, dur, ObjOf(t));
}

// Builds the core for shakes and punches, linked to the object. `make` is only stored here and
// runs when the tween starts.
Tween OffsetTween(Transform& t, float duration, std::function<Vec3(Transform&)> get,
                  std::function<void(Transform&, Vec3)> set, std::function<std::vector<Vec3>()> make, bool snapping) {
  auto c = std::make_shared<detail::OffsetTweener>();
  Ref<GameObject> ref(&t.gameObject());
  c->get = [ref, get]() {
    GameObject* go = ref.get();
    return go ? get(go->transform()) : Vec3(0);
  };
  c->set = [ref, set](Vec3 v) {
    if (GameObject* go = ref.get()) set(go->transform(), v);
  };
  c->make = std::move(make);
  c->duration = std::max(0.f, duration);
  // Linear spends the same time on each stretch between points; the default ease would rush the
  // first ones.
  c->ease = Ease::Linear;
  c->snapping = snapping;
  c->linked = true;
  c->linkObject = &t.gameObject();
  Register(c);
  return Tween(c);
}

// Builds swings that alternate around zero and shrink. With a punch of 1, vibrato 10, 0.3 s and
// elasticity 0.5, count is 3 and the points are 0, 1, -0.33, 0.33, 0. An elasticity of 0 removes
// the swing to the opposite side.
std::vector<Vec3> PunchOffsets(Vec3 punch, float duration, int vibrato, float elasticity) {
  int count = std::max(2, int(std::round(float(vibrato) * duration)));
  elasticity = std::clamp(elasticity, 0.f, 1.f);
  std::vector<Vec3> pts;
  pts.push_back(Vec3(0));
  for (int i = 0; i < count; ++i) {
    float k = 1.f - float(i) / float(count);
    pts.push_back(i % 2 == 0 ? punch * k : -punch * k * elasticity);
  }
  pts.push_back(Vec3(0));
  return pts;
}

}  // namespace

// --- offsets --------------------------------------------------------------------------------

std::vector<Vec3> ShakeOffsets(const ShakeParams& p, bool planar) {
  Random& rng = Random::Global();
  // Gives count + 1 points, of which the first and last are zero: vibrato 10 over 0.5 s makes 5
  // steps and 6 points. At least two steps are kept so that there is one real offset.
  int count = std::max(2, int(std::round(float(p.vibrato) * p.duration)));
  float randomness = std::clamp(p.randomness, 0.f, 180.f);
  std::vector<Vec3> pts;
  pts.reserve(size_t(count) + 1);
  pts.push_back(Vec3(0));
  Vec3 dir = planar ? Vec3(rng.InsideUnitCircle(), 0) : rng.OnUnitSphere();
  // A direction close to zero can't be normalized, so a fixed one takes its place.
  if (glm::length(dir) < 1e-4f) dir = Vec3(1, 0, 0);
  dir = glm::normalize(dir);
  for (int i = 1; i < count; ++i) {
    // Fades in even steps: with a count of 5 the factors run 0.8, 0.6, 0.4, 0.2.
    float k = p.fadeOut ? float(count - i) / float(count) : 1.f;
    // Turn away from the opposite of the last direction by up to `randomness` degrees.
    float angle = rng.Range(-randomness, randomness);
    Vec3 axis = planar ? Vec3(0, 0, 1) : rng.OnUnitSphere();
    if (!planar) {
      // The cross product gives an axis at right angles to the direction, so the turn has its full
      // angle. It vanishes when the two are parallel; the up axis is tried next, and then X.
      axis = glm::cross(dir, axis);
      if (glm::length(axis) < 1e-4f) axis = glm::cross(dir, Vec3(0, 1, 0));
      if (glm::length(axis) < 1e-4f) axis = Vec3(1, 0, 0);
      axis = glm::normalize(axis);
    }
    // Starts from the reversed direction, so a randomness of 0 swings back and forth on one line
    // and 180 allows any turn.
    dir = glm::angleAxis(angle * math::kDeg2Rad, axis) * -dir;
    pts.push_back(dir * p.strength * k);
  }
  pts.push_back(Vec3(0));
  return pts;
}

// Reads the list as a path with evenly timed points. With 5 points, t = 0.375 gives position 1.5,
// halfway between points 1 and 2.
Vec3 SampleOffsets(const std::vector<Vec3>& pts, float t) {
  if (pts.empty()) return Vec3(0);
  if (pts.size() == 1) return pts[0];
  float f = std::clamp(t, 0.f, 1.f) * float(pts.size() - 1);
  // At t = 1 the index would be the last point, which has no successor; capping it makes `local` 1
  // and returns that last point.
  size_t i = std::min(pts.size() - 2, size_t(f));
  float local = f - float(i);
  return pts[i] + (pts[i + 1] - pts[i]) * local;
}

// --- Tween handle -----------------------------------------------------------------------------

Tween& Tween::SetEase(Ease e, float overshoot, float period) {
  if (c_) {
    c_->ease = e;
    c_->overshoot = overshoot;
    c_->period = period;
    // EaseAt prefers a custom curve, so an old one must go or the named ease would have no effect.
    c_->customEase = nullptr;
  }
  return *this;
}
// An empty function brings back the ease set by name.
Tween& Tween::SetEase(EaseFunction f) {
  if (c_) c_->customEase = std::move(f);
  return *this;
}
// Ignored once the tween has started, because its position is already split into loops. Zero is
// taken as one loop, and a negative count runs without end.
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (c_ && !c_->started) {
    c_->loops = loops == 0 ? 1 : loops;
    c_->loopType = type;
  }
  return *this;
}
Tween& Tween::SetDelay(float s) {
  if (c_ && !c_->started) c_->delay = std::max(0.f, s);
  return *this;
}
Tween& Tween::SetUpdate(bool independent) { return SetUpdate(independent ? UpdateType::Unscaled : UpdateType::Normal); }
Tween& Tween::SetUpdate(UpdateType type) {
  if (c_) c_->updateType = type;
  return *this;
}
// Turn this off to keep a finished tween for Restart or Goto; otherwise Advance kills it on
// completion, and a killed tween can't come back.
Tween& Tween::SetAutoKill(bool on) {
  if (c_) c_->autoKill = on;
  return *this;
}
Tween& Tween::SetRelative(bool on) {
  if (c_ && !c_->started) c_->relative = on;
  return *this;
}
// Starts the tween right away, without callbacks, so the start value also shows during a delay.
// SetLoops, SetDelay and SetRelative do nothing after this, so they must be called before it.
Tween& Tween::From() {
  if (c_ && !c_->started) {
    c_->from = true;
    // From tweens jump to their start value at once, as players of such libraries expect.
    c_->GotoTime(0, false);
  }
  return *this;
}
Tween& Tween::SetLink(GameObject* owner) {
  if (c_) {
    // Clearing the object must not drop a component target, so the tween stays linked while either
    // is set. SetTarget does the same the other way round.
    c_->linked = owner != nullptr || c_->linkComponent.id().gen != 0;
    c_->linkObject = owner;
  }
  return *this;
}
Tween& Tween::SetTarget(Component* c) {
  if (c_) {
    c_->linkComponent = c;
    c_->linked = c != nullptr || c_->linkObject.id().gen != 0;
  }
  return *this;
}
Tween& Tween::SetId(std::string id) {
  if (c_) c_->idText = std::move(id);
  return *this;
}
Tween& Tween::OnStart(std::function<void()> f) {
  if (c_) c_->onStart = std::move(f);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> f) {
  if (c_) c_->onUpdate = std::move(f);
  return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> f) {
  if (c_) c_->onStepComplete = std::move(f);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> f) {
  if (c_) c_->onComplete = std::move(f);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> f) {
  if (c_) c_->onKill = std::move(f);
  return *this;
}

void Tween::Pause() {
  if (c_) c_->paused = true;
}
void Tween::Play() {
  if (c_) c_->paused = false;
}
void Tween::TogglePause() {
  if (c_) c_->paused = !c_->paused;
}
// Goes back to the beginning and serves the delay again. The start and end values from the first
// run are kept, since Startup doesn't run twice. A tween that hasn't started has nothing to
// rewind.
void Tween::Restart() {
  if (!c_ || c_->killed) return;
  if (c_->started) c_->GotoTime(0, false);
  c_->completedLoops = 0;
  c_->complete = false;
  c_->delayElapsed = 0;
  c_->paused = false;
}
void Tween::Kill(bool complete) {
  if (c_) c_->KillNow(complete);
}
// Jumps to the end with callbacks on, without waiting for the delay. For an endless tween that is
// the end of the current loop: 3 loops done at 2 s each seeks to 8.
void Tween::Complete() {
  if (!c_ || c_->killed) return;
  c_->GotoTime(c_->loops < 0 ? (float(c_->completedLoops) + 1) * c_->duration : c_->FullDuration(), true);
  if (c_->autoKill) c_->KillNow(false);
}
void Tween::Goto(float seconds, bool andPlay) {
  if (!c_ || c_->killed) return;
  // Counts the delay as served, so playback goes on from the new position in the next frame.
  c_->delayElapsed = c_->delay;
  c_->GotoTime(seconds, false);
  c_->paused = !andPlay;
}
bool Tween::IsActive() const { return c_ && !c_->killed; }
// A tween still waiting in its delay counts as playing.
bool Tween::IsPlaying() const { return IsActive() && !c_->paused && !c_->complete; }
bool Tween::IsComplete() const { return c_ && c_->complete; }
float Tween::Duration(bool includeLoops) const {
  if (!c_) return 0;
  return includeLoops ? c_->FullDuration() : c_->duration;
}
float Tween::Elapsed(bool includeLoops) const {
  if (!c_) return 0;
  if (includeLoops || c_->duration <= 0) return c_->position;
  // Takes off the finished loops: position 5 with 2 s loops and two done gives 1.
  return c_->position - float(c_->completedLoops) * c_->duration;
}
float Tween::ElapsedPercentage(bool includeLoops) const {
  float d = Duration(includeLoops);
  // Zero and infinite lengths allow no division, so the answer is just finished or not.
  if (!c_ || d <= 0 || std::isinf(d)) return c_ && c_->complete ? 1.f : 0.f;
  return std::clamp(Elapsed(includeLoops) / d, 0.f, 1.f);
}
int Tween::CompletedLoops() const { return c_ ? c_->completedLoops : 0; }
const std::string& Tween::id() const {
  // The function returns a reference, so an empty handle needs a string that outlives the call.
  static const std::string empty;
  return c_ ? c_->idText : empty;
}

// --- Sequence ---------------------------------------------------------------------------------

namespace {
// The cast is unchecked: `c` must hold a SequenceCore, as NewSequence creates it.
detail::SequenceCore* Seq(const std::shared_ptr<Core>& c) { return static_cast<detail::SequenceCore*>(c.get()); }

// Hands a child over to its sequence. The system's Tick then skips it and drops it from its list,
// so the sequence's item keeps it alive, and the system's bulk operations pass it by.
void Nest(const std::shared_ptr<Core>& child) {
  child->nested = true;
  child->autoKill = false;  // the sequence decides when its children are done
}
}  // namespace

// Registered while still empty; within a running frame the system first advances it in the next
// one, which leaves time to add items.
Sequence NewSequence() {
  auto c = std::make_shared<detail::SequenceCore>();
  c->ease = Ease::Linear;
  Register(c);
  return Sequence(c);
}

// Places the tween at the current end. A tween of 1 s followed by one of 2 s gives starts at 0 and
// 1 and a length of 3.
Sequence& Sequence::Append(const Tween& t) {
  if (!c_ || !t.shared() || c_->started) return *this;
  auto* s = Seq(c_);
  float at = s->duration;
  Nest(t.shared());
  s->items.push_back({at, t.shared(), {}});
  s->lastAppendAt = at;
  s->Recompute();
  return *this;
}
// Runs alongside the tween placed last. Appended intervals and callbacks don't move that start
// time.
Sequence& Sequence::Join(const Tween& t) {
  if (!c_ || !t.shared() || c_->started) return *this;
  auto* s = Seq(c_);
  Nest(t.shared());
  s->items.push_back({s->lastAppendAt, t.shared(), {}});
  s->Recompute();
  return *this;
}
Sequence& Sequence::Insert(float at, const Tween& t) {
  if (!c_ || !t.shared() || c_->started) return *this;
  auto* s = Seq(c_);
  Nest(t.shared());
  s->items.push_back({std::max(0.f, at), t.shared(), {}});
  s->lastAppendAt = std::max(0.f, at);
  s->Recompute();
  return *this;
}
Sequence& Sequence::Prepend(const Tween& t) {
  if (!c_ || !t.shared() || c_->started) return *this;
  auto* s = Seq(c_);
  // The whole sequence moves back by the new child's delay and full length: after prepending 2 s
  // with a delay of 0.5, an item at 1 sits at 3.5.
  float d = t.shared()->delay + t.shared()->FullDuration();
  for (auto& it : s->items) it.at += d;
  Nest(t.shared());
  s->items.insert(s->items.begin(), {0.f, t.shared(), {}});
  s->lastAppendAt = 0;
  s->Recompute();
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  if (!c_ || c_->started) return *this;
  auto* s = Seq(c_);
  s->duration += std::max(0.f, seconds);
  // An empty callback holds the interval's end so Recompute keeps it.
  s->items.push_back({s->duration, nullptr, {}});
  return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
  if (!c_ || c_->started) return *this;
  auto* s = Seq(c_);
  for (auto& it : s->items) it.at += std::max(0.f, seconds);
  s->Recompute();
  return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> f) {
  if (!c_ || c_->started) return *this;
  auto* s = Seq(c_);
  // A callback at the current end has no length, so the duration stays as it is.
  s->items.push_back({s->duration, nullptr, std::move(f)});
  return *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> f) {
  if (!c_ || c_->started) return *this;
  auto* s = Seq(c_);
  s->items.push_back({std::max(0.f, at), nullptr, std::move(f)});
  // A callback placed past the end makes the sequence longer.
  s->Recompute();
  return *this;
}

// --- creation ---------------------------------------------------------------------------------

Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  // No object is linked, so whatever the functions capture must outlive the tween, unless the
  // caller adds SetLink.
  return MakeTweener<float>(std::move(get), std::move(set), end, duration, nullptr);
}
Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration) {
  return MakeTweener<Vec2>(std::move(get), std::move(set), end, duration, nullptr);
}
Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
  return MakeTweener<Vec3>(std::move(get), std::move(set), end, duration, nullptr);
}
Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
  return MakeTweener<Color>(std::move(get), std::move(set), end, duration, nullptr);
}
Tween ToInt(std::function<int()> get, std::function<void(int)> set, int end, float duration) {
  auto c = std::make_shared<detail::IntTweener>();
  c->get = std::move(get);
  c->set = std::move(set);
  c->given = end;
  c->duration = std::max(0.f, duration);
  Register(c);
  return Tween(c);
}
Tween Virtual(float from, float to, float duration, std::function<void(float)> onUpdate) {
  // Getter and setter share this value, and their closures keep it alive. It starts at `from`,
  // which is what Startup reads as the current value.
  auto value = std::make_shared<float>(from);
  return MakeTweener<float>([value] { return *value; },
                            [value, f = std::move(onUpdate)](float v) {
                              *value = v;
                              if (f) f(v);
                            },
                            to, duration, nullptr)
      .SetEase(Ease::Linear);
}
// Uses the delay as the timer and onComplete as the call. Setting OnComplete on the handle
// therefore replaces `f`, and killing without completing drops it.
Tween DelayedCall(float delay, std::function<void()> f, bool ignoreTimeScale) {
  auto c = std::make_shared<detail::CallbackCore>();
  c->delay = std::max(0.f, delay);
  c->onComplete = std::move(f);
  c->updateType = ignoreTimeScale ? UpdateType::Unscaled : UpdateType::Normal;
  Register(c);
  return Tween(c);
}

Tween DOMove(Transform& t, Vec3 to, float d, bool snap) { return Vec3Tween(t, to, d, snap, false); }
Tween DOMoveX(Transform& t, float to, float d, bool snap) { return AxisTween(t, to, d, snap, false, 0); }
Tween DOMoveY(Transform& t, float to, float d, bool snap) { return AxisTween(t, to, d, snap, false, 1); }
Tween DOMoveZ(Transform& t, float to, float d, bool snap) { return AxisTween(t, to, d, snap, false, 2); }
Tween DOLocalMove(Transform& t, Vec3 to, float d, bool snap) { return Vec3Tween(t, to, d, snap, true); }
Tween DOLocalMoveX(Transform& t, float to, float d, bool snap) { return AxisTween(t, to, d, snap, true, 0); }
Tween DOLocalMoveY(Transform& t, float to, float d, bool snap) { return AxisTween(t, to, d, snap, true, 1); }
Tween DOLocalMoveZ(Transform& t, float to, float d, bool snap) { return AxisTween(t, to, d, snap, true, 2); }

Tween DOScale(Transform& t, Vec3 to, float d) {
  auto [get, set] = TransformAccess(
      t, [](Transform& tr) { return tr.localScale(); }, [](Transform& tr, Vec3 v) { tr.SetLocalScale(v); });
  return MakeTweener<Vec3>(get, set, to, d, ObjOf(t));
}
Tween DOScale(Transform& t, float to, float d) { return DOScale(t, Vec3(to), d); }
Tween DOScaleX(Transform& t, float to, float d) { return ScaleAxis(t, to, d, 0); }
Tween DOScaleY(Transform& t, float to, float d) { return ScaleAxis(t, to, d, 1); }

namespace {
Tween RotateTween(Transform& t, Vec3 euler, float d, RotateMode mode, bool local) {
  auto c = std::make_shared<detail::RotationTweener>();
  c->obj = &t.gameObject();
  c->local = local;
  c->mode = mode;
  c->given = euler;
  c->duration = std::max(0.f, d);
  c->linked = true;
  c->linkObject = &t.gameObject();
  Register(c);
  return Tween(c);
}
}  // namespace

Tween DORotate(Transform& t, Vec3 e, float d, RotateMode m) { return RotateTween(t, e, d, m, false); }
Tween DOLocalRotate(Transform& t, Vec3 e, float d, RotateMode m) { return RotateTween(t, e, d, m, true); }
// Turns the object toward a fixed point. The zero angles are only a filler, since Startup uses
// `lookTarget` instead; setting it after registration works because Startup runs later.
Tween DOLookAt(Transform& t, Vec3 point, float d) {
  Tween tw = RotateTween(t, Vec3(0), d, RotateMode::Fast, false);
  Ref<GameObject> ref(&t.gameObject());
  static_cast<detail::RotationTweener*>(tw.core())->lookTarget = [ref, point]() {
    GameObject* go = ref.get();
    if (!go) return Quat(1, 0, 0, 0);
    Vec3 dir = point - go->transform().position();
    // An object already at the point has no direction to look in, so it keeps its rotation.
    return glm::length(dir) < 1e-6f ? go->transform().rotation() : math::LookRotation(dir);
  };
  return tw;
}

Tween DOJump(Transform& t, Vec3 to, float jumpPower, int numJumps, float duration) {
  numJumps = std::max(1, numJumps);
  Ref<GameObject> ref(&t.gameObject());
  // A fallback taken at creation; OnStart below replaces it with the position at the actual start,
  // which matters when the jump waits in a sequence.
  auto start = std::make_shared<Vec3>(t.position());
  auto tw = Virtual(0, 1, duration, [ref, start, to, jumpPower, numJumps](float k) {
    GameObject* go = ref.get();
    if (!go) return;
    Vec3 p = *start + (to - *start) * k;
    float f = k * float(numJumps);
    f -= std::floor(f);
    if (k >= 1) f = 0;
    // The parabola is 0 at both ends of a jump and 1 in its middle. With a power of 3 and 2 jumps,
    // k = 0.25 gives f = 0.5 and lifts the object by 3 above the straight line.
    p.y += jumpPower * 4.f * f * (1.f - f);
    go->transform().SetPosition(p);
  });
  // GotoTime calls onStart before the first Apply, so no frame uses the old start. There is one
  // such slot: another OnStart on this tween replaces this one.
  tw.OnStart([ref, start] {
    if (GameObject* go = ref.get()) *start = go->transform().position();
  });
  tw.SetLink(&t.gameObject());
  return tw;
}

Tween DOShakePosition(Transform& t, float duration, float strength, int vibrato, float randomness, bool snapping,
                      bool fadeOut) {
  ShakeParams p{duration, Vec3(strength), vibrato, randomness, snapping, fadeOut};
  return DOShakePosition(t, p);
}
Tween DOShakePosition(Transform& t, const ShakeParams& p) {
  // The parameters are captured by value, because the offsets are generated only when the tween
  // starts.
  return OffsetTween(
      t, p.duration, [](Transform& tr) { return tr.localPosition(); },
      [](Transform& tr, Vec3 v) { tr.SetLocalPosition(v); }, [p] { return ShakeOffsets(p, false); }, p.snapping);
}
Tween DOShakeScale(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  ShakeParams p{duration, Vec3(strength), vibrato, randomness, false, fadeOut};
  return OffsetTween(
      t, duration, [](Transform& tr) { return tr.localScale(); }, [](Transform& tr, Vec3 v) { tr.SetLocalScale(v); },
      [p] { return ShakeOffsets(p, false); }, false);
}
// The offsets are added to the Euler angles component by component, not combined as rotations.
Tween DOShakeRotation(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
  ShakeParams p{duration, Vec3(strength), vibrato, randomness, false, fadeOut};
  return OffsetTween(
      t, duration, [](Transform& tr) { return tr.localEulerAngles(); },
      [](Transform& tr, Vec3 v) { tr.SetLocalEulerAngles(v); }, [p] { return ShakeOffsets(p, false); }, false);
}
Tween DOPunchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
  return OffsetTween(
      t, duration, [](Transform& tr) { return tr.localScale(); }, [](Transform& tr, Vec3 v) { tr.SetLocalScale(v); },
      [=] { return PunchOffsets(punch, duration, vibrato, elasticity); }, false);
}
Tween DOPunchPosition(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
  return OffsetTween(
      t, duration, [](Transform& tr) { return tr.localPosition(); },
      [](Transform& tr, Vec3 v) { tr.SetLocalPosition(v); },
      [=] { return PunchOffsets(punch, duration, vibrato, elasticity); }, false);
}
Tween DOPunchRotation(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
  return OffsetTween(
      t, duration, [](Transform& tr) { return tr.localEulerAngles(); },
      [](Transform& tr, Vec3 v) { tr.SetLocalEulerAngles(v); },
      [=] { return PunchOffsets(punch, duration, vibrato, elasticity); }, false);
}

// --- TweenSystem ------------------------------------------------------------------------------

TweenSystem::TweenSystem() = default;
// Handles can outlive the system, so their tweens are marked killed and report as inactive. onKill
// doesn't run.
TweenSystem::~TweenSystem() {
  for (auto& c : tweens_) c->killed = true;
  for (auto& c : added_) c->killed = true;
}

TweenSystem* TweenSystem::Current() {
  auto* rt = Runtime::TryCurrent();
  return rt ? rt->GetSystem<TweenSystem>() : nullptr;
}

// New tweens wait in a separate list, so a callback that creates one during Tick doesn't change
// the list being walked.
void TweenSystem::Add(std::shared_ptr<Core> c) {
  c->registered = true;
  c->position = 0;
  // A tween starts counting on the frame after the one it was made in.
  c->delayElapsed = 0;
  c->bornFrame = FrameNow();
  added_.push_back(std::move(c));
}

void TweenSystem::AfterUpdate() {
  auto* rt = Runtime::TryCurrent();
  if (!rt) return;
  Tick(rt->time().deltaTime, rt->time().unscaledDeltaTime);
}

// Takes in the waiting tweens, advances those the system drives, then removes killed and nested
// ones. Removal waits until after the loop so that the indices and raw pointers stay valid.
void TweenSystem::Tick(float dt, float unscaledDt) {
  uint64_t frame = FrameNow();
  for (auto& c : added_) tweens_.push_back(std::move(c));
  added_.clear();
  ticking_ = true;
  size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    Core* c = tweens_[i].get();
    if (c->killed || c->nested || c->paused) continue;
    // A tween made earlier in this same frame waits for the next. Frame 0 is exempt, so ticking
    // without a runtime still works.
    if (c->bornFrame == frame && frame != 0) continue;
    c->Advance(c->updateType == UpdateType::Unscaled ? unscaledDt : dt);
  }
  ticking_ = false;
  std::erase_if(tweens_, [](const std::shared_ptr<Core>& c) { return c->killed || c->nested; });
}

size_t TweenSystem::ActiveCount() const {
  size_t n = 0;
  // Both lists are counted, because a new tween stays in the second one until the next Tick.
  for (auto& c : tweens_) n += !c->killed && !c->nested;
  for (auto& c : added_) n += !c->killed && !c->nested;
  return n;
}
size_t TweenSystem::PlayingCount() const {
  size_t n = 0;
  for (auto& c : tweens_) n += !c->killed && !c->nested && !c->paused;
  for (auto& c : added_) n += !c->killed && !c->nested && !c->paused;
  return n;
}

namespace {
// Walks a copy, since `f` may run callbacks that create tweens, and the copied pointers keep each
// core alive meanwhile. The killed check happens at each visit, so a tween killed by an earlier
// callback is neither visited nor counted.
template <class F>
int ForEach(std::vector<std::shared_ptr<Core>>& a, std::vector<std::shared_ptr<Core>>& b, F f) {
  int n = 0;
  auto all = a;
  all.insert(all.end(), b.begin(), b.end());
  for (auto& c : all)
    if (!c->killed && !c->nested && f(*c)) ++n;
  return n;
}
// Matches a tween linked to the object itself or to a component on it.
bool Targets(const Core& c, const GameObject* go) {
  if (!go) return false;
  if (c.linkObject.id().gen != 0 && c.linkObject.id() == go->id()) return true;
  if (Component* comp = c.linkComponent.get()) return &comp->gameObject() == go;
  return false;
}
}  // namespace

void TweenSystem::PauseAll() {
  // The assignment is also the result, so each tween visited counts as a match.
  ForEach(tweens_, added_, [](Core& c) { return c.paused = true; });
}
void TweenSystem::PlayAll() {
  ForEach(tweens_, added_, [](Core& c) {
    c.paused = false;
    return true;
  });
}
void TweenSystem::KillAll(bool complete) {
  ForEach(tweens_, added_, [complete](Core& c) {
    c.KillNow(complete);
    return true;
  });
}
int TweenSystem::Kill(const GameObject* target, bool complete) {
  return ForEach(tweens_, added_, [&](Core& c) {
    if (!Targets(c, target)) return false;
    c.KillNow(complete);
    return true;
  });
}
// Matches only tweens set to this very component, not those linked to its object.
int TweenSystem::Kill(const Component* target, bool complete) {
  return ForEach(tweens_, added_, [&](Core& c) {
    if (!target || c.linkComponent.get() != target) return false;
    c.KillNow(complete);
    return true;
  });
}
int TweenSystem::KillById(const std::string& id, bool complete) {
  return ForEach(tweens_, added_, [&](Core& c) {
    if (c.idText != id) return false;
    c.KillNow(complete);
    return true;
  });
}
int TweenSystem::Pause(const GameObject* target) {
  return ForEach(tweens_, added_, [&](Core& c) { return Targets(c, target) && (c.paused = true); });
}
int TweenSystem::Play(const GameObject* target) {
  return ForEach(tweens_, added_, [&](Core& c) {
    if (!Targets(c, target)) return false;
    c.paused = false;
    return true;
  });
}
// Paused tweens don't count, and neither do children of a sequence, even when they move this
// object.
bool TweenSystem::IsTweening(const GameObject* target) const {
  for (auto* v : {&tweens_, &added_})
    for (auto& c : *v)
      if (!c->killed && !c->nested && !c->paused && Targets(*c, target)) return true;
  return false;
}

// These static calls forward to the current system. Without one they do nothing and report 0 or
// false.
void Tweens::PauseAll() {
  if (auto* s = TweenSystem::Current()) s->PauseAll();
}
void Tweens::PlayAll() {
  if (auto* s = TweenSystem::Current()) s->PlayAll();
}
void Tweens::KillAll(bool complete) {
  if (auto* s = TweenSystem::Current()) s->KillAll(complete);
}
int Tweens::Kill(const GameObject* target, bool complete) {
  auto* s = TweenSystem::Current();
  return s ? s->Kill(target, complete) : 0;
}
// Goes through the object, so tweens targeting any of its components are killed as well.
int Tweens::Kill(const Transform& target, bool complete) { return Kill(&target.gameObject(), complete); }
int Tweens::Kill(const Component* target, bool complete) {
  auto* s = TweenSystem::Current();
  return s ? s->Kill(target, complete) : 0;
}
bool Tweens::IsTweening(const GameObject* target) {
  auto* s = TweenSystem::Current();
  return s && s->IsTweening(target);
}

}  // namespace engine::tween
