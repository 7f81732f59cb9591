/*
 * Runs coroutines and named delayed calls from the frame loop. An awaitable writes into the entry
 * being resumed what it waits for and when it may wake; the tick functions test that and hand
 * ready entries to Resume, which runs the routine to its next wait. Stopping or finishing only
 * marks an entry dead and Sweep removes it later, so a routine can be ended while the list is
 * being walked. Named calls are marked the same way in a list of their own, cleared at the end of
 * TickInvokes.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/FrameProfiler.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace {
// The entry whose coroutine is running on this thread; null outside Resume, which makes current()
// throw.
thread_local Scheduler::Entry* g_current = nullptr;

Scheduler::Entry& current(const char* what) {
  if (!g_current) throw std::logic_error(std::string(what) + " awaited outside a running routine");
  return *g_current;
}
}  // namespace

Scheduler::Entry* Scheduler::Current() { return g_current; }

void WaitForSeconds::await_suspend(std::coroutine_handle<> h) const {
  auto& e = current("WaitForSeconds");
  // Resume continues this handle rather than the root, so a wait inside a nested routine picks up
  // where it suspended.
  e.leaf = h;
  e.wait = Scheduler::Wait::GameTime;
  // At game time 10.0 a wait of 0.5 seconds is due at 10.5. Both this and wakeFrame must be
  // reached, so a wait of 0 still lasts until the next frame.
  e.wakeTime = Runtime::Current().time().time + seconds;
  e.wakeFrame = Runtime::Current().time().frameCount + 1;  // never the same frame
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> h) const {
  auto& e = current("WaitForSecondsRealtime");
  e.leaf = h;
  e.wait = Scheduler::Wait::RealTime;
  e.wakeTime = Runtime::Current().time().realtimeSinceStartup + seconds;
  e.wakeFrame = Runtime::Current().time().frameCount + 1;
}

void WaitForSecondsUnpaused::await_suspend(std::coroutine_handle<> h) const {
  auto& e = current("WaitForSecondsUnpaused");
  e.leaf = h;
  e.wait = Scheduler::Wait::UnpausedTime;
  e.wakeTime = Runtime::Current().time().unpausedTime + seconds;
  e.wakeFrame = Runtime::Current().time().frameCount + 1;
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const {
  auto& e = current("NextFrame");
  e.leaf = h;
  e.wait = Scheduler::Wait::Frame;
  e.wakeFrame = Runtime::Current().time().frameCount + 1;
}

void WaitUntil::await_suspend(std::coroutine_handle<> h) const {
  auto& e = current("WaitUntil");
  e.leaf = h;
  e.wait = Scheduler::Wait::Predicate;
  e.predicate = predicate;
  e.wakeFrame = Runtime::Current().time().frameCount + 1;
}

void WaitWhile::await_suspend(std::coroutine_handle<> h) const {
  auto& e = current("WaitWhile");
  e.leaf = h;
  e.wait = Scheduler::Wait::PredicateNot;
  e.predicate = predicate;
  e.wakeFrame = Runtime::Current().time().frameCount + 1;
}

void WaitForFixedUpdate::await_suspend(std::coroutine_handle<> h) const {
  auto& e = current("WaitForFixedUpdate");
  e.leaf = h;
  // No wake frame is set: the next TickFixed pass to reach this entry resumes it, and TickRoutines
  // passes over it.
  e.wait = Scheduler::Wait::Fixed;
}

Scheduler::~Scheduler() {
  // Destroying the frames runs the destructors of their locals.
  for (auto& e : entries_) e->root = Routine();
  entries_.clear();
}

RoutineHandle Scheduler::Start(Routine r, Component* owner) {
  if (!r.valid()) return {};
  auto e = std::make_unique<Entry>();
  e->id = nextId_++;
  e->owner = owner;
  e->root = std::move(r);
  e->leaf = e->root.handle();
  Entry* raw = e.get();
  entries_.push_back(std::move(e));
  if (owner) owner->routines_.push_back(raw);
  RoutineHandle h{raw->id};
  Resume(*raw);  // runs until its first wait, as a started routine does
  // raw is still valid although the routine may have started others and grown entries_: the vector
  // holds pointers, and a dead entry stays until Sweep. A routine that ended before its first wait
  // gives an empty handle.
  return raw->dead ? RoutineHandle{} : h;
}

void Scheduler::Resume(Entry& e) {
  // Saved and put back because a running routine can start another, which nests a second Resume
  // inside this one.
  Entry* saved = g_current;
  g_current = &e;
  // Reset before resuming, since the awaitable reached during the resume fills in the next wait.
  e.wait = Wait::None;
  e.predicate = nullptr;
  {
    // Profiled, a routine's time is its owner's.
    FrameProfiler* p = rt_.profiler();
    ProfileScope scope(p, p && e.owner ? p->SlotForComponent(typeid(*e.owner)) : -1);
    e.leaf.resume();
  }
  g_current = saved;
  // A routine that stopped itself is already dead here and must not be finished twice.
  if (e.root.done() && !e.dead) Finish(e);
}

// Marks the entry dead and unlinks it from its owner, but leaves the coroutine frame alone,
// because a routine may stop itself while that frame is running. An error is logged only when the
// root ran to its end; a routine stopped midway has none to report.
void Scheduler::Finish(Entry& e) {
  e.dead = true;
  if (e.root.valid() && e.root.done()) {
    if (auto& err = e.root.handle().promise().error) {
      try {
        std::rethrow_exception(err);
      } catch (const std::exception& ex) {
        LogComponentFailure(e.owner, "routine", ex.what());
      } catch (...) {
        LogComponentFailure(e.owner, "routine", "unknown failure");
      }
      err = nullptr;
    }
  }
  if (e.owner) {
    auto& v = e.owner->routines_;
    v.erase(std::remove(v.begin(), v.end(), &e), v.end());
    e.owner = nullptr;
  }
}

void Scheduler::Stop(RoutineHandle h) {
  if (!h) return;
  for (auto& e : entries_)
    if (e->id == h.id && !e->dead) {
      Finish(*e);
      return;
    }
}

void Scheduler::StopAllOf(Component* owner) {
  // Finish erases from owner->routines_, so the loop needs a copy to walk.
  auto copy = owner->routines_;
  for (Entry* e : copy) Finish(*e);
  owner->routines_.clear();
}

bool Scheduler::IsRunning(RoutineHandle h) const {
  if (!h) return false;
  for (auto& e : entries_)
    if (e->id == h.id) return !e->dead;
  return false;
}

size_t Scheduler::RunningCount() const {
  size_t n = 0;
  for (auto& e : entries_) n += !e->dead;
  return n;
}

void Scheduler::TickRoutines() {
  const TimeState& t = rt_.time();
  size_t n = entries_.size();  // routines started during this pass wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    if (e.dead) continue;
    bool ready = false;
    switch (e.wait) {
      case Wait::None: ready = true; break;
      case Wait::Frame: ready = t.frameCount >= e.wakeFrame; break;
      // The 1e-9 absorbs rounding in the summed clock, so a tiny shortfall doesn't cost the
      // routine another frame.
      case Wait::GameTime: ready = t.frameCount >= e.wakeFrame && t.time >= e.wakeTime - 1e-9; break;
      case Wait::RealTime: ready = t.frameCount >= e.wakeFrame && t.realtimeSinceStartup >= e.wakeTime - 1e-9; break;
      case Wait::UnpausedTime: ready = t.frameCount >= e.wakeFrame && t.unpausedTime >= e.wakeTime - 1e-9; break;
      case Wait::Predicate:
      case Wait::PredicateNot:
        if (t.frameCount >= e.wakeFrame) {
          try {
            bool v = e.predicate();
            ready = e.wait == Wait::Predicate ? v : !v;
          } catch (const std::exception& ex) {
            // A condition that throws a std::exception ends its routine; ready stays false, so the
            // routine isn't resumed.
            LogComponentFailure(e.owner, "routine condition", ex.what());
            Finish(e);
          }
        }
        break;
      case Wait::Fixed: break;
    }
    if (ready && !e.dead) Resume(e);
  }
  Sweep();
}

void Scheduler::TickFixed() {
  // Each entry is visited once, so a routine that waits for the fixed step again runs on the next
  // pass, not twice in this one.
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    if (!e.dead && e.wait == Wait::Fixed) Resume(e);
  }
}

void Scheduler::Sweep() {
  if (ticking_) return;
  ticking_ = true;
  // Frames are destroyed here, never while they run.
  auto it = std::remove_if(entries_.begin(), entries_.end(), [](auto& e) { return e->dead; });
  std::vector<std::unique_ptr<Entry>> dead(std::make_move_iterator(it), std::make_move_iterator(entries_.end()));
  entries_.erase(it, entries_.end());
  dead.clear();  // may run destructors that start or stop routines
  ticking_ = false;
}

// --- delayed calls ---

void Scheduler::Invoke(Component* owner, const std::string& name, float delay, float repeatRate) {
  CancelInvoke(owner, name);
  // A negative delay counts as 0, and a repeatRate of 0 or less makes a single call.
  invokes_.push_back({owner, detail::IdOf(owner), name, rt_.time().time + std::max(0.f, delay), repeatRate});
}

void Scheduler::CancelInvoke(Component* owner, const std::string& name) {
  // Marked rather than erased, because this can run from a call made by TickInvokes while it walks
  // the list by index.
  for (auto& p : invokes_)
    if (p.owner == owner && !p.dead && p.name == name) p.dead = true;
}

void Scheduler::CancelAllInvokes(Component* owner) {
  for (auto& p : invokes_)
    if (p.owner == owner) p.dead = true;
}

bool Scheduler::IsInvoking(const Component* owner, const std::string& name) const {
  for (auto& p : invokes_)
    if (p.owner == owner && !p.dead && p.name == name) return true;
  return false;
}

void Scheduler::TickInvokes() {
  double now = rt_.time().time;
  // Calls scheduled during the pass lie beyond n and wait for the next one. Entries are reached by
  // index because such a push_back can move the vector's storage.
  size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    if (invokes_[i].dead || now < invokes_[i].due - 1e-9) continue;
    Component* owner = invokes_[i].owner;
    // The component may be gone by now, so its id is looked up before the raw pointer is
    // dereferenced.
    if (!detail::LookupComponent(invokes_[i].ownerId)) {
      invokes_[i].dead = true;
      continue;
    }
    std::string name = invokes_[i].name;
    // Settled before the call, so a cancel made inside it holds. Stepping from due and not from
    // now keeps the rhythm: due 2.0 with repeat 0.5, called at 2.03, is next due at 2.5. Calls
    // missed in a long frame are caught up one per pass.
    if (invokes_[i].repeat > 0)
      invokes_[i].due += invokes_[i].repeat;
    else
      invokes_[i].dead = true;
    FrameProfiler* p = rt_.profiler();
    ProfileScope scope(p, p ? p->SlotForComponent(typeid(*owner)) : -1);
    rt_.Guard(owner, name.c_str(), [&] { owner->CallInvokable(name); });
  }
  std::erase_if(invokes_, [](const PendingInvoke& p) { return p.dead; });
}

}  // namespace engine
