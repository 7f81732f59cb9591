/*
 * Places a prop for the shown character: while enabled, the component listens on the static
 * transformIndex list, and an index raised there picks the pose from allPropTransforms.
 */
#include "progression/SetPlayerProps.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

using BaseArchitecture::Events::EventHandler;

BaseArchitecture::Events::InvocationList<void(int)> SetPlayerProps::transformIndex;

void SetPlayerProps::OnEnable() { transformIndex.Subscribe(EventHandler<void(int)>::Bind(this, &SetPlayerProps::SetPropTransform)); }

void SetPlayerProps::OnDisable() {
  transformIndex.Unsubscribe(EventHandler<void(int)>::Bind(this, &SetPlayerProps::SetPropTransform));
}

void SetPlayerProps::SetPropTransform(int index) {
  engine::GameObject* prop = targetPropTransform.get();
  // Index 5 with five entries is out of range and leaves the prop as it was.
  if (!prop || index < 0 || size_t(index) >= allPropTransforms.size()) return;
  const PropTransform& p = allPropTransforms[size_t(index)];
  prop->transform().SetLocalPosition(p.position);
  prop->transform().SetLocalRotation(p.rotation);
  prop->transform().SetLocalScale(p.scale);
}
