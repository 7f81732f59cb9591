#pragma once
#include "engine/core/GameObject.h"

namespace BaseArchitecture::EngineExtensions {

class EngineExtensions {
 public:
  // The object's component of type T; one is added when it has none.
  template <class T>
  static T* GetOrAddComponent(engine::GameObject& go) {
    return engine::GetOrAddComponent<T>(go);
  }
  template <class T>
  static T* GetOrAddComponent(engine::GameObject* go) {
    return go ? engine::GetOrAddComponent<T>(*go) : nullptr;
  }
};

}  // namespace BaseArchitecture::EngineExtensions
