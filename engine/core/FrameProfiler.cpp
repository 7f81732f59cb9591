/*
 * Measures exclusive time per slot with a stack of open scopes and keeps the results in ring
 * buffers. BeginFrame opens a root entry for the runtime slot, Push, Pop and Switch move time
 * between the scopes nested on it, and EndFrame closes the root and copies every slot's running
 * total into the current ring position. The accessors read only completed frames, by age or oldest
 * first. Types are resolved to slots through caches, so label lookup and demangling happen only on
 * a cache miss.
 */
#include "engine/core/FrameProfiler.h"

#include <algorithm>
#include <chrono>
#include <cxxabi.h>
#include <cstdlib>

namespace engine {
namespace {
int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// "engine::PhysicsWorld" reads "PhysicsWorld" in a narrow panel.
std::string ClassName(const std::type_info& t) {
  int status = 0;
  // The demangled name is a malloc'd buffer owned by the caller, hence the free below, which also
  // accepts null.
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string s = status == 0 && d ? d : t.name();
  std::free(d);
  if (auto colon = s.rfind("::"); colon != std::string::npos) s = s.substr(colon + 2);
  return s;
}
}  // namespace

FrameProfiler::FrameProfiler(Clock clock) : clock_(clock ? std::move(clock) : Clock(SteadyNanos)) {
  open_.reserve(32);
  runtimeSlot_ = Section("runtime");
}

void FrameProfiler::SetLabel(std::type_index type, std::string label) {
  labels_[type] = std::move(label);
  // Cached slots may belong to the old label, so both caches and the last-type shortcut are
  // dropped and the next lookup resolves again. Time already booked stays in the old slot.
  for (int i = 0; i < 2; ++i) {
    byType_[i].clear();
    byAddress_[i].clear();
  }
  lastComponentType_ = nullptr;
}

// Slots are only ever appended, so an index handed out stays valid for the profiler's life. Equal
// labels share one slot.
int FrameProfiler::Section(std::string_view label) {
  std::string key(label);
  if (auto it = byLabel_.find(key); it != byLabel_.end()) return it->second;
  int slot = int(slots_.size());
  slots_.push_back({key, {}, 0});
  byLabel_.emplace(std::move(key), slot);
  return slot;
}

int FrameProfiler::SlotFor(const std::type_info& type, bool system) {
  const int kind = system ? 1 : 0;
  int slot;
  // The address is tried first because it is cheap to hash. On a miss the type_index decides,
  // since one type can have more than one descriptor address.
  if (auto fast = byAddress_[kind].find(&type); fast != byAddress_[kind].end()) {
    slot = fast->second;
  } else {
    auto& cache = byType_[kind];
    std::type_index key(type);
    if (auto it = cache.find(key); it != cache.end()) {
      slot = it->second;
    } else {
      auto label = labels_.find(key);
      slot = Section(label != labels_.end() ? label->second : system ? ClassName(type) : std::string("scripts"));
      cache.emplace(key, slot);
    }
    byAddress_[kind].emplace(&type, slot);
  }
  if (!system) {
    // Feeds the shortcut in SlotForComponent, which skips the maps while consecutive components
    // have the same type.
    lastComponentType_ = &type;
    lastComponentSlot_ = slot;
  }
  return slot;
}

void FrameProfiler::BeginFrame() {
  open_.clear();
  for (auto& s : slots_) s.current = 0;
  frameStart_ = Now();
  inFrame_ = true;
  open_.push_back({runtimeSlot_, frameStart_, 0});
}

bool FrameProfiler::Push(int slot) {
  if (!inFrame_ || slot < 0 || slot >= int(slots_.size())) return false;
  open_.push_back({slot, Now(), 0});
  return true;
}

void FrameProfiler::Pop() {
  if (open_.size() < 2) return;  // the frame's own entry closes in EndFrame
  Open o = open_.back();
  open_.pop_back();
  int64_t spent = Now() - o.start;
  // A scope of 10 ms that held a 4 ms child books 6 ms here, and its parent then gets the full 10
  // ms as inner time.
  slots_[o.slot].current += spent - o.inner;
  open_.back().inner += spent;
}

void FrameProfiler::Switch(int slot) {
  if (open_.size() < 2 || slot < 0 || slot >= int(slots_.size())) return;
  // One reading both ends the old scope and starts the new one, so no time falls between them.
  int64_t now = Now();
  Open& o = open_.back();
  int64_t spent = now - o.start;
  slots_[o.slot].current += spent - o.inner;
  open_[open_.size() - 2].inner += spent;
  o = {slot, now, 0};
}

void FrameProfiler::EndFrame() {
  if (!inFrame_) return;
  int64_t end = Now();
  while (open_.size() > 1) Pop();  // a scope left open by a failure ends with the frame
  // The root is still there: BeginFrame pushed it and Pop refuses to remove the last entry.
  Open root = open_.back();
  open_.clear();
  slots_[root.slot].current += (end - root.start) - root.inner;
  inFrame_ = false;

  step_[head_] = end - frameStart_;
  // Zero marks a frame with no predecessor, which AverageIntervalMs leaves out of its mean.
  interval_[head_] = lastFrameStart_ >= 0 ? frameStart_ - lastFrameStart_ : 0;
  for (auto& s : slots_) s.ns[head_] = s.current;
  lastFrameStart_ = frameStart_;
  // The head is the next position to write, so the newest frame lies just behind it. After a wrap
  // to 0, age 0 reads index 119.
  head_ = (head_ + 1) % kHistory;
  frames_ = std::min(frames_ + 1, kHistory);
}

void FrameProfiler::Reset() {
  open_.clear();
  inFrame_ = false;
  // With no previous start, the pause around a reset is not recorded as one long interval.
  lastFrameStart_ = -1;
  head_ = frames_ = 0;
  step_.fill(0);
  interval_.fill(0);
  for (auto& s : slots_) {
    s.ns.fill(0);
    s.current = 0;
  }
}

namespace {
constexpr double kMs = 1e-6;
}

double FrameProfiler::StepMs(int age) const { return age < frames_ ? step_[Ring(age)] * kMs : 0; }
double FrameProfiler::IntervalMs(int age) const { return age < frames_ ? interval_[Ring(age)] * kMs : 0; }

double FrameProfiler::AverageStepMs() const {
  if (frames_ == 0) return 0;
  int64_t sum = 0;
  for (int a = 0; a < frames_; ++a) sum += step_[Ring(a)];
  return sum * kMs / frames_;
}

// The first frame held has no interval (nothing came before it while the profiler watched).
double FrameProfiler::AverageIntervalMs() const {
  int64_t sum = 0;
  int n = 0;
  for (int a = 0; a < frames_; ++a)
    if (int64_t v = interval_[Ring(a)]; v > 0) sum += v, ++n;
  return n ? sum * kMs / n : 0;
}

double FrameProfiler::MaxIntervalMs() const {
  int64_t m = 0;
  for (int a = 0; a < frames_; ++a) m = std::max(m, interval_[Ring(a)]);
  return m * kMs;
}

double FrameProfiler::SlotMs(int slot, int age) const {
  return slot >= 0 && slot < int(slots_.size()) && age < frames_ ? slots_[slot].ns[Ring(age)] * kMs : 0;
}

double FrameProfiler::SlotAverageMs(int slot) const {
  if (slot < 0 || slot >= int(slots_.size()) || frames_ == 0) return 0;
  int64_t sum = 0;
  // Frames in which the slot was idle count as zero: 6 ms in one of three held frames averages 2
  // ms.
  for (int a = 0; a < frames_; ++a) sum += slots_[slot].ns[Ring(a)];
  return sum * kMs / frames_;
}

double FrameProfiler::SlotMaxMs(int slot) const {
  if (slot < 0 || slot >= int(slots_.size())) return 0;
  int64_t m = 0;
  for (int a = 0; a < frames_; ++a) m = std::max(m, slots_[slot].ns[Ring(a)]);
  return m * kMs;
}

void FrameProfiler::StepHistory(std::vector<float>& out) const {
  out.resize(size_t(frames_));
  // Index 0 takes the greatest age: with three frames held, the ages read are 2, 1, 0.
  for (int i = 0; i < frames_; ++i) out[size_t(i)] = float(step_[Ring(frames_ - 1 - i)] * kMs);
}

void FrameProfiler::IntervalHistory(std::vector<float>& out) const {
  out.resize(size_t(frames_));
  for (int i = 0; i < frames_; ++i) out[size_t(i)] = float(interval_[Ring(frames_ - 1 - i)] * kMs);
}

}  // namespace engine
