#include "frontend/TournamentTutorial.h"

#include "architecture/events/GameEvent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
#include "preferences/PreferenceHandler.h"

using BaseArchitecture::Events::EventHandler;

void TournamentTutorial::Awake() {
  // Added once: they only hide a hand and switch buttons on, so they hold whichever hint runs.
  engine::Ref<TournamentTutorial> self(this);
  if (auto* b = heros.get())
    b->onClick.AddListener([self] {
      auto* t = self.get();
      if (!t || t->hint_ != Hint::Heroes) return;
      t->Show(t->powerupTutorialHand, false);
      t->AllButtons(true);
      t->hint_ = Hint::None;
    });
  if (auto* b = dailyGift.get())
    b->onClick.AddListener([self] {
      auto* t = self.get();
      if (!t || t->hint_ != Hint::DailyGift) return;
      t->Show(t->dailyGiftTutorialHand, false);
      t->AllButtons(true);
      t->hint_ = Hint::None;
    });
  if (auto* b = tournamentPlayButton.get())
    b->onClick.AddListener([self] {
      auto* t = self.get();
      if (!t || t->hint_ != Hint::Play) return;
      t->Show(t->tournamentPlayButtonTutorialHand, false);
      t->hint_ = Hint::None;
    });
}

void TournamentTutorial::OnEnable() {
  if (subscribed_ || !onMenuTutorial) return;
  onMenuTutorial->Handler.Subscribe(EventHandler<void()>::Bind(this, &TournamentTutorial::ActivateMenuTutorial));
  subscribed_ = true;
}

void TournamentTutorial::OnDisable() {
  if (!subscribed_) return;
  onMenuTutorial->Handler.Unsubscribe(EventHandler<void()>::Bind(this, &TournamentTutorial::ActivateMenuTutorial));
  subscribed_ = false;
}

void TournamentTutorial::Start() {
  ActivateMenuTutorial();
}

bool TournamentTutorial::Present(const engine::Ref<engine::ui::Button>& b) {
  auto* button = b.get();
  return button && button->gameObject().activeInHierarchy();
}

void TournamentTutorial::SwitchOn(const engine::Ref<engine::ui::Button>& b) {
  if (auto* button = b.get()) button->SetEnabled(true);
}

void TournamentTutorial::AllButtons(bool on) {
  for (auto& b : allButtons)
    if (auto* button = b.get()) button->SetEnabled(on);
}

void TournamentTutorial::Show(engine::Ref<engine::GameObject>& hand, bool shown) {
  if (auto* h = hand.get()) h->SetActive(shown);
}

void TournamentTutorial::HideHands() {
  Show(tournamentPlayButtonTutorialHand, false);
  Show(powerupTutorialHand, false);
  Show(dailyGiftTutorialHand, false);
}

void TournamentTutorial::Waits(const char* what) {
  engine::Log::Debugf("[Tutorial] the {} hint waits: its button is not on the menu", what);
}

void TournamentTutorial::ActivateMenuTutorial() {
  // Each run decides afresh from the stored progress: what an earlier run switched off or showed
  // is undone first.
  StopCoroutine(pending_);
  HideHands();
  AllButtons(true);
  hint_ = Hint::None;

  if (PreferenceHandler::MenuFirstTime.Get() != 0) {
    Tutorial();
    return;
  }
  if (PreferenceHandler::DailyGiftTutorial.Get() != 0) {
    AllButtons(false);
    hint_ = Hint::Play;
    pending_ = StartCoroutine(ShowPlayHint());
    return;
  }
  if (!Present(dailyGift)) return Waits("daily gift");
  AllButtons(false);
  Show(dailyGiftTutorialHand, true);
  SwitchOn(dailyGift);
  hint_ = Hint::DailyGift;
}

engine::Routine TournamentTutorial::ShowPlayHint() {
  co_await engine::NextFrame{};
  Show(tournamentPlayButtonTutorialHand, true);
  SwitchOn(tournamentPlayButton);
}

void TournamentTutorial::Tutorial() {
  if (PreferenceHandler::PowerupTutorial.Get() != 0) return;
  if (!Present(heros)) return Waits("heroes");
  AllButtons(false);
  Show(powerupTutorialHand, true);
  SwitchOn(heros);
  hint_ = Hint::Heroes;
}
