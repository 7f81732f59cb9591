#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Ui.h"
#include "input/Vector2Event.h"

// The look area: a finger dragging on it turns the view. Each frame's output is the finger's
// travel during that frame scaled by the screen size, zero while it rests; a drag with no motion
// for dragEndDelay counts as ended. Dragging up gives a negative y.
class CustomTouchPad : public engine::Component,
                       public engine::ui::IPointerDownHandler,
                       public engine::ui::IDragHandler,
                       public engine::ui::IPointerUpHandler {
 public:
  float xSensitivity = 1.f;
  float ySensitivity = 1.f;
  float dragEndDelay = 0.2f;
  float multiplier = 1.f;
  bool isDragging = false;
  engine::Vec2 touchStartPos{0};
  engine::Vec2 lastPointerPosition{0};
  float lastDragTime = 0;
  std::shared_ptr<GameEventWithVector2> touchZoneOutputEvent;
  float moveX = 0, moveY = 0;
  float width = 0, height = 0;

  void Start() override;
  void Update() override;
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;
  void OnDisable() override;

 private:
  void EndDrag(engine::Vec2 position);
  int pointerId_ = -1000;
};
