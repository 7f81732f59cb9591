/*
 * Calls the consent subscribers in order from a snapshot of their list.
 */
#include "services/GameEvents.h"

BaseArchitecture::Events::InvocationList<void()> GameEvents::UpdateGameConsent;

void GameEvents::OnUpdateGameConsent() {
  auto list = UpdateGameConsent.Snapshot();
  if (list->empty()) return;
  for (auto& h : *list) h();
}
