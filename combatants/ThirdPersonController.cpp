/*
 * Turns LocomotionInputs into motion in a fixed order per frame: Update derives the vertical
 * velocity from the last ground result, probes the ground again and then moves the body, and
 * LateUpdate aims the camera target. _verticalVelocity and _targetRotation carry over from frame
 * to frame and link these steps. Start has to run first, since it finds the components they read.
 * The freeze, stop and resume methods act from outside by mixing three switches: the animator's
 * Speed, the move input and the component's enabled flag.
 */
#include "combatants/ThirdPersonController.h"

#include <cfenv>
#include <cmath>
#include <limits>

#include "combatants/LocomotionInputs.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "input/PlayerInput.h"
#include "preferences/PreferenceHandler.h"

using namespace engine;

namespace {

// Moves the target to the nearest equal angle before damping, so the turn takes the short way:
// from 350 to 10 the target becomes 370 and the turn is 20 degrees, not 340 back.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
  target = current + math::DeltaAngle(current, target);
  return math::SmoothDamp(current, target, velocity, smoothTime, std::numeric_limits<float>::infinity(), dt);
}

// Rounds to three decimals with halves going to the even neighbour.
float Round3(float v) {
  int old = std::fegetround();
  std::fesetround(FE_TONEAREST);
  double r = std::nearbyint(double(v) * 1000.0) / 1000.0;
  std::fesetround(old);
  return float(r);
}

Quat Nlerp(const Quat& a, Quat b, float t) {
  // A quaternion and its negative are the same rotation; flipping b on a negative dot product
  // blends along the shorter arc. The blend shortens the quaternion, hence the normalize.
  if (glm::dot(a, b) < 0) b = -b;
  Quat q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
  return glm::normalize(q);
}

float WrapOnce(float a) {
  if (a < -360.f) a += 360.f;
  if (a > 360.f) a -= 360.f;
  return a;
}

}  // namespace

void ThirdPersonController::Awake() {
  if (!_mainCamera) _mainCamera = runtime().FindWithTag("MainCamera");
}

void ThirdPersonController::Start() {
  if (CameraTarget) cameraTargetYaw = CameraTarget->transform().eulerAngles().y;
  controller_ = GetComponent<CharacterController>();
  input_ = GetComponent<LocomotionInputs>();
  playerInput_ = GetComponent<PlayerInput>();
  animator_ = GetComponentInChildren<animation::Animator>(true);
  hasAnimator_ = bool(animator_);
  if (auto* a = Anim())
    eventListener_ = a->AddEventListener([this](const animation::AnimationEvent& e) {
      if (e.name == "Footstep") OnFootstep(e);
      else if (e.name == "Land") OnLand(e);
    });
  _jumpTimeoutDelta = JumpTimeout;
  _fallTimeoutDelta = FallTimeout;
}

void ThirdPersonController::OnDestroy() {
  // The listener captured this, so it must not outlive the component; an id of 0 counts as none.
  if (auto* a = Anim(); a && eventListener_) a->RemoveEventListener(eventListener_);
}

void ThirdPersonController::Update() {
  // Refreshed each frame because the animator may be gone by now; the steps below call Anim()
  // unchecked on the strength of this flag.
  hasAnimator_ = bool(animator_);
  if (!_mainCamera) _mainCamera = runtime().FindWithTag("MainCamera");
  JumpAndGravity();
  GroundedCheck();
  Move();
}

void ThirdPersonController::LateUpdate() { CameraRotation(); }

void ThirdPersonController::JumpAndGravity() {
  const float dt = Time::deltaTime();
  LocomotionInputs* in = input_.get();
  if (Grounded) {
    _fallTimeoutDelta = FallTimeout;
    if (hasAnimator_) {
      Anim()->SetBool("Jump", false);
      Anim()->SetBool("FreeFall", false);
    }
    // While standing, a small downward speed keeps the body pressed to the ground instead of
    // letting gravity add up frame after frame. An upward speed from a jump is left alone.
    if (_verticalVelocity < 0) _verticalVelocity = -2.f;
    if (in && in->jump && _jumpTimeoutDelta <= 0) {
      // Launch speed that rises to JumpHeight under Gravity, from v squared = 2gh: 1.2 and -15
      // give the root of 36, so 6. Gravity has to be negative for this.
      _verticalVelocity = std::sqrt(JumpHeight * -2.f * Gravity);
      if (hasAnimator_) Anim()->SetBool("Jump", true);
    }
    // Runs down on the ground and refills in the air, so a new jump has to wait 0.5 s after
    // landing at the default.
    if (_jumpTimeoutDelta >= 0) _jumpTimeoutDelta -= dt;
  } else {
    _jumpTimeoutDelta = JumpTimeout;
    // FreeFall starts once the body has been off the ground for FallTimeout, so a short drop such
    // as a step does not set it.
    if (_fallTimeoutDelta >= 0) _fallTimeoutDelta -= dt;
    else if (hasAnimator_) Anim()->SetBool("FreeFall", true);
    if (in) in->jump = false;
  }
  if (_verticalVelocity < _terminalVelocity) _verticalVelocity += Gravity * dt;
}

