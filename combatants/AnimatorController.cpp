/*
 * Turns gameplay calls into Animator parameters and playback speed. Awake looks for an animator
 * among the children if none was assigned, and without one the calls leave animation alone. The
 * hold pose and the throw share isHoldingBomb, which lets the throw coroutine notice a pickup made
 * while it waits.
 */
#include "combatants/AnimatorController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

void AnimatorController::Awake() {
  if (!animator) animator = GetComponentInChildren<engine::animation::Animator>(true);
}

void AnimatorController::SetAnimatorTrigger(const std::string& triggerName) {
  if (!animator) return;
  // The previous trigger is reset before a new one is set, so two named triggers do not stay
  // pending together. An empty name therefore just cancels the last one.
  if (!cachedTrigger.empty()) animator->ResetTrigger(cachedTrigger);
  if (triggerName.empty()) return;
  animator->SetTrigger(triggerName);
  cachedTrigger = triggerName;
}

void AnimatorController::SetAnimationForHoldingBomb(bool status) {
  isHoldingBomb = true;
  if (animator) animator->SetBool("HoldBomb", status);
}

void AnimatorController::TriggerAnimationForThrowingBomb() {
  // Stops a throw that is still waiting, so its older half-second timer cannot drop the hold pose
  // during the newer throw.
  if (throwRoutine_) StopCoroutine(throwRoutine_);
  throwRoutine_ = StartCoroutine(CR_ThrowBomb());
}

engine::Routine AnimatorController::CR_ThrowBomb() {
  isHoldingBomb = false;
  if (animator) animator->SetTrigger("ThrowBomb");
  co_await engine::WaitForSeconds{0.5f};
  // A pickup during the throw keeps the hold pose.
  if (!isHoldingBomb && animator) animator->SetBool("HoldBomb", false);
}

void AnimatorController::ActionOnSprintUpdate(bool sprintStatus) {
  if (!animator) return;
  // Starting a sprint scales the current speed, for example 1 to 1.2. Ending it returns to
  // defaultAnimationSpeed, whatever the speed was before.
  animator->speed = sprintStatus ? animator->speed * animSpeedMultiplier : defaultAnimationSpeed;
}

void AnimatorController::SetAnimatorSpeed(float speed) {
  if (animator) animator->speed = speed;
}

void AnimatorController::SetAnimationMovement(float value) {
  if (!animator) return;
  animator->SetFloat("Speed", value);
  animator->SetFloat("MotionSpeed", 1);
}

void AnimatorController::Callout(bool status) {
  if (animator) animator->SetBool("Callout", status);
}

void AnimatorController::SetAnimOverride(int index) {
  if (!animator) return;
  // The index must match an entry in the override list; a bad one throws, but only once an
  // animator exists.
  if (index < 0 || index >= int(animatorOverrideControllers.size())) {
    throw std::out_of_range("no animation override for character " + std::to_string(index));
  }
  animator->SetOverrides(animatorOverrideControllers[size_t(index)]);
}
