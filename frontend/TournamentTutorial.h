#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine::ui {
class Button;
}
namespace BaseArchitecture::Events {
class GameEvent;
}

// The main menu's first-visit hints: a hand over one button while the others are switched off
// (their button components disabled, so they ignore taps). Before the first real match: the gift
// hint, then, once the gift has been followed, the play hint; after it the heroes hint until the
// upgrade hint has been followed. A hint whose button is not on the menu waits and switches
// nothing off.
class TournamentTutorial : public engine::Component {
 public:
  engine::Ref<engine::ui::Button> tournamentPlayButton, heros, dailyGift;
  std::vector<engine::Ref<engine::ui::Button>> allButtons;
  engine::Ref<engine::GameObject> tournamentPlayButtonTutorialHand, powerupTutorialHand, dailyGiftTutorialHand;
  std::shared_ptr<BaseArchitecture::Events::GameEvent> onMenuTutorial;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  void ActivateMenuTutorial();
  void Tutorial();

  // Which hint is up (None also while a hint waits for its button).
  enum class Hint { None, DailyGift, Play, Heroes };
  Hint shownHint() const { return hint_; }

 private:
  void AllButtons(bool on);
  static void SwitchOn(const engine::Ref<engine::ui::Button>& b);
  static bool Present(const engine::Ref<engine::ui::Button>& b);
  void Show(engine::Ref<engine::GameObject>& hand, bool shown);
  void HideHands();
  void Waits(const char* what);
  engine::Routine ShowPlayHint();
  engine::RoutineHandle pending_;
  bool subscribed_ = false;
  Hint hint_ = Hint::None;
};
