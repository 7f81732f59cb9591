/*
 * Turns the first claim, by call or by button, into a countdown popup and destroys its own object,
 * even when there is no popup manager.
 */
#include "match/OnBombClaim.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "frontend/PopupsManager.h"

void OnBombClaim::OnCliam() {
  // A double tap must not start two countdowns.
  if (claimed_) return;
  claimed_ = true;
  if (auto* popups = PopupsManager::Instance) popups->ShowPopup(PopupName::CountDown);
  runtime().Destroy(&gameObject());
}

void OnBombClaim::Update() {
  const auto& in = engine::Input::Get();
  if (in.GetButtonDown("Submit") || in.GetButtonDown("Fire")) OnCliam();
}
