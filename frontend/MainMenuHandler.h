#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "frontend/PopupName.h"
#include "progression/CurrencyType.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui
namespace BaseArchitecture {
namespace Events {
class GameEvent;
class GameEventWithBool;
}  // namespace Events
namespace Variables {
class DBInt;
class Int;
}  // namespace Variables
}  // namespace BaseArchitecture
class LevelData;
class PlayerInventoryManager;

// The main menu popup: the level, the balances and the player's name, and the buttons that lead
// to the other screens.
class MainMenuHandler : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> showLevel, coins, gems, playerName;
  std::vector<engine::Ref<engine::ui::Button>> menuButtons;
  engine::Ref<engine::GameObject> menuSpecificBtns;
  engine::Ref<engine::GameObject> dailyGift;
  std::shared_ptr<BaseArchitecture::Variables::DBInt> currentLevel;
  std::shared_ptr<BaseArchitecture::Variables::Int> currencyToOpen;
  std::shared_ptr<LevelData> levelData;
  std::shared_ptr<PlayerInventoryManager> playerInventoryManager;
  std::shared_ptr<BaseArchitecture::Events::GameEventWithBool> onMenuActive;
  std::shared_ptr<BaseArchitecture::Events::GameEvent> onPlayerNameShow, menuPanelDestroy, updateCurrency;

  // A button that leads to a screen: shown only while that screen exists in this build.
  struct ScreenButton {
    engine::Ref<engine::GameObject> button;
    PopupName popup;
  };
  std::vector<ScreenButton> screenButtons;
  // Seconds after which the menu presses Play by itself (a computer player at the controls); 0: never.
  float autoPlayAfter = 0;

  void Awake() override;
  void OnDisable() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;

  void Play();
  void Settings();
  void Shop(CurrencyType currency);
  void DailyReward();
  void Heros();
  void EditName();
  void IncLevel(bool status);

  void OnMenuActive(bool status);
  void ShowName();
  void DestroyMenu();
  void UpdateCurrency();

  // Whether the screen behind a button exists in this build.
  bool ScreenAvailable(PopupName popup) const;
  // Shows each screen button whose screen exists and hides the rest.
  void RefreshScreenButtons();
  bool buttonsLocked() const { return locked_; }

 private:
  void LockButtons();
  engine::Routine UnlockButtons();
  void Subscribe(bool on);
  void ShowLevel();
  bool subscribed_ = false;
  bool locked_ = false;
  bool autoPlayed_ = false;
  float startedAt_ = 0;
};
