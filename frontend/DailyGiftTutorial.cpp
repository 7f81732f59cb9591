/*
 * Start decides whether the daily gift screen is locked around its gift, and GiftTaken undoes that
 * lock. Both use the same helpers for the buttons and the hand, and locking_ records whether there
 * is a lock to undo. The preference is only read here.
 */
#include "frontend/DailyGiftTutorial.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "frontend/DailyGiftHandler.h"
#include "preferences/PreferenceHandler.h"

void DailyGiftTutorial::Start() {
  const bool pending = !bool(PreferenceHandler::DailyGiftTutorial.Get());
  DailyGiftHandler* g = gift.get();
  // With no gift handler wired, the gift counts as claimable and the hint still shows.
  if (pending && (!g || g->status().claimableToday)) {
    // A canvas that is already wired is used as it stands.
    if (!canvas)
      if (auto* h = heading.get()) {
        auto* c = h->AddComponent<engine::ui::Canvas>();
        c->overrideSorting = true;
        c->sortingOrder = 2;
        canvas = c;
      }
    SwitchButtons(false);
    if (auto* s = scrollRect.get()) s->SetEnabled(false);
    HandTutorialToggle(true);
    locking_ = true;
    return;
  }
  HandTutorialToggle(false);
  if (auto* c = canvas.get()) {
    runtime().Destroy(static_cast<engine::Component*>(c));
    canvas = {};
  }
}

void DailyGiftTutorial::HandTutorialToggle(bool status) {
  if (auto* h = tutorialHand.get()) h->SetActive(status);
}

void DailyGiftTutorial::GiftTaken() {
  // Without a lock, taking a gift must leave the buttons' own states alone.
  if (!locking_) return;
  locking_ = false;
  HandTutorialToggle(false);
  SwitchButtons(true);
  if (auto* s = scrollRect.get()) s->SetEnabled(true);
}

void DailyGiftTutorial::SwitchButtons(bool on) {
  for (auto& b : dailyGiftBtns)
    if (auto* button = b.get()) button->SetEnabled(on);
}
