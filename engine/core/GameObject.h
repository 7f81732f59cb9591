/*
 * Defines the scene object that owns its transform and components, and the templates that search
 * and extend it. AddComponent builds a component, works out at compile time which hooks its class
 * overrides, and passes both to the runtime through Attach. Searches go over the component list
 * and the transform's links, skipping components marked destroyed. Component's own search
 * templates are defined at the end because they need the complete GameObject type.
 */
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Runtime;

// A scene object: name, tag, layer (0-31), active flag, transform and components.
class GameObject {
 public:
  GameObject(Runtime& rt, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l);
  // Sets the layer of this object and all its descendants.
  void SetLayerRecursively(int l);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Runtime& runtime() const { return rt_; }
  int scene() const { return scene_; }
  bool destroyed() const { return destroyed_; }
  SlotId id() const { return id_; }

  template <class T, class... A>
  T* AddComponent(A&&... args);

  template <class T>
  T* GetComponent() const {
    // The dynamic cast lets T be a base class or interface as well as the exact type. With several
    // matches, the first in list order wins.
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    // An inactive object ends the search for its whole branch, not just for itself.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    // The object itself is tried before its children, and each child's branch is searched fully
    // before the next child.
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : transform_.children())
      if (auto* t = ch->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    // Starts at this object, so its own component wins over an ancestor's. Active state is not
    // considered.
    for (const Transform* t = &transform_; t; t = t->parent())
      if (auto* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }

  // May still contain components marked destroyed, which the Get functions filter out; callers
  // walking this list must test for that themselves.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Whether a live component here overrides OnTriggerStay and hears some layer.
  bool hasTriggerStayHandlers() const { return triggerStayLayers_ != 0; }
  // The layers whose colliders some live component's OnTriggerStay here hears.
  bool hearsTriggerStayFrom(int layer) const { return layer >= 0 && layer < 32 && (triggerStayLayers_ >> layer & 1u); }
  // Whether a live component here overrides any trigger call (physics tracks no pair nobody hears).
  bool hasTriggerHandlers() const { return triggerHandlers_ > 0; }

 private:
  friend class Runtime;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    // Same cut as in GetComponentInChildren; results are appended parent first, then branch by
    // branch.
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
    for (auto* ch : transform_.children()) ch->gameObject().CollectInChildren<T>(out, includeInactive);
  }
  Component* Attach(std::unique_ptr<Component> c, uint8_t hooks);
  friend class Component;
  void RefreshTriggerStayLayers();

  // Held by reference, so the runtime must outlive the object.
  Runtime& rt_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  // The object's own switch, and the one SetActive compares against; activeInHierarchy_ is the
  // state that the searches and StartCoroutine go by.
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool destroyQueued_ = false;
  int scene_ = 0;
  SlotId id_;
  uint32_t triggerStayLayers_ = 0;  // what the live stay handlers hear, together
  uint32_t triggerHandlers_ = 0;
  // Declared before the components, so it is destroyed after them and still exists while their
  // destructors run.
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

namespace detail {
template <class T>
constexpr uint8_t HooksOf() {
  // The address of a member function that T merely inherits has the type of the class declaring
  // it. If T and its bases leave Update alone, the type is a pointer to a Component member and no
  // bit is set; an override in T or in a class between changes the type. Each hook must therefore
  // be accessible and not overloaded in T, or taking its address fails to compile.
  uint8_t h = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) h |= Component::kUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) h |= Component::kFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) h |= Component::kLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), void (Component::*)(Collider&)>)
    h |= Component::kTriggerStay;
  // Overriding any one trigger call sets the general bit; a class with only OnTriggerStay gets 8 +
  // 16 = 24.
  if (h & Component::kTriggerStay ||
      !std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)> ||
      !std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>)
    h |= Component::kTriggerAny;
  return h;
}
}  // namespace detail

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  // During T's constructor the component has no object yet, so code there must not use
  // gameObject() or anything reached through it.
  auto c = std::make_unique<T>(std::forward<A>(args)...);
  // Taken before ownership moves into Attach, as the unique_ptr is empty afterwards.
  T* raw = c.get();
  Attach(std::move(c), detail::HooksOf<T>());
  return raw;
}

template <class T>
T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }

// Returns the object's component of type T, adding one when it has none.
template <class T>
T* GetOrAddComponent(GameObject& go) {
  // A component marked destroyed does not count, so a new one is added beside it. T must be
  // constructible without arguments.
  if (auto* t = go.GetComponent<T>()) return t;
  return go.AddComponent<T>();
}

}  // namespace engine
