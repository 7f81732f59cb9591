#pragma once
#include "architecture/singletons/TypeName.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace CustomUtilities {

// Shared base of the singleton components: the one `instance` per T.
//
// The slot keeps a weak reference, so a destroyed component reads as empty. It also remembers the
// runtime the component lives in and is cleared when the component is freed: a slot index from an
// earlier runtime must never resolve to whatever occupies that slot in a later one.
template <class T>
class SingletonInternal : public engine::Component {
 public:
  ~SingletonInternal() override {
    if (instance.Holds(this)) instance.Clear();
  }

  // Editor hook, run when the component's settings change: the object takes T's class name.
  virtual void OnValidate() { gameObject().SetName(ClassNameOf<T>()); }

 protected:
  class Slot {
   public:
    T* get() const {
      if (!raw_ || runtime_ != engine::Runtime::TryCurrent()) return nullptr;
      return ref_.get();
    }
    void Set(T* t) {
      raw_ = t;
      ref_ = t;
      runtime_ = t ? &t->runtime() : nullptr;
    }
    void Clear() { Set(nullptr); }
    bool Holds(const SingletonInternal* c) const {
      return raw_ && static_cast<const SingletonInternal*>(raw_) == c;
    }

   private:
    engine::Ref<T> ref_;
    T* raw_ = nullptr;
    const engine::Runtime* runtime_ = nullptr;
  };

  static inline Slot instance;
};

}  // namespace CustomUtilities
