/*
 * Connects scene components to events: a listener subscribes while enabled and passes each raise
 * on to its response list, and the raisers invoke the event they are wired to.
 * EventOnEnableDisable uses no event asset and fires its own lists.
 */
#include "architecture/events/GameEventListener.h"

#include <stdexcept>

namespace BaseArchitecture::Events {
namespace {
// An unwired event field is a scene-building mistake: fail this call with a clear line.
template <class E>
E& need(const std::shared_ptr<E>& e, const engine::Component* c) {
  if (!e) throw std::logic_error("no GameEvent wired on '" + c->name() + "'");
  return *e;
}
}  // namespace

void GameEventListener::OnEnable() {
  need(GameEvent, this).Handler += GameEventHandler::Bind(this, &GameEventListener::OnEventRaised);
}
void GameEventListener::OnDisable() {
  // This newly bound handler equals the one added in OnEnable, because target and method match, so
  // no copy has to be kept.
  need(GameEvent, this).Handler -= GameEventHandler::Bind(this, &GameEventListener::OnEventRaised);
}
void GameEventListener::OnEventRaised() { OnGameEventEvent.Invoke(); }

void GameEventRaiser::InvokeEvent() { need(GameEvent, this).Invoke(); }

void GameEventRaiserOnEnable::OnEnable() { need(GameEvent, this).Invoke(); }

}  // namespace BaseArchitecture::Events

EventOnEnableDisable::EventOnEnableDisable() {
  // OnEnable schedules the call by this name, so the two strings must stay the same.
  RegisterInvokable("FireEvent", [this] { FireEvent(); });
}
void EventOnEnableDisable::OnEnable() {
  OnEnableNoDelayOBJ.Invoke();
  Invoke("FireEvent", waitAfterEnable);
}
void EventOnEnableDisable::OnDisable() { OnDisableOBJ.Invoke(); }
void EventOnEnableDisable::FireEvent() { OnEnableOBJ.Invoke(); }