void ThirdPersonController::GroundedCheck() {
  Vec3 p = transform().position();
  // The default offset is negative and so raises the centre: 0.14 above the position with radius
  // 0.28, the sphere reaches 0.14 below it.
  Vec3 centre(p.x, p.y - GroundedOffset, p.z);
  // The body's own capsule overlaps the sphere; only something else counts as ground.
  bool hit = false;
  for (Collider* c : Physics::OverlapSphere(centre, GroundedRadius, GroundLayers, QueryTriggerInteraction::Ignore)) {
    if (&c->gameObject() == &gameObject() || c->transform().IsChildOf(&transform())) continue;
    hit = true;
    break;
  }
  Grounded = hit;
  if (hasAnimator_) Anim()->SetBool("Grounded", Grounded);
}

void ThirdPersonController::Move() {
  const float dt = Time::deltaTime();
  LocomotionInputs* in = input_.get();
  Vec2 move = in ? in->move : Vec2(0);
  const bool noInput = glm::dot(move, move) < 1e-10f;
  float targetSpeed = in && in->sprint ? SprintSpeed : MoveSpeed;
  if (noInput) targetSpeed = 0;

  Vec3 v(0);
  if (auto* cc = controller_.get()) v = cc->velocity();
  float currentHorizontalSpeed = glm::length(Vec3(v.x, 0, v.z));
  const float speedOffset = 0.1f;
  float inputMagnitude = in && in->analogMovement ? glm::length(move) : 1.f;
  // Share of the gap closed this frame: at 0.02 s and rate 10 it is 0.2, so from rest towards 2
  // the speed becomes 0.4. The clamp keeps a long frame from overshooting.
  float k = std::clamp(dt * SpeedChangeRate, 0.f, 1.f);
  if (currentHorizontalSpeed < targetSpeed - speedOffset || currentHorizontalSpeed > targetSpeed + speedOffset) {
    _speed = Round3(currentHorizontalSpeed + (targetSpeed * inputMagnitude - currentHorizontalSpeed) * k);
  } else {
    _speed = targetSpeed;
  }
  _animationBlend = _animationBlend + (targetSpeed - _animationBlend) * k;
  if (_animationBlend < 0.01f) _animationBlend = 0.f;

  if (!noInput) {
    float camYaw = _mainCamera ? _mainCamera->transform().eulerAngles().y : 0.f;
    // With x first, atan2 gives 0 for forward and 90 for right; a push to the right under a camera
    // yaw of 30 means heading 120.
    _targetRotation = std::atan2(move.x, move.y) * math::kRad2Deg + camYaw;
    float yaw = transform().eulerAngles().y;
    float rotation = SmoothDampAngle(yaw, _targetRotation, _rotationVelocity, RotationSmoothTime, dt);
    transform().SetRotation(math::Euler(0, rotation, 0));
    _playerRotation = rotation;
  }
  if (PlayerFOV) {
    Transform& fov = PlayerFOV->transform();
    fov.SetRotation(Nlerp(fov.rotation(), math::Euler(0, _playerRotation, 0), std::min(1.f, dt * PlayerFovRotationSpeed)));
  }

  // _targetRotation keeps its last value without input, so the body slows down along its old
  // heading.
  Vec3 targetDirection = math::Euler(0, _targetRotation, 0) * math::Forward();
  Vec3 displacement = targetDirection * (_speed * dt) + Vec3(0, _verticalVelocity, 0) * dt;
  if (auto* cc = controller_.get()) cc->Move(displacement);
  else transform().Translate(displacement, true);

  if (PlayerFOV) {
    Transform& fov = PlayerFOV->transform();
    Vec3 body = transform().position();
    fov.SetPosition({body.x, fov.position().y, body.z});
  }
  if (hasAnimator_) {
    Anim()->SetFloat("Speed", _animationBlend);
    Anim()->SetFloat("MotionSpeed", inputMagnitude);
  }
}

