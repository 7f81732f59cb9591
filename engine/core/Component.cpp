/*
 * Connects a component to its object and to the runtime's scheduler. Identity queries read the
 * owning GameObject, while routines and delayed calls go through the runtime to the scheduler with
 * this component passed as their owner. Functions that can be called by name sit in a small list
 * on the component itself. Most calls here dereference the owning object, so they need the
 * component to be attached first.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
Runtime& Component::runtime() const { return gameObject_->runtime(); }
const std::string& Component::name() const { return gameObject_->name(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

// The null test comes before the hierarchy test, so a component not yet attached answers false
// instead of dereferencing nothing.
bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::HearTriggerStayFrom(uint32_t layerMask) {
  stayLayers_ = layerMask;
  // The object caches the union of its handlers' masks, so a narrower mask only takes effect by
  // rebuilding that union.
  if (gameObject_ && wantsTriggerStay()) gameObject_->RefreshTriggerStayLayers();
}

void Component::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  runtime().OnComponentEnabledChanged(this);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
  if (!gameObject_->activeInHierarchy() || destroyed_) {
    Log::Errorf("Coroutine couldn't be started because the game object '{}' is inactive!", name());
    return {};
  }
  return runtime().scheduler().Start(std::move(routine), this);
}

void Component::StopCoroutine(RoutineHandle& handle) {
  runtime().scheduler().Stop(handle);
  handle = {};
}

void Component::StopAllCoroutines() { runtime().scheduler().StopAllOf(this); }

void Component::RegisterInvokable(std::string name, std::function<void()> fn) {
  // A repeated name replaces its function, so names stay unique and the first match in
  // CallInvokable is the only one.
  for (auto& [n, f] : invokables_)
    if (n == name) {
      f = std::move(fn);
      return;
    }
  invokables_.emplace_back(std::move(name), std::move(fn));
}

bool Component::CallInvokable(const std::string& name) {
  for (auto& [n, f] : invokables_)
    if (n == name) {
      f();
      return true;
    }
  Log::Errorf("Trying to Invoke method: {}.{} couldn't be called.", gameObject_->name(), name);
  return false;
}

void Component::Invoke(const std::string& name, float delay) {
  runtime().scheduler().Invoke(this, name, delay);
}
void Component::InvokeRepeating(const std::string& name, float delay, float rate) {
  runtime().scheduler().Invoke(this, name, delay, rate);
}
void Component::CancelInvoke(const std::string& name) { runtime().scheduler().CancelInvoke(this, name); }
void Component::CancelInvoke() { runtime().scheduler().CancelAllInvokes(this); }
bool Component::IsInvoking(const std::string& name) const { return runtime().scheduler().IsInvoking(this, name); }

}  // namespace engine
