// tweeny's headers need the fixed-width integer types before they are read.
#include <cstdint>

#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>

#include <tweeny/easing.h>

namespace engine::tween {
namespace {
using te = tweeny::easing;

// Runs a tweeny easing over the range 0 to 1, so the result is the eased progress itself.
template <class E>
float Run(float t) {
  return E::run(t, 0.f, 1.f);
}

// Back with a chosen overshoot; tweeny's back eases use the standard 1.70158 only.
float BackIn(float t, float s) { return t * t * ((s + 1) * t - s); }
// Mirror of BackIn: shifting t to [-1, 0] makes the curve pass its end and settle back on exactly
// 1.
float BackOut(float t, float s) {
  t -= 1;
  return t * t * ((s + 1) * t + s) + 1;
}
// Each half of t is stretched to a full unit and its result halved. Both formulas give 0.5 at t =
// 0.5, so the halves join without a jump.
float BackInOut(float t, float s) {
  s *= 1.525f;
  t *= 2;
  if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
  t -= 2;
  return 0.5f * (t * t * ((s + 1) * t + s) + 2);
}

// Flash: the value jumps back and forth `flashes` times while it travels to the end.
float Flash(float t, float flashes, float period, int mode) {
  // Partial flashes round up and at least one remains, which keeps the division below valid:
  // 1.70158 gives 2 steps of 0.5 each.
  int steps = std::max(1, int(std::ceil(flashes)));
  float stepDur = 1.f / steps;
  // The cap guards against a rounded division landing on `steps` when t is just below 1.
  int step = std::min(steps - 1, int(t / stepDur));
  float local = (t - step * stepDur) / stepDur;
  bool odd = step % 2 == 1;
  float dir = odd ? -1.f : 1.f;
  float base;
  switch (mode) {
    case 1: base = t * t; break;                 // in
    case 2: base = 1 - (1 - t) * (1 - t); break;  // out
    case 3: base = t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t); break;
    default: base = t; break;
  }
  // Zero keeps the swing at full size; a larger period shrinks it sooner. With period 1 and t =
  // 0.75, a quarter of the swing is left.
  float decay = period == 0 ? 1.f : std::pow(1.f - t, std::max(0.f, period));
  // The sine is zero at both ends of a step, so neighbouring steps meet on the base curve. With 2
  // linear flashes, t = 0.25 gives 0.25 + 0.5 = 0.75, and t = 0.75 gives 0.75 - 0.5 = 0.25.
  float wobble = std::sin(local * 3.14159265f) * dir * stepDur * decay;
  return base + wobble;
}
}  // namespace

float Evaluate(Ease e, float t, float overshoot, float period) {
  // The ends are pinned before any curve runs, so rounding in a formula can't leave a tween
  // slightly off its target.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InSine: return Run<te::sinusoidalInEasing>(t);
    case Ease::OutSine: return Run<te::sinusoidalOutEasing>(t);
    case Ease::InOutSine: return Run<te::sinusoidalInOutEasing>(t);
    case Ease::InQuad: return Run<te::quadraticInEasing>(t);
    case Ease::Unset:
    case Ease::OutQuad: return Run<te::quadraticOutEasing>(t);
    case Ease::InOutQuad: return Run<te::quadraticInOutEasing>(t);
    case Ease::InCubic: return Run<te::cubicInEasing>(t);
    case Ease::OutCubic: return Run<te::cubicOutEasing>(t);
    case Ease::InOutCubic: return Run<te::cubicInOutEasing>(t);
    case Ease::InQuart: return Run<te::quarticInEasing>(t);
    case Ease::OutQuart: return Run<te::quarticOutEasing>(t);
    case Ease::InOutQuart: return Run<te::quarticInOutEasing>(t);
    case Ease::InQuint: return Run<te::quinticInEasing>(t);
    case Ease::OutQuint: return Run<te::quinticOutEasing>(t);
    case Ease::InOutQuint: return Run<te::quinticInOutEasing>(t);
    case Ease::InExpo: return Run<te::exponentialInEasing>(t);
    case Ease::OutExpo: return Run<te::exponentialOutEasing>(t);
    case Ease::InOutExpo: return Run<te::exponentialInOutEasing>(t);
    case Ease::InCirc: return Run<te::circularInEasing>(t);
    case Ease::OutCirc: return Run<te::circularOutEasing>(t);
    case Ease::InOutCirc: return Run<te::circularInOutEasing>(t);
    case Ease::InElastic: return Run<te::elasticInEasing>(t);
    case Ease::OutElastic: return Run<te::elasticOutEasing>(t);
    case Ease::InOutElastic: return Run<te::elasticInOutEasing>(t);
    case Ease::InBack: return BackIn(t, overshoot);
    case Ease::OutBack: return BackOut(t, overshoot);
    case Ease::InOutBack: return BackInOut(t, overshoot);
    case Ease::InBounce: return Run<te::bounceInEasing>(t);
    case Ease::OutBounce: return Run<te::bounceOutEasing>(t);
    case Ease::InOutBounce: return Run<te::bounceInOutEasing>(t);
    case Ease::Flash: return Flash(t, overshoot, period, 0);
    case Ease::InFlash: return Flash(t, overshoot, period, 1);
    case Ease::OutFlash: return Flash(t, overshoot, period, 2);
    case Ease::InOutFlash: return Flash(t, overshoot, period, 3);
  }
  // Reached only by a value outside the enumerators, which then moves linearly.
  return t;
}

}  // namespace engine::tween
