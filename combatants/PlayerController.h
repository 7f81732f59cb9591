#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/SoundMetaData.h"
#include "combatants/Controller.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "progression/PowerUps.h"

namespace BaseArchitecture::Variables {
class DBInt;
}
namespace BaseArchitecture::Events {
class GameEvent;
class GameEventWithBool;
}
namespace engine {
class CharacterController;
class GameObject;
class Rigidbody;
}  // namespace engine
class ThirdPersonController;
class AnimatorController;
class PlayerInventoryManager;
class CharactersData;
class SprintTrail;
class FieldView;

// What the scripted onboarding levels offer the player's combatant. The onboarding manager
// implements it and publishes itself in Instance while it lives; without one every onboarding
// step is simply skipped.
class PlayerOnBoardingLink {
 public:
  static PlayerOnBoardingLink* Instance;
  virtual ~PlayerOnBoardingLink() = default;
  virtual int Steps() const = 0;
  virtual void FireBtnInteraction(bool highlight) = 0;
  virtual void LevelOneStepThree() = 0;
  virtual void LevelTwoStepTwo() = 0;
  virtual void LevelTwoStepThree() = 0;
  virtual void LevelTwoStepFour() = 0;
  // Where the scripted healing kits are dropped after the first hit of level 2.
  virtual std::vector<engine::Vec3> HealingKitPositions() const = 0;
};

// The human's combatant: takes the selected character's stats, enters the match, throws on the
// fire button, sprints, and applies the player's own hit, freeze and death rules.
class PlayerController : public Controller {
 public:
  float sprintSpeedMultiplier = 2;
  float defaultSpeed = 4;
  engine::Ref<ThirdPersonController> thirdPersonController;
  engine::Ref<AnimatorController> _playerAnimator;
  std::shared_ptr<BaseArchitecture::Events::GameEventWithBool> onPlayerFireBtnStatus;
  std::shared_ptr<PlayerInventoryManager> playerInventoryManager;
  std::shared_ptr<CharactersData> charactersData;
  std::shared_ptr<BaseArchitecture::Variables::DBInt> onBoardingLevel;
  engine::Ref<SprintTrail> SprintTrailParticle;
  engine::Transform* SprintVfxTransform = nullptr;  // not read by the combatant
  std::shared_ptr<BaseArchitecture::Variables::DBInt> currentLevel;
  // The player's view volume; the bomb-range stat widens it.
  engine::Ref<FieldView> playerFov;
  bool killed = false;
  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<engine::CharacterController> myCharacterController;
  std::optional<PowerUps> powerUps;  // empty until a regular match loads the character's stats
  bool playerControls = true;
  bool isShieldActive = false;
  SoundMetaData ThrowBombSound, sprintSound;
  std::string deathVfx;  // template path
  bool playerHitOnce = false;
  // The match's start. While it is set and not yet raised, the player stands still: no walking,
  // jumping, sprinting or pickups. Without it (the scripted onboarding) play starts at once.
  std::shared_ptr<BaseArchitecture::Events::GameEvent> OnGameStart;

  PlayerController();

  void Start() override;
  void OnDestroy() override;

  // The player may act: the match has started and the player is alive.
  bool InPlay() const { return started_ && !killed; }

  void PlayerFire();
  void TogglePlayerSprint(bool isSprinting);
  bool isSprinting() const { return sprinting_; }
  float getStaminaValue() const { return powerUps ? powerUps->stamina : 2.f; }
  float getStaminaCoolDownValue() const { return powerUps ? powerUps->staminaCoolDown : 3.1f; }
  void StopPlayerMovement(bool isDead, const std::string& anim);
  void StopInput();
  void Revive();
  void KillPlayer();
  void LooseWithDelay();

  void OnHealthCollected(int healAmount) override;
  void OnWeaponEquiped(BombTypes bombType) override;
  void OnExplosiveBombHit(float damage, bool bullet, Controller* bombOwner) override;
  void OnIceBombHit(float damage, float freezeTime, Controller* bombOwner) override;
  void OnDisableWeapon() override;
  void FreezeCharacter() override;
  void UnFreezeCharacter() override;

  // The view-cone widening of a character: how much its current bomb range exceeds its
  // upgrade-0 range, in percent.
  static float RangeIncreasePercentage(float baseRange, float currentRange);

 private:
  int OnBoardingLevel() const;
  void LoadCharacterStats();
  void Die(Controller* bombOwner, bool stopJoystick);
  void SetJoystickOutput(bool on);
  void HoldingBombOff();
  void RaiseFireButton(bool on);
  void PlayAtBody(const SoundMetaData& s);
  void GameStarted();
  void UnsubscribeStart();
  void SetPickups(bool on);
  bool sprinting_ = false;
  bool started_ = true;
  bool startSubscribed_ = false;
};
