#pragma once
// A prop that follows the shown character: each character holds it in its own place.
#include <vector>

#include "architecture/events/EventHandler.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

struct PropTransform {
  engine::Vec3 position{0, 0, 0};
  engine::Quat rotation{1, 0, 0, 0};  // w, x, y, z
  engine::Vec3 scale{1, 1, 1};
};

class SetPlayerProps : public engine::Component {
 public:
  // Raised by the previews with the character they show.
  static BaseArchitecture::Events::InvocationList<void(int)> transformIndex;

  std::vector<PropTransform> allPropTransforms;  // one per catalogue character
  engine::Ref<engine::GameObject> targetPropTransform;

  void OnEnable() override;
  void OnDisable() override;
  void SetPropTransform(int index);
};
