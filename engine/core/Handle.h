#pragma once
#include <cstdint>
#include <type_traits>

namespace engine {

class GameObject;
class Component;

// A weak reference: an index into the runtime's slot table plus the generation it was taken at.
// Once the target is destroyed the generation moves on and the handle reads as empty.
struct SlotId {
  uint32_t index = 0;
  uint32_t gen = 0;  // 0 never names a live slot
  bool operator==(const SlotId&) const = default;
};

namespace detail {
GameObject* LookupObject(SlotId id);
Component* LookupComponent(SlotId id);
SlotId IdOf(const GameObject* o);
SlotId IdOf(const Component* c);
}  // namespace detail

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : id_(p ? detail::IdOf(p) : SlotId{}) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& o) : Ref(o.get()) {}

  T* get() const {
    if (id_.gen == 0) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
      return detail::LookupObject(id_);
    } else {
      return static_cast<T*>(detail::LookupComponent(id_));
    }
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { id_ = {}; }
  SlotId id() const { return id_; }

 private:
  SlotId id_;
};

}  // namespace engine
