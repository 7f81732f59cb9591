#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "architecture/db/DBInt.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class SpriteRenderer;
}

// The drawn throwing range around a combatant; recolours while enemies are inside.
class FieldView : public engine::Component {
 public:
  engine::Color playerDanger{1.f, 0.25f, 0.2f, 0.35f};
  engine::Color playerNormal{0.3f, 1.f, 0.4f, 0.35f};

  void ApplyColors(engine::Color normal) { playerNormal = normal; }
  void IncreaseFieldOfView(float percentage);

  void OnTriggerEnter(engine::Collider& other) override { OnEnter(other); }
  void OnTriggerExit(engine::Collider& other) override { OnLeave(other); }

 protected:
  virtual void OnEnter(engine::Collider& other) = 0;
  virtual void OnLeave(engine::Collider& other) = 0;
};

// A bot's range.
class BotFieldOfView : public FieldView {
 public:
  std::vector<engine::Ref<engine::GameObject>> enemiesInFov;
  bool targetDetected = false;
  engine::SpriteRenderer* spriteRenderer = nullptr;

  void OnDisable() override;

 protected:
  void OnEnter(engine::Collider& other) override;
  void OnLeave(engine::Collider& other) override;

 private:
  void Show(bool danger);
};

// The player's range: also tells the player's aiming which bot to aim at (the first in view).
class PlayerFieldOfView : public FieldView {
 public:
  std::vector<engine::Ref<engine::GameObject>> enemiesInFov;
  engine::Vec3 targetToFireAt{0};
  engine::Vec3 defaultTargetPos{0};
  // Where the aim rests with nobody in range, relative to the range's owner when set.
  engine::Transform* defaultTargetAnchor = nullptr;
  bool targetDetected = false;  // not consulted
  engine::SpriteRenderer* spriteRenderer = nullptr;
  std::vector<std::function<void(engine::Vec3)>> FovEvents;
  std::shared_ptr<BaseArchitecture::Variables::DBInt> onBoardingLevel;
  engine::Ref<engine::Component> playerController;
  // The first onboarding level's fire prompt (the onboarding binds these).
  std::function<int()> onboardingStep;
  std::function<void()> showFirePrompt, hideFirePrompt;
  // The bot aimed at: the first live one in range (null with nobody alive in range).
  engine::GameObject* currentTarget() const;

  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;

 protected:
  void OnEnter(engine::Collider& other) override;
  void OnLeave(engine::Collider& other) override;

 private:
  bool InFireTutorial() const;
  void Announce(engine::Vec3 p);
  void Colour(bool danger);
  engine::Vec3 DefaultTarget() const;
  bool aimingDefault_ = true;
};

// A marker that shows danger while a live combatant stands in it.
class DetectZone : public engine::Component {
 public:
  engine::SpriteRenderer* marker = nullptr;
  engine::Color normal{1.f, 1.f, 1.f, 0.25f};
  engine::Color danger{1.f, 0.2f, 0.15f, 0.45f};
  engine::Component* meshRenderer = nullptr;  // its own MeshRenderer, found when created
  bool isDanger = false;
  std::vector<engine::Ref<engine::GameObject>> objectsInZone;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  void Apply(bool danger);
};

// The player's zone: marks bots inside it and, with "AutoFire" on, presses fire for the player.
class PlayerDetectZone : public engine::Component {
 public:
  engine::SpriteRenderer* marker = nullptr;
  engine::Color normal{1.f, 1.f, 1.f, 0.25f};
  engine::Color danger{1.f, 0.2f, 0.15f, 0.45f};
  std::function<void()> fire;  // the fire button's click handlers
  std::shared_ptr<BaseArchitecture::Variables::DBInt> onBoardingLevel;
  bool bot = false;
  engine::Ref<engine::Component> playerController;
  bool isFiring = true;
  std::vector<engine::Ref<engine::GameObject>> detectedBots;
  std::function<int()> onboardingStep;
  std::function<void()> showFirePrompt, hideFirePrompt, stopPlayerMovement;
  int firePresses = 0;

  PlayerDetectZone();
  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  void PressFire();
  void Apply(bool danger);
  bool InFireTutorial() const;
};
