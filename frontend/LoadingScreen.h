#pragma once
// The loading screen ("Popups/LoadingScreen"): a full-screen card with a bar and a percentage
// that covers a scene change while the next scene builds in the background.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class GameObject;
class Runtime;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace engine

class LoadingScreen : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> loadingBarImage;
  engine::Ref<engine::ui::Text> progressText;
  std::string sceneToLoad;
  float minLoadingTime = 0.6f;  // long enough to read, short enough not to be in the way

  void Start() override;
  void LateUpdate() override;  // after the loader has moved the bar this frame
};
