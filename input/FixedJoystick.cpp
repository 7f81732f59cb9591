/*
 * Maps a finger's position over the base to a stick value and moves the knob to match. A press
 * claims the pointer, then Update and OnDrag both feed its position through Follow until release,
 * cancellation or disabling resets the stick.
 */
#include "input/FixedJoystick.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

using engine::Vec2;

engine::ui::RectTransform* FixedJoystick::Base() const {
  if (auto* b = background.get()) return b;
  return GetComponent<engine::ui::RectTransform>();
}

void FixedJoystick::Start() {
  if (!background) background = GetComponent<engine::ui::RectTransform>();
}

Vec2 FixedJoystick::ValueAt(Vec2 screen) const {
  auto* base = Base();
  Vec2 local;
  if (!base || !base->ScreenToLocal(screen, local)) return Vec2(0);
  const auto& r = base->rect();
  float radius = 0.5f * std::min(r.width, r.height);
  if (radius <= 0) return Vec2(0);
  // Measured from the rect's centre in base radii: on a 200 by 200 rect, 50 units right of centre
  // gives 0.5.
  Vec2 v = (local - r.center()) / radius;
  if (axisOptions == AxisOptions::Horizontal) v.y = 0;
  if (axisOptions == AxisOptions::Vertical) v.x = 0;
  // Taken after the axis filter, so a purely sideways push on a vertical stick counts as centred.
  float m = glm::length(v);
  if (m < deadZone) return Vec2(0);
  // Shortens the vector but keeps its direction: (1.2, 1.6) has length 2 and becomes (0.6, 0.8).
  if (m > 1.f) v /= m;
  return v;
}

void FixedJoystick::Follow(Vec2 screen) {
  input_ = ValueAt(screen);
  if (auto* h = handle.get()) {
    auto* base = Base();
    float radius = base ? 0.5f * std::min(base->rect().width, base->rect().height) : 0.f;
    h->anchoredPosition = input_ * radius * handleRange;
  }
}

void FixedJoystick::ResetJoystick() {
  input_ = Vec2(0);
  pointerId_ = kNoPointer;
  if (auto* h = handle.get()) h->anchoredPosition = Vec2(0);
}

void FixedJoystick::Update() {
  // Drag events wait for a small threshold; the knob follows the finger from the first pixel.
  if (!held()) return;
  const engine::Pointer* p = engine::Input::Get().FindPointer(pointerId_);
  if (!p || p->phase == engine::PointerPhase::Canceled) {
    ResetJoystick();
    return;
  }
  // An ended pointer is no longer followed; OnPointerUp does the reset.
  if (p->phase != engine::PointerPhase::Ended) Follow(p->position);
}

void FixedJoystick::OnPointerDown(engine::ui::PointerEventData& e) {
  pointerId_ = e.pointerId;
  Follow(e.position);
}

void FixedJoystick::OnDrag(engine::ui::PointerEventData& e) {
  if (e.pointerId == pointerId_) Follow(e.position);
}

void FixedJoystick::OnPointerUp(engine::ui::PointerEventData& e) {
  if (e.pointerId == pointerId_) ResetJoystick();
}
