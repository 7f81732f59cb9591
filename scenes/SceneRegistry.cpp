#include "scenes/SceneRegistry.h"

#include "engine/core/Runtime.h"
#include "scenes/demos/AdsDemo.h"
#include "scenes/demos/RenderDemo.h"

namespace scenes {
void RegisterAll(engine::Runtime& rt) {
  RegisterRenderDemo(rt);
  RegisterAdsDemo(rt);
}
}  // namespace scenes
