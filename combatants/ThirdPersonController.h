#pragma once
#include <memory>
#include <vector>

#include "architecture/db/DBFloat.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class CharacterController;
class GameObject;
class Transform;
}  // namespace engine
class LocomotionInputs;
class PlayerInput;

// Moves the player's character on its character-controller body: smoothed ground speed, heading
// relative to the camera, jump and gravity, a ground check, the animator's locomotion values, the
// camera target's yaw and pitch from the look input, and the view cone carried along.
class ThirdPersonController : public engine::Component {
 public:
  float MoveSpeed = 2.f;
  float SprintSpeed = 5.335f;
  float RotationSmoothTime = 0.12f;
  float SpeedChangeRate = 10.f;
  engine::audio::ClipPtr LandingAudioClip;
  std::vector<engine::audio::ClipPtr> FootstepAudioClips;
  float FootstepAudioVolume = 0.5f;
  float JumpHeight = 1.2f;
  float Gravity = -15.f;
  float JumpTimeout = 0.5f;
  float FallTimeout = 0.15f;
  bool Grounded = true;
  float GroundedOffset = -0.14f;
  float GroundedRadius = 0.28f;
  uint32_t GroundLayers = ~0u;
  engine::Ref<engine::GameObject> CameraTarget;
  float TopClamp = 70.f;
  float BottomClamp = -30.f;
  float CameraAngleOverride = 0.f;
  bool LockCameraPosition = false;
  float cameraTargetYaw = 0, cameraTargetPitch = 0;
  engine::Ref<engine::GameObject> _mainCamera;
  engine::Ref<engine::GameObject> PlayerFOV;
  float PlayerFovRotationSpeed = 5.f;
  std::shared_ptr<BaseArchitecture::Variables::DBFloat> senstivityValue;

  // Movement state, readable for tests and the debug view.
  float _speed = 0, _animationBlend = 0, _targetRotation = 0, _rotationVelocity = 0, _verticalVelocity = 0;
  float _terminalVelocity = 53.f;
  float _jumpTimeoutDelta = 0, _fallTimeoutDelta = 0;
  float _playerRotation = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  void FreezeInput();
  void DisableMove();
  void UnFreezeInput();
  void StopMovement();
  void StopMovementWithThirdPersonActive();
  void FreezeMovement();
  void ResumeMovement();
  void ResumeMovementOnboarding();
  void EnableThirdPerson();
  void Die();
  void Fall();
  void WinAnim();
  void IsGrounded(bool gr);
  void FreeFall(bool gr);
  void Jump(bool gr);
  void ResetAnimator();
  void RestCameraRotation(float value) { cameraTargetYaw = value; }
  void ResetCameraInput();
  void PlayerRotation();
  bool IsControllerEnabled() const { return enabled(); }
  bool IsCurrentDeviceMouse() const;

  // Footstep and landing volume: the base volume times the sound-volume preference.
  float CheckFootstepVol() const;
  // The animation events of the locomotion clips end here.
  void OnFootstep(const engine::animation::AnimationEvent& e);
  void OnLand(const engine::animation::AnimationEvent& e);

 private:
  void JumpAndGravity();
  void GroundedCheck();
  void Move();
  void CameraRotation();
  void ZeroMove();
  void SetSpeedParam(float v);
  void PlayAtBody(const engine::audio::ClipPtr& clip);
  engine::animation::Animator* Anim() const { return animator_.get(); }

  engine::Ref<engine::CharacterController> controller_;
  engine::Ref<LocomotionInputs> input_;
  engine::Ref<engine::animation::Animator> animator_;
  engine::Ref<PlayerInput> playerInput_;
  int eventListener_ = 0;
  bool hasAnimator_ = false;
};