void ThirdPersonController::CameraRotation() {
  LocomotionInputs* in = input_.get();
  // Compares the squared length, so look input shorter than 0.1 is ignored. Locking skips the
  // input, but the held angles are still applied below.
  if (in && glm::dot(in->look, in->look) >= 0.01f && !LockCameraPosition) {
    float s = senstivityValue ? senstivityValue->Value : 1.f;
    cameraTargetYaw += in->look.x * s;
    cameraTargetPitch += in->look.y * s;
  }
  cameraTargetYaw = WrapOnce(cameraTargetYaw);
  cameraTargetPitch = std::clamp(WrapOnce(cameraTargetPitch), BottomClamp, TopClamp);
  if (CameraTarget) CameraTarget->transform().SetRotation(math::Euler(cameraTargetPitch + CameraAngleOverride, cameraTargetYaw, 0));
}

void ThirdPersonController::ZeroMove() {
  if (auto* in = input_ ? input_.get() : GetComponent<LocomotionInputs>()) in->move = Vec2(0);
}

void ThirdPersonController::SetSpeedParam(float v) {
  if (auto* a = Anim() ? Anim() : GetComponentInChildren<animation::Animator>(true)) a->SetFloat("Speed", v);
}

// Speed is set by hand because Move, which normally writes it, stops with the component.
void ThirdPersonController::FreezeInput() {
  SetSpeedParam(0);
  ZeroMove();
  SetEnabled(false);
}

void ThirdPersonController::DisableMove() {
  SetSpeedParam(0);
  ZeroMove();
}

void ThirdPersonController::UnFreezeInput() {
  SetEnabled(true);
  SetSpeedParam(0);
  ZeroMove();
}

void ThirdPersonController::StopMovement() {
  SetSpeedParam(0);
  SetEnabled(false);
  ZeroMove();
}

void ThirdPersonController::StopMovementWithThirdPersonActive() {
  SetSpeedParam(0);
  ZeroMove();
}

void ThirdPersonController::FreezeMovement() {
  if (auto* a = Anim() ? Anim() : GetComponentInChildren<animation::Animator>(true)) a->speed = 0;
  SetEnabled(false);
  ZeroMove();
}

void ThirdPersonController::ResumeMovement() {
  ZeroMove();
  SetEnabled(true);
}

void ThirdPersonController::ResumeMovementOnboarding() {
  ZeroMove();
  cameraTargetYaw = 45.f;
  SetEnabled(true);
}

void ThirdPersonController::EnableThirdPerson() { SetEnabled(true); }

void ThirdPersonController::Die() {
  if (auto* a = Anim()) a->SetTrigger("Die");
}
void ThirdPersonController::Fall() {
  if (auto* a = Anim()) a->SetTrigger("Fall");
}
void ThirdPersonController::WinAnim() {
  if (auto* a = Anim()) a->SetBool("WinDance", true);
}
// Sets the animator's flag and not the Grounded field, so an enabled controller overwrites it in
// its next GroundedCheck.
void ThirdPersonController::IsGrounded(bool gr) {
  if (auto* a = Anim()) a->SetBool("Grounded", gr);
}
void ThirdPersonController::FreeFall(bool gr) {
  if (auto* a = Anim()) a->SetBool("FreeFall", gr);
}
void ThirdPersonController::Jump(bool gr) {
  if (auto* a = Anim()) a->SetBool("Jump", gr);
}

void ThirdPersonController::ResetAnimator() {
  if (auto* a = Anim()) {
    a->Rebind();
    a->Tick(0);
  }
}

void ThirdPersonController::ResetCameraInput() {
  if (auto* in = input_.get()) in->look = Vec2(0);
  _playerRotation = 0;
  _targetRotation = 0;
}

void ThirdPersonController::PlayerRotation() { transform().SetRotation(math::Euler(0, cameraTargetYaw, 0)); }

bool ThirdPersonController::IsCurrentDeviceMouse() const {
  auto* p = playerInput_.get();
  return p && p->currentControlScheme == PlayerInput::kKeyboardMouse;
}

float ThirdPersonController::CheckFootstepVol() const { return FootstepAudioVolume * PreferenceHandler::SoundVolume.Get(); }

void ThirdPersonController::PlayAtBody(const audio::ClipPtr& clip) {
  if (!clip) return;
  auto* src = GetOrAddComponent<audio::AudioSource>(gameObject());
  src->spatialBlend = 1;
  src->PlayOneShot(clip, CheckFootstepVol());
}

void ThirdPersonController::OnFootstep(const animation::AnimationEvent& e) {
  // When the clips' blend weights sum to 1, one at most is over half, so a walk and run blend does
  // not sound two steps at once.
  if (e.weight <= 0.5f || FootstepAudioClips.empty()) return;
  int i = runtime().random().Range(0, int(FootstepAudioClips.size()));
  PlayAtBody(FootstepAudioClips[size_t(i)]);
}

void ThirdPersonController::OnLand(const animation::AnimationEvent& e) {
  if (e.weight <= 0.5f) return;
  PlayAtBody(LandingAudioClip);
}
