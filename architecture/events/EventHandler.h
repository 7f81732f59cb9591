#pragma once
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/core/Compat.h"

namespace BaseArchitecture::Events {

// A callable bound to one method of one target. Two handlers are equal when they bind the same
// method to the same target, so a freshly made handler for that pair removes the subscription.
// A handler made from a plain callable is equal only to its own copies.
namespace detail {
inline uint64_t NextHandlerKey() {
  static std::atomic<uint64_t> next{1};
  return next++;
}
}  // namespace detail

template <class Sig>
class EventHandler;

template <class R, class... A>
class EventHandler<R(A...)> {
 public:
  EventHandler() = default;
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F, A...> &&
                                              !std::is_same_v<std::decay_t<F>, EventHandler>>>
  EventHandler(F f) : fn_(std::move(f)), target_(nullptr), key_{} {
    uint64_t k = detail::NextHandlerKey();
    std::memcpy(key_.data(), &k, sizeof k);
  }

  template <class T>
  static EventHandler Bind(T* target, R (T::*method)(A...)) {
    EventHandler h;
    h.fn_ = [target, method](A... a) -> R { return (target->*method)(std::forward<A>(a)...); };
    h.target_ = target;
    h.type_ = &typeid(T);
    static_assert(sizeof(method) <= sizeof(Key));
    std::memcpy(h.key_.data(), &method, sizeof(method));
    return h;
  }

  R operator()(A... a) const { return fn_(std::forward<A>(a)...); }
  explicit operator bool() const { return bool(fn_); }
  bool operator==(const EventHandler& o) const {
    return target_ == o.target_ && key_ == o.key_ && (type_ == o.type_ || (type_ && o.type_ && *type_ == *o.type_));
  }
  const void* target() const { return target_; }

 private:
  using Key = std::array<unsigned char, 2 * sizeof(void*)>;
  std::function<R(A...)> fn_;
  const void* target_ = nullptr;
  const std::type_info* type_ = nullptr;
  Key key_{};
};

// An ordered invocation list replaced as a whole on every change (compare-and-swap), so a raise
// that is running keeps walking the list it read.
template <class Sig>
class InvocationList {
 public:
  using Handler = EventHandler<Sig>;
  using List = std::vector<Handler>;

  InvocationList() : list_(std::make_shared<const List>()) {}

  void Subscribe(const Handler& h) {
    auto cur = list_.load();
    for (;;) {
      auto next = std::make_shared<List>(*cur);
      next->push_back(h);
      if (list_.compare_exchange_weak(cur, std::shared_ptr<const List>(std::move(next)))) return;
    }
  }
  // Removes the last equal handler; a handler that is not there changes nothing.
  void Unsubscribe(const Handler& h) {
    auto cur = list_.load();
    for (;;) {
      auto it = std::find(cur->rbegin(), cur->rend(), h);
      if (it == cur->rend()) return;
      auto next = std::make_shared<List>(*cur);
      next->erase(next->begin() + (std::distance(it, cur->rend()) - 1));
      if (list_.compare_exchange_weak(cur, std::shared_ptr<const List>(std::move(next)))) return;
    }
  }
  std::shared_ptr<const List> Snapshot() const { return list_.load(); }
  size_t Count() const { return list_.load()->size(); }
  void Clear() { list_.store(std::make_shared<const List>()); }

  InvocationList& operator+=(const Handler& h) {
    Subscribe(h);
    return *this;
  }
  InvocationList& operator-=(const Handler& h) {
    Unsubscribe(h);
    return *this;
  }

 private:
  engine::compat::AtomicSharedPtr<const List> list_;
};

using GameEventHandler = EventHandler<void()>;
template <class... T>
using GameEventHandlerWithParam = EventHandler<void(T...)>;
template <class T>
using GameEventHandlerWithReturn = EventHandler<T()>;

}  // namespace BaseArchitecture::Events
