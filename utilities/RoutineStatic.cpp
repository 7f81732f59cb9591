/*
 * Starts small coroutines on a component that run a callback after a delay, after a condition
 * holds, or step by step. Each AfterWait overload checks the component, then moves its arguments
 * into the matching coroutine.
 */
#include "utilities/RoutineStatic.h"

namespace CustomUtilities {

namespace {

// Parameters are taken by value because the coroutine outlives the AfterWait call that started it.
engine::Routine Delayed(std::function<void()> action, float seconds, bool realTime) {
  if (realTime) co_await engine::WaitForSecondsRealtime{seconds};
  else co_await engine::WaitForSeconds{seconds};
  if (action) action();
}

engine::Routine Sequence(std::vector<std::shared_ptr<RoutineSequence>> sequences, bool realTime) {
  for (auto& s : sequences) {
    if (!s) continue;
    // Must be set before Behaviour is called, so that the step's waits see it.
    s->realTime = realTime;
    co_await s->Behaviour();
  }
}

engine::Routine When(std::function<void()> action, std::function<bool()> condition) {
  // Without a condition the action runs with no wait.
  if (condition) co_await engine::WaitUntil{std::move(condition)};
  if (action) action();
}

}  // namespace

engine::RoutineHandle RoutineStatic::AfterWait(engine::Component* obj, std::function<void()> action, float seconds,
                                               bool realTime) {
  if (!obj) return {};
  return obj->StartCoroutine(Delayed(std::move(action), seconds, realTime));
}

engine::RoutineHandle RoutineStatic::AfterWait(engine::Component* obj, bool realTime,
                                               std::vector<std::shared_ptr<RoutineSequence>> sequences) {
  if (!obj) return {};
  return obj->StartCoroutine(Sequence(std::move(sequences), realTime));
}

engine::RoutineHandle RoutineStatic::AfterWait(engine::Component* obj, std::function<void()> action,
                                               std::function<bool()> condition) {
  if (!obj) return {};
  return obj->StartCoroutine(When(std::move(action), std::move(condition)));
}

}  // namespace CustomUtilities
