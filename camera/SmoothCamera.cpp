/*
 * Moves the rig by passing target, pivot and a scaled time step to the active camera state. Start
 * picks that state from the orthographic preference and sets up the lens; the three update
 * callbacks then share Tick, and updateType lets just one of them through. Without a state,
 * ticking, clamping and snapping do nothing.
 */
#include "camera/SmoothCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "preferences/PreferenceHandler.h"

using namespace engine;

void SmoothCamera::Start() {
  gamePlayCamera = GetComponentInChildren<Camera>(true);
  if (autoFindPlayer) target = runtime().FindWithTag(targetTag);
  const bool ortho = PreferenceHandler::IsCameraOrtho.Get();
  if (auto* c = gamePlayCamera.get()) {
    c->orthographic = ortho;
    if (ortho) {
      // An orthographic lens can have a near plane behind the camera, so objects up to 12 units
      // back still get drawn.
      c->nearClipPlane = -12.f;
      c->orthographicSize = 7.f;
    }
  }
  size_t which = ortho ? 1 : 0;
  if (which < cameraStates.size()) cameraState = cameraStates[which].cameraState;
  else Log::Errorf("SmoothCamera: no {} camera state authored", ortho ? "orthographic" : "perspective");
  Log::Debug(std::string("Camera") + (ortho ? "True" : "False"));
  // Must come last, since the snap needs both the target and the state chosen above.
  if (snapOnStart) SnapToTarget();
}

void SmoothCamera::Tick(float step) {
  if (!cameraState) return;
  Transform* t = target ? &target->transform() : nullptr;
  Transform* p = pivot ? &pivot->transform() : nullptr;
  // camFollowSpeed stretches time for the state: a 0.02 s step at speed 2 arrives as 0.04.
  cameraState->UpdateCamera(t, transform(), p, step * camFollowSpeed);
}

void SmoothCamera::Update() {
  if (updateType == UpdateType::PerFrame) Tick(Time::deltaTime());
}
void SmoothCamera::FixedUpdate() {
  if (updateType == UpdateType::PerPhysicsStep) Tick(Time::fixedDeltaTime());
}
void SmoothCamera::LateUpdate() {
  if (updateType == UpdateType::AfterFrame) Tick(Time::deltaTime());
}

// The ranges are written into the active state itself, so a state selected later does not receive
// them.
void SmoothCamera::SetCameraData(Vec2 X, Vec2 Z) {
  if (!cameraState) return;
  cameraState->xClamp = X;
  cameraState->zClamp = Z;
}

void SmoothCamera::SnapToTarget() {
  if (!cameraState) return;
  // A step of one second at full blend is the state's resting pose.
  float follow = cameraState->followSpeed, look = cameraState->lookSpeed;
  // The speeds belong to the state object, so they are raised only for these ticks and then put
  // back.
  cameraState->followSpeed = cameraState->lookSpeed = 1e6f;
  for (int i = 0; i < 2; ++i) Tick(1.f);
  cameraState->followSpeed = follow;
  cameraState->lookSpeed = look;
}
