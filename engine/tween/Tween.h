#pragma once
// Tweens: values animated over time with eases, delays, loops, callbacks and sequences.
//
//   auto t = tween::DOLocalMoveY(mesh, y + 0.8f, 1).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutSine);
//   tween::Sequence s = tween::NewSequence();
//   s.Append(tween::DOScale(a, 2, 0.85f)).AppendInterval(0.2f).AppendCallback([] { ... });
//   t.Kill();          // stops without completing; Kill(true) jumps to the end first
//
// Tweens tick in the TweenSystem's AfterUpdate (after Update, before routines), in game time
// unless SetUpdate(true) asks for real time. A tween linked to an object (all the DO helpers
// link to their target) stops silently once that object is destroyed.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/System.h"
#include "engine/tween/Ease.h"

namespace engine {
class GameObject;
class Component;
class Transform;
class Runtime;
}  // namespace engine

namespace engine::tween {

enum class LoopType { Restart, Yoyo, Incremental };
enum class UpdateType { Normal, Unscaled };  // game time or real time
enum class RotateMode { Fast, FastBeyond360 };

namespace detail {
struct Core;
}

// A handle on a tween or sequence. Copies share the tween; an empty handle ignores every call.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<detail::Core> c) : c_(std::move(c)) {}

  Tween& SetEase(Ease e, float overshoot = 1.70158f, float period = 0);
  Tween& SetEase(EaseFunction f);
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: forever
  Tween& SetDelay(float seconds);
  Tween& SetUpdate(bool independentOfTimeScale);
  Tween& SetUpdate(UpdateType type);
  Tween& SetAutoKill(bool on);
  Tween& SetRelative(bool on = true);  // the end value is an offset from the start value
  Tween& From();                        // run from the given value to the current one
  Tween& SetLink(GameObject* owner);    // dies with owner
  Tween& SetTarget(Component* c);       // dies with c
  Tween& SetId(std::string id);
  Tween& OnStart(std::function<void()> f);
  Tween& OnUpdate(std::function<void()> f);
  Tween& OnStepComplete(std::function<void()> f);  // after each loop
  Tween& OnComplete(std::function<void()> f);
  Tween& OnKill(std::function<void()> f);

  void Pause();
  void Play();
  void TogglePause();
  void Restart();
  // Stops the tween; with complete it first jumps to the end (applying the end value and
  // running OnComplete).
  void Kill(bool complete = false);
  void Complete();
  void Goto(float seconds, bool andPlay = false);

  bool IsActive() const;   // not killed and not completed-and-removed
  bool IsPlaying() const;  // active, started or waiting for its delay, not paused
  bool IsComplete() const;
  float Duration(bool includeLoops = true) const;  // infinity for endless loops
  float Elapsed(bool includeLoops = true) const;
  float ElapsedPercentage(bool includeLoops = true) const;
  int CompletedLoops() const;
  const std::string& id() const;

  explicit operator bool() const { return IsActive(); }
  detail::Core* core() const { return c_.get(); }
  const std::shared_ptr<detail::Core>& shared() const { return c_; }

 protected:
  std::shared_ptr<detail::Core> c_;
};

class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(std::shared_ptr<detail::Core> c) : Tween(std::move(c)) {}

  Sequence& Append(const Tween& t);
  Sequence& Join(const Tween& t);  // starts with the previously appended or joined tween
  Sequence& Insert(float at, const Tween& t);
  Sequence& Prepend(const Tween& t);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> f);
  Sequence& InsertCallback(float at, std::function<void()> f);
};

// --- creation -------------------------------------------------------------------------------

Sequence NewSequence();

// Generic value tweens.
Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration);
Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
Tween ToInt(std::function<int()> get, std::function<void(int)> set, int end, float duration);
// A value from `from` to `to`, handed to onUpdate each frame (and once at the end).
Tween Virtual(float from, float to, float duration, std::function<void(float)> onUpdate);
// A delayed call as a tween: runs `f` after `delay` seconds.
Tween DelayedCall(float delay, std::function<void()> f, bool ignoreTimeScale = false);

