#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine::ui {
class Image;
}

// A plain loader back to the menu: the splash's loading bar without its minimum time or reports.
class LoadMainMenu : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> loadingBarImage;
  void Start() override;
};
