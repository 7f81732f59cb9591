#include "match/GameplayHandler.h"

#include "combatants/Controller.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "frontend/PopupsManager.h"
#include "match/GameManager.h"
#include "onboarding/OnBoardingManager.h"

using BaseArchitecture::Events::EventHandler;

void GameplayHandler::OnEnable() {
  // The HUD comes up with whatever the hand holds by then (nothing, at the match start); from
  // here on the status event keeps it in step.
  auto* gm = GameManager::Instance.get();
  const Controller* player = gm ? gm->mainPlayer.get() : nullptr;
  EnablePlayerFireBtn(player && player->IsWeaponEquiped());
  if (subscribed_ || !onPlayerFireBtnStatus) return;
  onPlayerFireBtnStatus->Handler.Subscribe(EventHandler<void(bool)>::Bind(this, &GameplayHandler::EnablePlayerFireBtn));
  subscribed_ = true;
}

void GameplayHandler::OnDisable() {
  if (!subscribed_) return;
  onPlayerFireBtnStatus->Handler.Unsubscribe(EventHandler<void(bool)>::Bind(this, &GameplayHandler::EnablePlayerFireBtn));
  subscribed_ = false;
}

void GameplayHandler::Start() {
  // Decided once: the onboarding levels throw through their script, every later match through
  // the match controller.
  const int onboarding = onBoardingLevel ? onBoardingLevel->GetValue() : 3;
  firesOnboarding_ = onboarding <= 2;
  if (auto* b = fireButton.get()) {
    engine::Ref<GameplayHandler> self(this);
    b->onClick.AddListener([self] {
      if (auto* me = self.get()) me->Fire();
    });
  }
}

void GameplayHandler::Fire() {
  if (firesOnboarding_) {
    if (auto& m = OnBoardingManager::Instance) m->OnPlayerFire();
    return;
  }
  if (auto* gm = GameManager::Instance.get()) gm->OnPlayerFire();
}

void GameplayHandler::Update() {
  const auto& in = engine::Input::Get();
  if (in.GetButtonDown("Pause") && !pausePopup_) Pause();
  auto* b = fireButton.get();
  // The key fires only when the button would: shown (a bomb in hand) and not paused.
  if (in.GetButtonDown("Fire") && b && b->gameObject().activeInHierarchy() && b->IsInteractable() && !pausePopup_)
    b->onClick.Invoke();
}

void GameplayHandler::Pause() {
  // A second tap while the popup is open would stack another one on top.
  if (pausePopup_) return;
  if (auto* popups = PopupsManager::Instance) pausePopup_ = popups->ShowPopup(PopupName::Pause);
}

void GameplayHandler::EnablePlayerFireBtn(bool status) {
  if (auto* b = fireButton.get()) b->gameObject().SetActive(status);
}
