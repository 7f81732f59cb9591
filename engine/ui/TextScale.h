#pragma once
// The reader's text size, one factor for every Text on every canvas. A text drawn larger that
// would no longer fit its rect gives way, step by step, back towards its authored size: a screen
// laid out for normal text never spills because of it, and screens get it without knowing.

namespace engine::ui {

class TextScale {
 public:
  static constexpr float kNormal = 1.f;
  static constexpr float kLarge = 1.3f;
  static constexpr float kMin = 0.5f, kMax = 2.f;

  static float Get();
  // Clamped to [kMin, kMax]; a NaN gives kNormal.
  static void Set(float scale);

  // Larger text keeps this share of its box's width free, so it never touches a button's rim.
  static constexpr float kWidthRoom = 0.9f;

  // The pixel size a text of `authoredPx` is drawn at in a box of `boxW` x `boxH` pixels: the
  // scaled size, or the largest size between it and the authored one whose layout `measure`
  // (width, height at a pixel size) fits the box. Never below `authoredPx`.
  template <class Measure>
  static float Fit(float authoredPx, float boxW, float boxH, Measure&& measure) {
    float scale = Get();
    float px = authoredPx * scale;
    if (scale <= 1.f) return px;
    for (;;) {
      auto [w, h] = measure(px);
      if ((w <= boxW * kWidthRoom + 0.5f && h <= boxH + 0.5f) || px <= authoredPx) return px;
      px = px * 0.94f > authoredPx ? px * 0.94f : authoredPx;
    }
  }
};

}  // namespace engine::ui
