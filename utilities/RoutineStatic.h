#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "utilities/RoutineSequence.h"

namespace CustomUtilities {

// One-line timed routines on a component; each stops with the component's object. A missing
// component starts nothing and answers an empty handle.
class RoutineStatic {
 public:
  static engine::RoutineHandle AfterWait(engine::Component* obj, std::function<void()> action, float seconds,
                                         bool realTime = false);
  // Runs the steps one after another; every step's waits use the clock `realTime` chooses.
  static engine::RoutineHandle AfterWait(engine::Component* obj, bool realTime,
                                         std::vector<std::shared_ptr<RoutineSequence>> sequences);
  static engine::RoutineHandle AfterWait(engine::Component* obj, std::function<void()> action,
                                         std::function<bool()> condition);
};

}  // namespace CustomUtilities
