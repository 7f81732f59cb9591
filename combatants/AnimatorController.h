#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

// The animation facade of every combatant: named triggers, the hold-bomb pose, the throw, the
// sprint speed-up and per-character clip overrides.
class AnimatorController : public engine::Component {
 public:
  engine::Ref<engine::animation::Animator> animator;
  float defaultAnimationSpeed = 1;
  float animSpeedMultiplier = 1.2f;
  std::string cachedTrigger;
  std::vector<std::shared_ptr<const engine::animation::OverrideSet>> animatorOverrideControllers;
  bool isHoldingBomb = false;

  void Awake() override;

  void SetAnimatorTrigger(const std::string& triggerName);
  void SetAnimationForHoldingBomb(bool status);
  void TriggerAnimationForThrowingBomb();
  void ActionOnSprintUpdate(bool sprintStatus);
  void SetAnimatorSpeed(float speed);
  void SetAnimationMovement(float value);
  void Callout(bool status);
  void SetAnimOverride(int index);

 private:
  engine::Routine CR_ThrowBomb();
  engine::RoutineHandle throwRoutine_;
};
