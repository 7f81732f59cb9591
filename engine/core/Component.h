#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/Scheduler.h"

namespace engine {

class GameObject;
class Transform;
class Runtime;
class Collider;    // engine/physics
struct Collision;  // engine/physics

// A behaviour hanging on a scene object. Lifecycle, in the order the runtime calls it:
// Awake (once, when first active), OnEnable, Start (before the first Update), FixedUpdate per
// physics step, Update per frame, LateUpdate after the frame, OnDisable, OnDestroy.
class Component {
 public:
  virtual ~Component();
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  Runtime& runtime() const;
  const std::string& name() const;
  bool CompareTag(std::string_view tag) const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool destroyed() const { return destroyed_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Timed routines owned by this component: they stop when its object is deactivated or destroyed.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle& handle);
  void StopAllCoroutines();

  // Delayed calls by name. A method must be registered (usually in the constructor or Awake).
  void RegisterInvokable(std::string name, std::function<void()> fn);
  void Invoke(const std::string& name, float delay);
  void InvokeRepeating(const std::string& name, float delay, float repeatRate);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;
  // Runs a registered method now; false (and a log line) when the name is unknown.
  bool CallInvokable(const std::string& name);

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(const Collision& collision) {}

  // Which per-frame hooks a class overrides; computed by AddComponent so idle components cost
  // nothing per frame.
  enum Hook : uint8_t { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4, kTriggerStay = 8, kTriggerAny = 16 };
  // Whether the class overrides OnTriggerStay: physics sends the per-step call only to those.
  bool wantsTriggerStay() const { return hooks_ & kTriggerStay; }
  // The layers (a mask, all of them at first) whose colliders this OnTriggerStay hears: physics
  // sends the per-step call for no other, so a callback that only cares about a few layers says
  // so here instead of returning early for every pair it meets. The layer is the other
  // collider's own object's.
  void HearTriggerStayFrom(uint32_t layerMask);
  bool hearsTriggerStayFrom(int layer) const {
    return (hooks_ & kTriggerStay) && layer >= 0 && layer < 32 && (stayLayers_ >> layer & 1u);
  }
  // Whether it overrides any of the three trigger calls.
  bool wantsTriggers() const { return hooks_ & kTriggerAny; }

 private:
  friend class Runtime;
  friend class GameObject;
  friend class Scheduler;
  friend SlotId detail::IdOf(const Component*);
  friend void LogComponentFailure(const Component*, const char*, const char*);

  GameObject* gameObject_ = nullptr;
  SlotId id_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool deferred_ = false;       // created inside a construction scope not yet closed
  bool destroyed_ = false;
  uint8_t hooks_ = 0;
  uint32_t stayLayers_ = ~0u;
  int32_t listIndex_[3] = {-1, -1, -1};
  std::vector<Scheduler::Entry*> routines_;
  std::vector<std::pair<std::string, std::function<void()>>> invokables_;
};

}  // namespace engine
