/*
 * Blends the view object's pose and field of view toward those of the goal object. The countdown
 * event calls Begin, which stores the starting pose, and LateUpdate then feeds the elapsed share
 * of the move to Apply. While moving_ is false, LateUpdate does nothing.
 */
#include "camera/CountdownFraming.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

using namespace engine;
using BaseArchitecture::Events::EventHandler;

void CountdownFraming::OnEnable() {
  if (onCountDownStart && !subscribed_) {
    onCountDownStart->Handler.Subscribe(EventHandler<void(float)>::Bind(this, &CountdownFraming::Begin));
    subscribed_ = true;
  }
}

void CountdownFraming::OnDisable() {
  // Enable and disable can repeat, so the flag keeps one subscription at a time and skips the
  // event when none was made.
  if (!subscribed_) return;
  onCountDownStart->Handler.Unsubscribe(EventHandler<void(float)>::Bind(this, &CountdownFraming::Begin));
  subscribed_ = false;
}

float CountdownFraming::Ease(float t) {
  t = std::clamp(t, 0.f, 1.f);
  // Smoothstep: the slope is 0 at both ends, so the move starts and stops gently. A t of 0.25
  // gives about 0.16.
  return t * t * (3 - 2 * t);
}

void CountdownFraming::Begin(float countdownSeconds) {
  GameObject* v = view.get();
  if (!v || !goal.get()) return;
  fromPosition_ = v->transform().position();
  fromRotation_ = v->transform().rotation();
  if (auto* cam = v->GetComponent<Camera>()) fromFov_ = cam->fieldOfView;
  // A 3 s countdown with arriveAt 0.6 moves for 1.8 s. The lower bound keeps the division in
  // LateUpdate away from zero.
  seconds_ = std::max(countdownSeconds * std::clamp(arriveAt, 0.05f, 1.f), 1e-3f);
  elapsed_ = 0;
  moving_ = true;
  Apply(0);
}

void CountdownFraming::LateUpdate() {
  if (!moving_) return;
  // Game time, as the countdown's own pictures run on it.
  elapsed_ += Time::deltaTime();
  Apply(elapsed_ / seconds_);
}

void CountdownFraming::Apply(float t) {
  GameObject* v = view.get();
  GameObject* g = goal.get();
  if (!v || !g) {
    moving_ = false;
    return;
  }
  // The goal is read every frame: the match rig keeps settling behind the player meanwhile.
  const float e = Ease(t);
  Transform& to = g->transform();
  v->transform().SetPosition(glm::mix(fromPosition_, to.position(), e));
  v->transform().SetRotation(math::Slerp(fromRotation_, to.rotation(), e));
  auto* cam = v->GetComponent<Camera>();
  auto* goalCam = g->GetComponent<Camera>();
  if (cam && goalCam && !goalCam->orthographic) cam->fieldOfView = glm::mix(fromFov_, goalCam->fieldOfView, e);
  // Past t = 1 the eased value stays 1, so the view keeps tracking the goal until its own camera
  // is disabled.
  if (t >= 1 && (!cam || !cam->enabled())) moving_ = false;  // handed over: nothing left to carry
}
