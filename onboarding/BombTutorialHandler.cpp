/*
 * Brings a bomb pickup's mesh back whenever the manager raises onSecondBombTutorial, which its
 * OnPlayerFire does.
 */
#include "onboarding/BombTutorialHandler.h"

#include "architecture/events/GameEvent.h"
#include "bombs/BombCollection.h"
#include "onboarding/OnBoardingManager.h"

using BaseArchitecture::Events::EventHandler;

void BombTutorialHandler::OnEnable() {
  auto* m = OnBoardingManager::Instance.get();
  // The flag keeps a handler to one subscription. Without a manager or its event nothing is
  // subscribed, so both must exist before the handler is enabled.
  if (subscribed_ || !m || !m->onSecondBombTutorial) return;
  m->onSecondBombTutorial->Handler.Subscribe(EventHandler<void()>::Bind(this, &BombTutorialHandler::Reshow));
  subscribed_ = true;
}

void BombTutorialHandler::OnDisable() {
  if (!subscribed_) return;
  subscribed_ = false;
  // The manager may be gone first when the scene closes; its event asset holds the list.
  if (auto* m = OnBoardingManager::Instance.get(); m && m->onSecondBombTutorial)
    m->onSecondBombTutorial->Handler.Unsubscribe(EventHandler<void()>::Bind(this, &BombTutorialHandler::Reshow));
}

void BombTutorialHandler::Reshow() {
  if (auto* pickup = GetComponent<BombCollection>()) pickup->ToggleBombMesh(true);
}
