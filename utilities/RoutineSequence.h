#pragma once
#include <functional>

#include "engine/core/Routine.h"

namespace CustomUtilities {

// One step of a sequence run by RoutineStatic::AfterWait: a timed routine plus its callback.
class RoutineSequence {
 public:
  virtual ~RoutineSequence() = default;
  std::function<void()> action;
  // Whether the step's waits use unscaled time; AfterWait sets it for the whole sequence.
  bool realTime = false;
  virtual engine::Routine Behaviour() = 0;
};

}  // namespace CustomUtilities
