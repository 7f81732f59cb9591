/*
 * Runs the character screen's hints as a chain of coroutines and click listeners, with progress
 * kept in two preferences. Begin waits for the screen to settle, then shows at most one hint:
 * select while the gift preference is unset, otherwise upgrade while its own is unset. Showing a
 * hint switches the listed buttons off and only then enables the one to press. A click on select
 * leads through ShowBackHint to the back button, whose click gives the buttons back.
 */
#include "frontend/PowerupTutorial.h"

#include "architecture/events/GameEvent.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "preferences/PreferenceHandler.h"

namespace {
void Active(const engine::Ref<engine::GameObject>& g, bool on) {
  if (auto* x = g.get()) x->SetActive(on);
}
void Enable(const engine::Ref<engine::ui::Button>& b, bool on) {
  if (auto* x = b.get()) x->SetEnabled(on);
}
}  // namespace

void PowerupTutorial::SwitchButtons(bool on) {
  for (auto& b : characterCustomisationButtons) Enable(b, on);
}

void PowerupTutorial::Start() { StartCoroutine(Begin()); }

engine::Routine PowerupTutorial::Begin() {
  co_await engine::WaitForSecondsRealtime{settleSeconds};
  // The listeners capture this Ref instead of a bare pointer, because a button may still be
  // clicked after this component is gone; each checks it before use.
  engine::Ref<PowerupTutorial> self(this);
  auto shown = [](const engine::Ref<engine::ui::Button>& b) { return b.get() && b->gameObject().activeInHierarchy(); };
  // A hint whose button is not on the screen would leave every button off, the way back
  // included: then the screen stays as it is.
  if (!PreferenceHandler::DailyGiftTutorial.Get()) {
    if (!shown(selectButton)) co_return;
    SwitchButtons(false);
    Active(tutorialOverly, true);
    Active(dailyGiftHandTutorial, true);
    // This must come after SwitchButtons(false), which would turn the button off again if it is in
    // the list.
    Enable(selectButton, true);
    if (auto* b = selectButton.get(); b && !selectHooked_) {
      selectHooked_ = true;
      b->onClick.AddListener([self] {
        auto* t = self.get();
        // The listener stays on the button, so clicks after the hint has been followed must end
        // here.
        if (!t || PreferenceHandler::DailyGiftTutorial.Get()) return;
        Active(t->dailyGiftHandTutorial, false);
        if (t->characterCustomisationButtons.size() > 7)
          if (auto* seventh = t->characterCustomisationButtons[7].get()) seventh->gameObject().SetActive(false);
        // From here until ShowBackHint enables the back button a second later, the listed buttons
        // are all off.
        t->SwitchButtons(false);
        PreferenceHandler::DailyGiftTutorial = 1;
        PreferenceHandler::SavePrefs();
        t->StartCoroutine(t->ShowBackHint());
      });
    }
  } else if (!PreferenceHandler::PowerupTutorial.Get()) {
    if (!shown(upgrade)) co_return;
    SwitchButtons(false);
    Active(tutorialOverly, true);
    Active(powerupHandTutorial, true);
    Enable(upgrade, true);
    if (auto* b = upgrade.get(); b && !upgradeHooked_) {
      upgradeHooked_ = true;
      b->onClick.AddListener([self] {
        auto* t = self.get();
        if (!t) return;
        Active(t->tutorialOverly, false);
        Active(t->powerupHandTutorial, false);
        t->SwitchButtons(true);
        PreferenceHandler::PowerupTutorial = 1;
        PreferenceHandler::SavePrefs();
      });
    }
  }
}

engine::Routine PowerupTutorial::ShowBackHint() {
  co_await engine::WaitForSecondsRealtime{1.f};
  Active(goBackHandTutorial, true);
  Enable(backBtn, true);
  // Above the dimming, like the button the first hint pointed at.
  if (auto* b = backBtn.get()) b->transform().SetAsLastSibling();
  if (auto* b = backBtn.get(); b && !backHooked_) {
    backHooked_ = true;
    engine::Ref<PowerupTutorial> self(this);
    b->onClick.AddListener([self] {
      auto* t = self.get();
      if (!t) return;
      t->SwitchButtons(true);
      Active(t->tutorialOverly, false);
      Active(t->goBackHandTutorial, false);
      if (t->onMenuTutorial) t->onMenuTutorial->Invoke();
    });
  }
}
