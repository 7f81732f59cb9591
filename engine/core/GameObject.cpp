/*
 * Holds the object operations that need the full Runtime type or walk the hierarchy; activation
 * and attachment are handed on to the runtime.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Runtime.h"

namespace engine {

GameObject::GameObject(Runtime& rt, std::string name) : rt_(rt), name_(std::move(name)), transform_(*this) {}
GameObject::~GameObject() = default;

void GameObject::RefreshTriggerStayLayers() {
  // Rebuilt from zero so that destroyed handlers drop out; live masks 1 and 2 combine to 3.
  triggerStayLayers_ = 0;
  for (auto& c : components_)
    if (c->wantsTriggerStay() && !c->destroyed()) triggerStayLayers_ |= c->stayLayers_;
}

void GameObject::SetLayer(int l) { layer_ = (l < 0 || l > 31) ? 0 : l; }

void GameObject::SetLayerRecursively(int l) {
  SetLayer(l);
  for (auto* c : transform_.children()) c->gameObject().SetLayerRecursively(l);
}

void GameObject::SetActive(bool on) {
  if (on == activeSelf_) return;
  activeSelf_ = on;
  rt_.SetObjectActive(this, on);
}

Component* GameObject::Attach(std::unique_ptr<Component> c, uint8_t hooks) {
  return rt_.Attach(this, std::move(c), hooks);
}

}  // namespace engine
