/*
 * Static front to the analytics service. Each logging call looks the service up again and does
 * nothing if none is installed. Awake connects the remote configuration notification and starts
 * the service; when the notification arrives, RemoteConfigsUpdated tells its own listeners and
 * then stores the values as preferences.
 */
#include "services/AnalyticsHandler.h"

#include <charconv>

#include "engine/core/Log.h"
#include "services/AnalyticsService.h"
#include "preferences/PreferenceHandler.h"

using services::Analytics;

BaseArchitecture::Events::InvocationList<void()> AnalyticsHandler::OnRemoteConfigsLoaded_Event;

namespace {
// The handler lives in a static so that Awake unsubscribes the very one it subscribed before. A
// new handler per call would not be recognisable as the same subscription.
const BaseArchitecture::Events::EventHandler<void()>& RemoteHandler() {
  static const BaseArchitecture::Events::EventHandler<void()> h([] { AnalyticsHandler::RemoteConfigsUpdated(); });
  return h;
}
}  // namespace

void AnalyticsHandler::Awake() {
  if (auto* s = Analytics()) {
    // One subscription per service, however many handler components a run creates.
    s->OnRemoteConfigsUpdated.Unsubscribe(RemoteHandler());
    s->OnRemoteConfigsUpdated.Subscribe(RemoteHandler());
    // Comes after subscribing, so a notification raised during start-up is not missed.
    s->Initialize();
  }
  engine::Log::Debug("Analytics:Init called");
}

void AnalyticsHandler::LogDesignEvent(const std::string& eventName) {
  if (auto* s = Analytics()) s->AddDesignEvent(eventName);
}

void AnalyticsHandler::LogProgressionEvent(ProgressionStatus status, int levelNumber) {
  auto* s = Analytics();
  if (!s) return;
  // Level 3 gives the id "Level3", sent once as a design event with the status appended and once
  // as a progression event.
  std::string id = "Level" + std::to_string(levelNumber);
  s->AddDesignEvent(id + ":" + ToString(status));
  s->AddProgressionEvent(status, id);
}

void AnalyticsHandler::LogResourceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                                        const std::string& itemType, const std::string& itemId) {
  // Zero amounts are not reported; negative ones are passed on.
  if (amount == 0) return;
  if (auto* s = Analytics()) s->AddResourceEvent(flowType, currency, amount, itemType, itemId);
}

void AnalyticsHandler::LogAdEvent(AdAction action, AdType type, const std::string& placement) {
  if (auto* s = Analytics()) s->AddAdEvent(action, type, "AdNetwork", placement);
}

void AnalyticsHandler::LogAdEvent(AdAction action, AdType type, const std::string& placement, AdError noAdReady) {
  if (auto* s = Analytics()) s->AddAdEvent(action, type, "AdNetwork", placement, noAdReady);
}

void AnalyticsHandler::Log(const std::string& log) { engine::Log::Info(log); }

void AnalyticsHandler::RemoteConfigsUpdated() {
  // Listeners run before the preferences are stored below, so a listener that reads those still
  // sees the previous values.
  auto list = OnRemoteConfigsLoaded_Event.Snapshot();
  for (auto& h : *list) h();
  // Missing keys fall back to "20" and "0"; a value that is not a decimal integer leaves its
  // preference as it was (logged) and never stops the other from being stored.
  auto* s = Analytics();
  // Without a service each lookup returns nullopt, the same as a missing key.
  PreferenceHandler::ApplyRemoteConfig([s](const std::string& key) -> std::optional<std::string> {
    return s ? s->FindRemoteConfigsValue(key) : std::nullopt;
  });
  engine::Log::Debug("Analytics: remote configuration event handled");
}
