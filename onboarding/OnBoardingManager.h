/*
 * Steers the tutorial: it holds handles to the player, the bots, the pickups and the tutorial UI,
 * and keeps progress in one counter, steps. Component delivers the lifecycle calls, while the step
 * operations marked override belong to PlayerOnBoardingLink, so code that knows just that
 * interface can read the step and move it on. Delayed work sits in routines, and the end of a
 * level is kept in private state that outside code reads through levelEnded and endPopup.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "combatants/PlayerController.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "onboarding/OnBoardingLayout.h"

namespace BaseArchitecture::Variables {
class DBInt;
}
namespace BaseArchitecture::Events {
class GameEvent;
}
namespace engine {
class GameObject;
namespace ui {
class Canvas;
}
}  // namespace engine
class BombCollection;
class BombTutorialHandler;
class FixedJoystick;
class JoystickOutput;
class NPCTutorialController;
class OnBoardingUiManager;
class SpeedBooster;
class ThirdPersonController;

// The script of the two tutorial levels: the step counter, the step operations that advance it
// (each checks the level and the step first, so a call out of turn does nothing) and the design
// event that marks each step.
class OnBoardingManager : public engine::Component, public PlayerOnBoardingLink {
 public:
  // Held as a handle like the fields below, so a caller fetches the object with get() and must be
  // ready for null.
  static engine::Ref<OnBoardingManager> Instance;

  std::shared_ptr<BaseArchitecture::Events::GameEvent> onSecondBombTutorial;
  engine::Ref<OnBoardingUiManager> onBoardingUiManager;
  std::vector<engine::Ref<BombCollection>> fireBomb;
  // Shared ownership keeps this variable alive as long as the component holds it, but the pointer
  // is null until it is assigned.
  std::shared_ptr<BaseArchitecture::Variables::DBInt> onBoardingLevel;
  engine::Ref<engine::ui::Canvas> onBoardingCanvas;
  std::string tutorialBotTemplate;
  // A plain pointer, unlike the Ref fields: it gives no sign that its target has been destroyed,
  // so it must not be used beyond the target's life.
  engine::Transform* npcParent = nullptr;
  std::vector<OnBoardingPoint> spawnPointsTOne, spawnPointsTTwo;
  engine::Ref<engine::GameObject> playerTransform;
  engine::Ref<engine::GameObject> playerTransformParent;
  OnBoardingPoint playerTargetPoint;
  engine::Vec3 bombOnBoardingPosition{0};
  engine::Ref<JoystickOutput> joystickOutput;
  engine::Ref<SpeedBooster> speedBooster;
  engine::Ref<ThirdPersonController> inputs;
  engine::Ref<FixedJoystick> variableJoystick;
  engine::Vec3 specificTargetForBot{0};
  engine::Vec3 bombPosForHealingTut{0};
  std::vector<engine::Vec3> onBoardingHealingKitsPosition;
  engine::Ref<PlayerController> mainPlayer;
  std::vector<engine::Ref<NPCTutorialController>> aiBotsToMove;
  // Starts at 1, so the first step is already current and the operations below begin at step two.
  int32_t steps = 1;
  engine::Ref<BombTutorialHandler> bombTutorialHandler;
  engine::Ref<NPCTutorialController> botToMove;
  engine::Ref<engine::GameObject> cameraTarget;  // turned down when the last level-1 bot walks up

  OnBoardingManager();
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Step operations.
  void LevelOneStepTwo();
  void LevelOneStepThree() override;
  void LevelOneStepFour();
  void LevelOneStepFive();
  void MoveOnePlayer();
  void LevelTwoStepTwo() override;
  void LevelTwoStepThree() override;
  void LevelTwoStepFour() override;
  void OnDisableTouchPadTutorial();
  void OnTutorialOneBotReachAtTarget();
  void TrackPadActiveWithDelay();
  void LevelEnd(float sec);
  void OnPlayerFire();

  void SpawnBots(int value, const std::vector<OnBoardingPoint>& points, bool status);
  void EnableStepFive();
  void MovePlayerTowardsBomb();
  void RotateTowardsTarget(engine::Vec3 target);
  void JoyStickOutput(bool status);
  int Steps() const override { return steps; }
  bool AvailableBots() const;

  void FireBtnInteraction(bool highlight) override;
  // Returns a copy, so a caller may change the list without touching the component's own
  // positions.
  std::vector<engine::Vec3> HealingKitPositions() const override { return onBoardingHealingKitsPosition; }

  int Level() const;
  // The end popup's opening, once the level is over (for the loop that runs the level headless).
  bool levelEnded() const { return levelEnded_; }
  // Null until a popup has been stored in endPopup_; fetch it again rather than keep the pointer.
  engine::GameObject* endPopup() const { return endPopup_.get(); }

 private:
  // A coroutine: its result has to be handed to StartCoroutine, as OnBoardingUiManager does with
  // CountDown.
  engine::Routine startNpcMovement(float delay);
  engine::Routine GameOver(float sec);
  void ShowPickup(size_t i, bool on);
  BombCollection* Pickup(size_t i) const;
  NPCTutorialController* Bot(size_t i) const;
  void WatchFirstThrow();
  // Kept as a member so the tween can still be reached after the call that started it has
  // returned.
  engine::tween::Tween turn_;
  engine::Ref<engine::GameObject> endPopup_;
  bool levelEnded_ = false;
  bool touchPadHintDone_ = false;
  double lastThrowAt_ = -1;
};
