#pragma once
// The daily gift screen's hint for a new player (until the preference "DailyGiftTutorial" is set,
// which the character screen's hint does): every other button of the screen is switched off and a
// hand points at today's gift; the heading draws above the dimmed screen on a canvas of its own.
// Once the gift is taken the hand goes and the buttons work again, so the player can leave. When
// there is nothing to take (today's is taken already) the screen is not locked at all: a hand
// pointing at a locked tile with every way out switched off would leave no way out.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine::ui {
class Button;
class Canvas;
}  // namespace engine::ui
class DailyGiftHandler;

class DailyGiftTutorial : public engine::Component {
 public:
  std::vector<engine::Ref<engine::ui::Button>> dailyGiftBtns;
  engine::Ref<engine::GameObject> tutorialHand;
  // The gift list's scroll view, switched off with the buttons; this screen's list fits without
  // scrolling, so it has none.
  engine::Ref<engine::Component> scrollRect;
  engine::Ref<engine::GameObject> heading;
  engine::Ref<engine::ui::Canvas> canvas;  // added to the heading while the hint shows
  engine::Ref<DailyGiftHandler> gift;

  void Start() override;
  void HandTutorialToggle(bool status);
  // Today's gift was taken under the hint: the hand goes, the buttons work again.
  void GiftTaken();

  bool locking() const { return locking_; }

 private:
  void SwitchButtons(bool on);
  bool locking_ = false;
};
