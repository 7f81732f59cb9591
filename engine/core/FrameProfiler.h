#pragma once
// Where a frame's time goes, for the debug overlay: per system and per kind of component, with
// the last few seconds kept for a graph. The runtime times its calls only while a profiler is
// attached (Runtime::SetProfiler); detached, a frame pays one null test per hook, no clock read
// and no allocation.
//
// Times are exclusive: a scope's time is its own minus the scopes opened inside it, so a routine
// a bot runs from the scheduler counts for the bot, not twice, and the sections of a frame add
// up to the frame.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {

class FrameProfiler {
 public:
  using Clock = std::function<int64_t()>;  // monotonic nanoseconds
  static constexpr int kHistory = 120;      // frames kept

  // Without a clock, the steady clock.
  explicit FrameProfiler(Clock clock = {});

  // Time spent in a system or a component of exactly this type is booked under `label`
  // (several types may share one). Unlabelled systems go under their class name, unlabelled
  // components under "scripts".
  void SetLabel(std::type_index type, std::string label);
  template <class T>
  void SetLabel(std::string label) {
    SetLabel(std::type_index(typeid(T)), std::move(label));
  }

  // The slot time of an object of this dynamic type goes to.
  int SlotForSystem(const std::type_info& type) { return SlotFor(type, true); }
  int SlotForComponent(const std::type_info& type) {
    if (&type == lastComponentType_) return lastComponentSlot_;  // lists run in runs of one kind
    return SlotFor(type, false);
  }
  // A named section ("routines", "destruction"...).
  int Section(std::string_view label);

  // Called by the runtime around one Step. A scope outside a frame is not recorded.
  void BeginFrame();
  void EndFrame();
  // False (and nothing to Pop) outside a frame.
  bool Push(int slot);
  void Pop();
  // The slot of the innermost open scope; -1 outside a frame.
  int openSlot() const { return open_.empty() ? -1 : open_.back().slot; }
  size_t openDepth() const { return open_.size(); }
  // Ends the innermost scope and opens `slot` in its place with one clock read; the runtime
  // walks its tick lists so, keeping one scope across components booked to the same slot.
  void Switch(int slot);
  int64_t Now() const { return clock_(); }

  // --- results ---
  struct Slot {
    std::string label;
    std::array<int64_t, kHistory> ns{};  // per frame, ring indexed like the frame history
    int64_t current = 0;                 // this frame so far
  };
  // Completed frames held (up to kHistory), the newest at index frames()-1 of the accessors.
  int frames() const { return frames_; }
  // The frame `age` frames ago (0 = the last completed one), in milliseconds.
  double StepMs(int age = 0) const;      // time inside Runtime::Step
  double IntervalMs(int age = 0) const;  // start of that frame to the start of the one before; 0 for the first
  double AverageStepMs() const;
  double AverageIntervalMs() const;
  double MaxIntervalMs() const;
  // Per slot: the last frame, the mean and the worst over the held frames.
  const std::vector<Slot>& slots() const { return slots_; }
  double SlotMs(int slot, int age = 0) const;
  double SlotAverageMs(int slot) const;
  double SlotMaxMs(int slot) const;
  // The step times (or intervals) of the held frames, oldest first, for a graph; `out` keeps its
  // storage from one call to the next.
  void StepHistory(std::vector<float>& out) const;
  void IntervalHistory(std::vector<float>& out) const;
  // Time in Step outside every scope (the runtime's own bookkeeping).
  int runtimeSlot() const { return runtimeSlot_; }
  // Forgets every frame (the slots and labels stay).
  void Reset();

 private:
  int SlotFor(const std::type_info& type, bool system);
  int Ring(int age) const { return (head_ - 1 - age + 2 * kHistory) % kHistory; }
  struct Open {
    int slot;
    int64_t start;
    int64_t inner;  // time of scopes opened inside this one
  };
  Clock clock_;
  std::vector<Slot> slots_;
  std::unordered_map<std::string, int> byLabel_;
  std::unordered_map<std::type_index, std::string> labels_;
  std::unordered_map<std::type_index, int> byType_[2];  // components, systems
  // By the address of the type's descriptor: no name hashing on the hot path.
  std::unordered_map<const std::type_info*, int> byAddress_[2];
  const std::type_info* lastComponentType_ = nullptr;
  int lastComponentSlot_ = -1;
  std::vector<Open> open_;
  bool inFrame_ = false;
  int64_t frameStart_ = 0, lastFrameStart_ = -1;
  std::array<int64_t, kHistory> step_{}, interval_{};
  int head_ = 0, frames_ = 0;
  int runtimeSlot_ = -1;
};

// Times the enclosing block into a slot when a profiler is given and in a frame; else nothing.
class ProfileScope {
 public:
  ProfileScope(FrameProfiler* p, int slot) : p_(p && p->Push(slot) ? p : nullptr) {}
  ~ProfileScope() {
    if (p_) p_->Pop();
  }
  ProfileScope(const ProfileScope&) = delete;
  ProfileScope& operator=(const ProfileScope&) = delete;

 private:
  FrameProfiler* p_;
};

}  // namespace engine
