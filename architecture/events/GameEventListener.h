#pragma once
#include <memory>

#include "architecture/events/GameEvent.h"
#include "architecture/events/ResponseList.h"
#include "engine/core/Component.h"

namespace BaseArchitecture::Events {

// Connects an event asset to a response list while its object is active.
class GameEventListener : public engine::Component {
 public:
  std::shared_ptr<BaseArchitecture::Events::GameEvent> GameEvent;
  ResponseList OnGameEventEvent;

  void OnEnable() override;
  void OnDisable() override;
  void OnEventRaised();
};

// Raises its event on request (bound to a button or an animation).
class GameEventRaiser : public engine::Component {
 public:
  std::shared_ptr<BaseArchitecture::Events::GameEvent> GameEvent;
  void InvokeEvent();
};

// Raises its event each time it becomes active.
class GameEventRaiserOnEnable : public engine::Component {
 public:
  std::shared_ptr<BaseArchitecture::Events::GameEvent> GameEvent;
  void OnEnable() override;
};

}  // namespace BaseArchitecture::Events

// Fires response lists when its object is activated (at once, and after a delay) and deactivated.
class EventOnEnableDisable : public engine::Component {
 public:
  BaseArchitecture::Events::ResponseList OnEnableOBJ, OnEnableNoDelayOBJ, OnDisableOBJ;
  float waitAfterEnable = 0;

  EventOnEnableDisable();
  void OnEnable() override;
  void OnDisable() override;
  void FireEvent();
};
