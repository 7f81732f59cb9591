#include "scenes/SceneRegistry.h"

#include "engine/core/Runtime.h"

namespace scenes {
void RegisterAll(engine::Runtime& rt) {}
}  // namespace scenes
