/*
 * Holds the handles to the tutorial's screen elements and offers small operations that switch
 * them, so the step logic need not touch UI objects. The operations keep no record of what is
 * visible: the queries ask the objects themselves. The countdown is the exception, with a sequence
 * and a flag of its own.
 */
#pragma once
#include <vector>

#include "audio/SoundMetaData.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/Tween.h"

namespace engine {
class GameObject;
namespace ui {
class Button;
}
}  // namespace engine

// The tutorial's screen elements, one small operation per change. "Show" activates the element's
// object, "hide" deactivates it.
class OnBoardingUiManager : public engine::Component {
 public:
  engine::Ref<engine::GameObject> joyStickTutorial;
  engine::Ref<engine::GameObject> fireTutorial;
  engine::Ref<engine::GameObject> bombDetectArrow;
  engine::Ref<engine::ui::Button> fireBtn;
  engine::Ref<engine::GameObject> hud;
  engine::Ref<engine::GameObject> variableJoystick;
  engine::Ref<engine::GameObject> sprintBtn;
  engine::Ref<engine::GameObject> boosterTutorial;
  engine::Ref<engine::GameObject> touchPadTutorial;
  engine::Ref<engine::GameObject> trackPad;
  engine::Ref<engine::GameObject> healthBar;
  SoundMetaData countDownSfx;
  std::vector<engine::Ref<engine::GameObject>> countDownImages;
  engine::Ref<engine::GameObject> countDownPanel;
  // The sprint button's own button: it takes presses (keys included) only once it is shown.
  engine::Ref<engine::ui::Button> sprintButton;

  // Ends the countdown's tweens together with the component, so they do not go on scaling images
  // after it is gone.
  void OnDestroy() override { countDown_.Kill(); }

  void LevelOneStepOne();
  void LevelOneStepTwo();
  void LevelOneStepThree();
  void LevelOneStepFour();
  void LevelTwoStepOne();
  void LevelTwoStepThree();
  void BombArrowActive();
  void EnableSprintBtn();
  void FireTutorial();
  // Sets the hint and the button together: true shows the hint and lets the button be pressed,
  // false undoes both.
  void FireBtnInteraction(bool status);
  void DisableFireTutorial();
  void EnableTouckPadTutorial();
  void DisableTouckPadTutorial();
  bool TouchPadTutorialActive() const;
  void ToggleControls(bool status);
  void ToggleHealthBar(bool status);
  void TrackPad(bool status);
  void HudDisable();
  void StartCountDown();

  bool FireTutorialShown() const;
  bool countingDown() const { return countingDown_; }

 private:
  engine::Routine CountDown();
  engine::tween::Sequence countDown_;
  // True from the start of CountDown until the sprint button and the booster hint have been
  // switched on.
  bool countingDown_ = false;
};
