#pragma once
#include "architecture/singletons/SingletonInternal.h"

namespace CustomUtilities {

// A scene component reachable through T::Instance(). T names itself: class Foo : Singleton<Foo>.
// A second component of the same type stays alive but is not the instance.
template <class T>
class Singleton : public SingletonInternal<T> {
 public:
  // The live instance; failing that, any active T in the loaded scenes; failing that, a new scene
  // object named after T carrying a T.
  static T* Instance() {
    if (T* t = Base::instance.get()) return t;
    auto& rt = engine::Runtime::Current();
    if (T* found = rt.template FindObjectOfType<T>()) {
      Base::instance.Set(found);
      return found;
    }
    engine::GameObject* go = rt.CreateObject(ClassNameOf<T>());
    T* made = go->template AddComponent<T>();
    // Awake may wait for an open construction scope; the new component is the instance either way.
    if (!Base::instance.get()) Base::instance.Set(made);
    return made;
  }

 protected:
  using Base = SingletonInternal<T>;

  // The creation hook; overrides call it first.
  void Awake() override {
    if (!Base::instance.get()) Base::instance.Set(static_cast<T*>(this));
  }
};

}  // namespace CustomUtilities
