#pragma once
#include "architecture/singletons/Singleton.h"

namespace CustomUtilities {

// A singleton whose scene object survives scene changes. A later copy (say, from reloading the
// scene that holds it) destroys its own scene object.
template <class T>
class SingletonPersistent : public Singleton<T> {
 protected:
  using Base = SingletonInternal<T>;

  void Awake() override {
    T* current = Base::instance.get();
    if (current && current != static_cast<T*>(this)) {
      this->runtime().Destroy(&this->gameObject());
      return;
    }
    Base::instance.Set(static_cast<T*>(this));
    this->runtime().DontDestroyOnLoad(&this->gameObject());
  }
};

}  // namespace CustomUtilities
