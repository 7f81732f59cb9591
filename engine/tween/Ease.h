#pragma once
#include <functional>

namespace engine::tween {

enum class Ease {
  Unset,  // the default ease (OutQuad)
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
  Flash, InFlash, OutFlash, InOutFlash,
};

// Eased progress for t in [0, 1]; f(0) = 0 and f(1) = 1 exactly for every ease. Back and elastic
// overshoot. For the flash eases `overshoot` is the number of flashes and `period` their decay.
float Evaluate(Ease e, float t, float overshoot = 1.70158f, float period = 0);

// A custom curve: maps [0, 1] to eased progress.
using EaseFunction = std::function<float(float)>;

}  // namespace engine::tween
