#pragma once
// The result card's entrance: the card bounces in, then its labels, icons and amounts drop into
// place one after another, and the buttons slide up last.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Transform;
namespace ui {
class RectTransform;
}
}  // namespace engine

class GameEndUiAnimation : public engine::Component {
 public:
  engine::Ref<engine::GameObject> rewardContainer;
  engine::Ref<engine::ui::RectTransform> coinLabel, gemLabel, coinAmount, gemAmount;
  engine::Ref<engine::GameObject> coinIcon, gemIcon;
  engine::Ref<engine::ui::RectTransform> buttonsParent;
  float containerStartScale = 0.3f, containerEndScale = 1;
  // Labels and amounts slide along their row: horizontal positions in the card.
  float labelStartX = -400, labelEndX = 60;
  float amountStartX = 600, amountEndX = 330;
  float iconStartScale = 0;
  // The buttons rise from below the screen: vertical positions.
  float buttonsStartY = -520, buttonsEndY = -245;

  void Start() override;
  bool finished() const { return finished_; }

 private:
  void Reveal();
  bool finished_ = false;
};
