#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/Ui.h"

// Which directions the stick passes on; the onboarding restricts it to one axis.
enum class AxisOptions { Both, Horizontal, Vertical };

// The on-screen stick in its fixed-position variant: a round base that stays put and a knob that
// follows the finger within the base. Horizontal and Vertical read -1..1 (up is positive).
class FixedJoystick : public engine::Component,
                      public engine::ui::IPointerDownHandler,
                      public engine::ui::IDragHandler,
                      public engine::ui::IPointerUpHandler {
 public:
  engine::Ref<engine::ui::RectTransform> background;  // the base; this object's rect when unset
  engine::Ref<engine::ui::RectTransform> handle;      // the knob, a child of the base
  float handleRange = 1.f;  // how far the knob travels, in base radii
  float deadZone = 0.1f;    // a smaller deflection reads as centred
  AxisOptions axisOptions = AxisOptions::Both;

  float Horizontal() const { return input_.x; }
  float Vertical() const { return input_.y; }
  engine::Vec2 Direction() const { return input_; }
  bool held() const { return pointerId_ != kNoPointer; }

  // Centres the knob and lets go of the finger.
  void ResetJoystick();

  void Start() override;
  void Update() override;
  void OnDisable() override { ResetJoystick(); }
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;

  // The stick value for a finger at a screen point (pixels, y down); valid after a layout.
  engine::Vec2 ValueAt(engine::Vec2 screen) const;

 private:
  static constexpr int kNoPointer = -1000;
  engine::ui::RectTransform* Base() const;
  void Follow(engine::Vec2 screen);
  engine::Vec2 input_{0};
  int pointerId_ = kNoPointer;
};
