#pragma once
// The static analytics facade every screen and gameplay system reports through. The component
// exists in the first scene: creating it starts the game-analytics service and hooks the remote
// configuration handler.
#include <string>

#include "architecture/events/EventHandler.h"
#include "engine/core/Component.h"
#include "services/AnalyticsTypes.h"

class AnalyticsHandler : public engine::Component {
 public:
  using OnRemoteConfigsLoaded = BaseArchitecture::Events::EventHandler<void()>;
  static BaseArchitecture::Events::InvocationList<void()> OnRemoteConfigsLoaded_Event;

  void Awake() override;

  static void LogDesignEvent(const std::string& eventName);
  static void LogProgressionEvent(ProgressionStatus status, int levelNumber);
  static void LogResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                               const std::string& itemType, const std::string& itemId);
  static void LogAdEvent(AdAction action, AdType type, const std::string& placement);
  static void LogAdEvent(AdAction action, AdType type, const std::string& placement, AdError noAdReady);
  static void Log(const std::string& log);

  // The handler run each time the service reports updated remote configuration.
  static void RemoteConfigsUpdated();
};
