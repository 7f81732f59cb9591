#include "input/CustomTouchPad.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

void CustomTouchPad::Start() {
  engine::Vec2 screen = engine::ui::UiSystem::Current() ? engine::ui::UiSystem::Current()->screenSize()
                                                         : engine::Input::Get().screenSize();
  // A zero size would turn every drag into infinities.
  width = std::max(1.f, screen.x);
  height = std::max(1.f, screen.y);
}

void CustomTouchPad::OnPointerDown(engine::ui::PointerEventData& e) {
  // A second finger landing on the pad does not steal the look from the first.
  if (isDragging && e.pointerId != pointerId_) return;
  pointerId_ = e.pointerId;
  isDragging = true;
  touchStartPos = lastPointerPosition = e.position;
  lastDragTime = engine::Time::time();
}

void CustomTouchPad::OnDrag(engine::ui::PointerEventData& e) {
  if (isDragging && e.pointerId != pointerId_) return;
  pointerId_ = e.pointerId;
  isDragging = true;
  const float dt = engine::Time::deltaTime();
  // Several moves within one frame add up; the frame's output is all the finger travelled.
  moveX += (e.position.x - lastPointerPosition.x) * xSensitivity * multiplier * dt / std::max(1.f, width);
  // Screen y grows downward here, so an upward drag (y shrinking) already comes out negative.
  moveY += ySensitivity * (e.position.y - lastPointerPosition.y) * multiplier * dt / std::max(1.f, height);
  touchStartPos = lastPointerPosition = e.position;
  lastDragTime = engine::Time::time();
}

void CustomTouchPad::OnPointerUp(engine::ui::PointerEventData& e) {
  if (e.pointerId != pointerId_) return;
  EndDrag(e.position);
}

void CustomTouchPad::EndDrag(engine::Vec2 position) {
  isDragging = false;
  moveX = moveY = 0;
  touchStartPos = position;
}

void CustomTouchPad::OnDisable() { EndDrag(lastPointerPosition); }

void CustomTouchPad::Update() {
  if (isDragging && engine::Time::time() - lastDragTime > dragEndDelay) {
    // The finger has rested a while: the drag is over. Its next move picks up from where it rests.
    EndDrag(lastPointerPosition);
  }
  if (touchZoneOutputEvent) touchZoneOutputEvent->Raise({moveX, moveY});
  // Each drag is turned into view once: a finger that stops moving stops the turn on the next
  // frame, so a flick turns the view by the flick and not by the flick again every frame.
  moveX = moveY = 0;
}
