#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace BaseArchitecture::EngineExtensions {

// Keeps its scene object (with the whole hierarchy it roots) alive across scene changes.
class DonotDestroyObjectOnLoad : public engine::Component {
 public:
  void Awake() override { runtime().DontDestroyOnLoad(&gameObject()); }
};

}  // namespace BaseArchitecture::EngineExtensions
