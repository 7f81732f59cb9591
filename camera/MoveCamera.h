#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "input/Vector2Event.h"

// Forwards the two touch axes as one 2D event each frame.
class MoveCamera : public engine::Component {
 public:
  std::shared_ptr<GameEventWithVector2> touchZoneOutputEvent;
  void Update() override;
};
