#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/Ui.h"
#include "input/Vector2Event.h"

// The alternative look area: while a finger drags on it the output follows the finger's motion
// (scaled by the area's share of the screen, clamped to -1..1); after release it sinks back to
// zero at `gravity` per second.
class DragPad : public engine::Component,
                public engine::ui::IPointerDownHandler,
                public engine::ui::IPointerUpHandler,
                public engine::ui::IPointerExitHandler {
 public:
  float xSensitivity = 1.f;
  float ySensitivity = 1.f;
  float gravity = 3.f;
  std::shared_ptr<GameEventWithVector2> touchZoneOutputEvent;
  engine::Vec3 prevPosition{0};
  engine::Vec2 direction{0};
  bool drag = false;
  engine::Ref<engine::ui::Image> padCache;
  engine::ui::UiRect tempRect;  // the area on screen, pixels

  void Update() override;
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;
  void OnPointerExit(engine::ui::PointerEventData& e) override;
  void OnDisable() override { drag = false; }

 private:
  engine::ui::Image* Pad();
  int pointerId_ = -1000;
};
