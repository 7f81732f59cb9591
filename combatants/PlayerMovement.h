/*
 * Declares a runner whose pointer input is gated by two flags, while a third carries the running
 * state from frame to frame.
 */
#pragma once
#include "architecture/events/EventHandler.h"
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Rigidbody;
}  // namespace engine

// Hold-to-run movement: while the primary pointer is held the object runs along its forward.
class PlayerMovement : public engine::Component {
 public:
  // Shared by all instances and emptied when any one of them is disabled, so subscribers have to
  // register again after that.
  static BaseArchitecture::Events::InvocationList<void()> OnPlayerReviveStatueRun;
  static BaseArchitecture::Events::InvocationList<void()> OnPlayerWinStatueRun;

  float speed = 2.f;
  engine::Ref<engine::GameObject> cloudsTrail;
  engine::Ref<engine::animation::Animator> playerAnimator;
  bool move = false;
  // Set by a bullet hit. It keeps input off even if Gameplay or another setter turns
  // playerControls back on.
  bool playerDetected = false;
  bool playerControls = true;
  // Written by KillPlayer before the model's slide begins.
  engine::Vec3 deathPosition{0};
  engine::Vec3 startScale{1};
  engine::Ref<engine::GameObject> currentPlayer;  // the animated model
  engine::Ref<engine::Rigidbody> rb;

  void Awake() override;
  void Update() override;
  void OnDisable() override;

  void KillPlayer();
  void BulletHitPlayer();
  void PlayerWin();
  void TournamentEliminated(float Uidelay);
  void FreezePlayerControls(bool freeze) { playerControls = !freeze; }
  void PlayerControlsEnable(bool val) { playerControls = val; }
  void Gameplay() { playerControls = true; }

 private:
  void Stop();
};
