/*
 * Turns the motion of one finger into a 2D output. The handlers merely note which finger counts
 * and whether it is down; Update polls that finger's position, computes the direction or lets it
 * decay, and raises it either way.
 */
#include "input/DragPad.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

using engine::Vec2;

engine::ui::Image* DragPad::Pad() {
  if (!padCache) padCache = GetComponent<engine::ui::Image>();
  return padCache.get();
}

void DragPad::OnPointerDown(engine::ui::PointerEventData& e) {
  // A later finger takes over the drag, and the first one's release is then ignored.
  pointerId_ = e.pointerId;
  drag = true;
  prevPosition = engine::Vec3(e.position, 0);
}

void DragPad::OnPointerUp(engine::ui::PointerEventData& e) {
  if (e.pointerId == pointerId_) drag = false;
}

void DragPad::OnPointerExit(engine::ui::PointerEventData& e) {
  if (e.pointerId == pointerId_) drag = false;
}

// Stops at zero instead of overshooting: 0.03 with a step of 0.05 gives 0, not -0.02.
static float TowardZero(float v, float step) { return v > 0 ? std::max(0.f, v - step) : std::min(0.f, v + step); }

void DragPad::Update() {
  const engine::Pointer* p = drag ? engine::Input::Get().FindPointer(pointerId_) : nullptr;
  if (drag && !p) drag = false;  // the finger went without an up (input reset)
  if (drag) {
    Vec2 screen = engine::ui::UiSystem::Current() ? engine::ui::UiSystem::Current()->screenSize()
                                                   : engine::Input::Get().screenSize();
    screen = glm::max(screen, Vec2(1));
    if (auto* img = Pad()) {
      if (auto* rt = img->rectTransform()) {
        Vec2 mn, mx;
        rt->ScreenBounds(mn, mx);
        tempRect = {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
      }
    }
    // Motion is measured since the last Update, so a resting finger gives zero at once. With an
    // area 400 pixels wide on a 1000 pixel screen and sensitivity 1, 2 pixels give 200 * 2 / 500 =
    // 0.8 and 3 pixels clamp to 1.
    Vec2 d = p->position - Vec2(prevPosition);
    // Screen y grows downward, so an upward drag comes out negative, as on the look pad.
    direction.x = std::clamp(tempRect.width * 0.5f * xSensitivity * d.x / (screen.x / 2), -1.f, 1.f);
    direction.y = std::clamp(tempRect.height * 0.5f * ySensitivity * d.y / (screen.y / 2), -1.f, 1.f);
    prevPosition = engine::Vec3(p->position, 0);
  } else {
    const float step = gravity * engine::Time::deltaTime();
    direction = {TowardZero(direction.x, step), TowardZero(direction.y, step)};
  }
  if (touchZoneOutputEvent) touchZoneOutputEvent->Raise(direction);
}
