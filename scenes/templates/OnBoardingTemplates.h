#pragma once
// The tutorial's pieces: its bot "Bots/TutorialBot", its end popup "Popups/OnboardingEnd" and the
// hints laid over the match HUD's own controls, so each points at the control it teaches on any
// screen size.
#include <string>

namespace engine {
class GameObject;
class Runtime;
class Transform;
}  // namespace engine
class OnBoardingUiManager;

namespace scenes {

namespace onboarding_paths {
constexpr const char* TutorialBot = "Bots/TutorialBot";
constexpr const char* OnboardingEnd = "Popups/OnboardingEnd";
}  // namespace onboarding_paths

// Registers the tutorial bot and the end popup (idempotent).
void RegisterOnBoardingTemplates();

// The HUD's controls the hints hang on.
struct OnBoardingControls {
  engine::GameObject* joystick = nullptr;
  engine::GameObject* fireButton = nullptr;
  engine::GameObject* sprintButton = nullptr;
  engine::GameObject* lookPad = nullptr;
  engine::Transform* hudRoot = nullptr;  // the HUD canvas, for the countdown
  bool stickBothAxes = true;             // the first level walks forward and back only
};

// Builds the joystick, fire, booster and look hints (each with its arrow, hand and the keys that
// do the same on a desktop) and the countdown panel, all hidden, into `ui`.
void BuildOnBoardingHints(engine::Runtime& rt, const OnBoardingControls& controls, OnBoardingUiManager& ui);

// The hint texts, shared with the tests that look for them.
namespace hint_text {
constexpr const char* Joystick = "DRAG TO WALK";
constexpr const char* JoystickKeys = "Keys: W A S D or arrows";
constexpr const char* JoystickKeysForward = "Keys: W / S or Up / Down";
constexpr const char* Fire = "TAP TO THROW";
constexpr const char* FireKeys = "Key: Space";
constexpr const char* Booster = "TAP TO SPRINT";
constexpr const char* BoosterKeys = "Key: Shift";
constexpr const char* Look = "SWIPE TO LOOK AROUND";
constexpr const char* LookKeys = "Right mouse drag or Ctrl + arrows";
}  // namespace hint_text

}  // namespace scenes

namespace scenes {
// The bobbing arrow that points down at a bomb pickup, hidden.
engine::GameObject* BuildBombArrow(engine::Runtime& rt, engine::Transform* pickup);
}  // namespace scenes
