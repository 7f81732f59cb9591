#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {

class Runtime;

// Runs timed routines and delayed calls by name. Owned by the runtime.
class Scheduler {
 public:
  enum class Wait : uint8_t { None, GameTime, RealTime, UnpausedTime, Frame, Predicate, PredicateNot, Fixed };

  struct Entry {
    uint64_t id = 0;
    Component* owner = nullptr;  // null for routines started on the scheduler itself
    Routine root;
    std::coroutine_handle<> leaf;
    Wait wait = Wait::None;
    double wakeTime = 0;
    uint64_t wakeFrame = 0;
    std::function<bool()> predicate;
    bool dead = false;
  };

  explicit Scheduler(Runtime& rt) : rt_(rt) {}
  ~Scheduler();

  RoutineHandle Start(Routine r, Component* owner);
  void Stop(RoutineHandle h);
  void StopAllOf(Component* owner);
  bool IsRunning(RoutineHandle h) const;
  size_t RunningCount() const;

  // Delayed calls. Scheduling the same (owner, name) again restarts its delay.
  void Invoke(Component* owner, const std::string& name, float delay, float repeatRate = -1.f);
  void CancelInvoke(Component* owner, const std::string& name);
  void CancelAllInvokes(Component* owner);
  bool IsInvoking(const Component* owner, const std::string& name) const;

  // Called by the runtime's frame loop.
  void TickInvokes();
  void TickRoutines();
  void TickFixed();
  void Sweep();

  // For awaitables: the entry being resumed right now.
  static Entry* Current();

 private:
  void Resume(Entry& e);
  void Finish(Entry& e);

  struct PendingInvoke {
    Component* owner;
    SlotId ownerId;
    std::string name;
    double due;
    float repeat;
    bool dead = false;
  };

  Runtime& rt_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<PendingInvoke> invokes_;
  uint64_t nextId_ = 1;
  bool ticking_ = false;
};

}  // namespace engine
