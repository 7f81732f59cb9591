#pragma once
// Timed routines as C++20 coroutines. A routine is started through a component (so it stops when
// that component's object is deactivated or destroyed) or directly on the scheduler.
//
//   engine::Routine Blink(Light* l) { for (;;) { l->on = !l->on; co_await engine::WaitForSeconds{0.5f}; } }
//   handle = StartCoroutine(Blink(light));
//
// Pass state as parameters: a lambda coroutine's captures dangle once the lambda is gone.
#include "engine/core/Compat.h"  // <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Component;

class Routine {
 public:
  struct promise_type {
    std::coroutine_handle<> continuation;
    bool parentSuspended = false;
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
#if defined(__wasm__)
      // WebAssembly has no tail calls to make symmetric transfer flat: resume the parent from
      // here. This frame is done with once suspended, so the parent may destroy it meanwhile.
      void await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto& p = h.promise();
        if (p.continuation && p.parentSuspended) p.continuation.resume();
      }
#else
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto& p = h.promise();
        if (p.continuation && p.parentSuspended) return p.continuation;
        return std::noop_coroutine();
      }
#endif
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  bool valid() const { return bool(h_); }
  bool done() const { return !h_ || h_.done(); }
  Handle handle() const { return h_; }

  // Awaiting a child routine runs it at once; the parent continues when the child ends. Resuming
  // the child by hand (instead of symmetric transfer) keeps the stack flat at every optimisation
  // level, also when many children finish without suspending.
  bool await_ready() const noexcept { return done(); }
  bool await_suspend(std::coroutine_handle<> parent) {
    h_.promise().continuation = parent;
    h_.resume();
    if (h_.done()) return false;
    h_.promise().parentSuspended = true;
    return true;
  }
  void await_resume() {
    if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
  }

 private:
  Handle h_;
};

// The scheduler's handle on a running routine; empty once the routine ended or was stopped.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Real seconds that do not count while the game is paused (time scale 0); slow motion does not
// stretch them.
struct WaitForSecondsUnpaused {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Waits until the predicate holds; checked once per frame in the routine phase. A predicate that
// already holds does not suspend.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

struct WaitWhile {
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate(); }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Waits for the next fixed (physics) step.
struct WaitForFixedUpdate {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

}  // namespace engine
