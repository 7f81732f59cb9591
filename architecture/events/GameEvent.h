#pragma once
#include "architecture/events/EventHandler.h"
#include "engine/core/Assets.h"

namespace BaseArchitecture::Events {

// An argument-less event asset: components subscribe handlers; raising calls them in order.
class GameEvent : public engine::DataAsset {
 public:
  InvocationList<void()> Handler;

  void Invoke() {
    auto list = Handler.Snapshot();
    for (auto& h : *list) h();
  }
  void OnLoad() override { Handler.Clear(); }
};

}  // namespace BaseArchitecture::Events