// Transform tweens (linked to the transform's object).
Tween DOMove(Transform& t, Vec3 to, float duration, bool snapping = false);
Tween DOMoveX(Transform& t, float to, float duration, bool snapping = false);
Tween DOMoveY(Transform& t, float to, float duration, bool snapping = false);
Tween DOMoveZ(Transform& t, float to, float duration, bool snapping = false);
Tween DOLocalMove(Transform& t, Vec3 to, float duration, bool snapping = false);
Tween DOLocalMoveX(Transform& t, float to, float duration, bool snapping = false);
Tween DOLocalMoveY(Transform& t, float to, float duration, bool snapping = false);
Tween DOLocalMoveZ(Transform& t, float to, float duration, bool snapping = false);
Tween DOScale(Transform& t, Vec3 to, float duration);
Tween DOScale(Transform& t, float to, float duration);
Tween DOScaleX(Transform& t, float to, float duration);
Tween DOScaleY(Transform& t, float to, float duration);
Tween DORotate(Transform& t, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform& t, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
Tween DOLookAt(Transform& t, Vec3 point, float duration);
Tween DOJump(Transform& t, Vec3 to, float jumpPower, int numJumps, float duration);

// Shakes: random offsets around the start value that settle back to it. `vibrato` is the number
// of direction changes per second, `randomness` (0..180 degrees) how far each new direction may
// stray from the opposite of the last one.
struct ShakeParams {
  float duration = 1;
  Vec3 strength{1};
  int vibrato = 10;
  float randomness = 90;
  bool snapping = false;
  bool fadeOut = true;
};
Tween DOShakePosition(Transform& t, float duration, float strength = 1, int vibrato = 10,
                      float randomness = 90, bool snapping = false, bool fadeOut = true);
Tween DOShakePosition(Transform& t, const ShakeParams& p);
Tween DOShakeScale(Transform& t, float duration, float strength = 1, int vibrato = 10, float randomness = 90,
                   bool fadeOut = true);
Tween DOShakeRotation(Transform& t, float duration, float strength = 90, int vibrato = 10,
                      float randomness = 90, bool fadeOut = true);
// Punches: a push towards `punch` that springs back, `vibrato` oscillations, `elasticity` 0..1.
Tween DOPunchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween DOPunchPosition(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween DOPunchRotation(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);

// Offsets of a shake, precomputed: one per vibrato step, the last is zero. Exposed for the UI
// helpers that shake 2D positions.
std::vector<Vec3> ShakeOffsets(const ShakeParams& p, bool planar);
Vec3 SampleOffsets(const std::vector<Vec3>& pts, float t);  // t in [0, 1], linear between points

// --- the manager ----------------------------------------------------------------------------

class TweenSystem : public System {
 public:
  TweenSystem();
  ~TweenSystem() override;
  void AfterUpdate() override;

  static TweenSystem* Current();  // the current runtime's, or null

  void Add(std::shared_ptr<detail::Core> c);
  size_t ActiveCount() const;
  size_t PlayingCount() const;

  // Operations over every tween (or every tween of a target, or with an id).
  void PauseAll();
  void PlayAll();
  void KillAll(bool complete = false);
  int Kill(const GameObject* target, bool complete = false);
  int Kill(const Component* target, bool complete = false);
  int KillById(const std::string& id, bool complete = false);
  int Pause(const GameObject* target);
  int Play(const GameObject* target);
  bool IsTweening(const GameObject* target) const;

  // Advances every tween by dt of game time and unscaledDt of real time (normally the runtime's
  // clock does this from AfterUpdate).
  void Tick(float dt, float unscaledDt);

 private:
  std::vector<std::shared_ptr<detail::Core>> tweens_;
  std::vector<std::shared_ptr<detail::Core>> added_;
  bool ticking_ = false;
};

// Static shortcuts on the current runtime's system (no-ops when it has none).
struct Tweens {
  static void PauseAll();
  static void PlayAll();
  static void KillAll(bool complete = false);
  static int Kill(const GameObject* target, bool complete = false);
  static int Kill(const Transform& target, bool complete = false);
  static int Kill(const Component* target, bool complete = false);
  static bool IsTweening(const GameObject* target);
};

namespace detail {

// The state shared by tweeners and sequences. Times are seconds.
struct Core {
  virtual ~Core() = default;

  // configuration
  float duration = 0;  // one loop
  float delay = 0;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::Unset;
  float overshoot = 1.70158f;
  float period = 0;
  EaseFunction customEase;
  UpdateType updateType = UpdateType::Normal;
  bool autoKill = true;
  bool relative = false;
  bool from = false;
  std::string idText;
  Ref<GameObject> linkObject;
  Ref<Component> linkComponent;
  bool linked = false;

  std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

  // state
  bool registered = false;  // owned by the system (false while nested in a sequence)
  bool nested = false;
  bool paused = false;
  bool killed = false;
  bool started = false;
  bool complete = false;
  float delayElapsed = 0;
  float position = 0;  // time since the end of the delay, all loops
  int completedLoops = 0;
  uint64_t bornFrame = 0;

  float FullDuration() const {
    return loops < 0 ? std::numeric_limits<float>::infinity() : duration * float(std::max(1, loops));
  }
  bool TargetAlive() const;
  float EaseAt(float t) const;  // t in [0, 1]

  // Moves to `t` (seconds since the end of the delay), applying values and running callbacks
  // for the loops and the end crossed on the way.
  void GotoTime(float t, bool callbacks);
  void Advance(float dt);
  void KillNow(bool completeFirst);

  // Subclasses.
  virtual void Startup() {}                                  // capture start values
  virtual void Apply(float loopTime, int loopIndex, bool forward) = 0;  // loopTime in [0, duration]
  virtual void Rewind() {}  // back to the state before start (Restart)
};

}  // namespace detail
}  // namespace engine::tween
