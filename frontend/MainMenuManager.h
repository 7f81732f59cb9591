#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine::ui {
class Canvas;
}

// The menu scene's start: the menu music, the popup canvas and the MainMenu popup.
class MainMenuManager : public engine::Component {
 public:
  engine::Ref<engine::ui::Canvas> MainMenuCanvas;
  // Passed on to the menu popup: seconds until it presses Play by itself (0: never).
  float autoPlayAfter = 0;

  void Start() override;
};
