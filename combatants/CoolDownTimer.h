#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine::ui {
class Image;
class Selectable;
}  // namespace engine::ui

// A cool-down overlay on a button: fills over the tuning panel's cool-down seconds, then hides
// itself and hands the button back.
class CoolDownTimer : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> image;
  float duration = 5;
  float timeElapsed = 0;
  engine::Ref<engine::ui::Selectable> booster;

  void OnEnable() override;
  void Update() override;
};
