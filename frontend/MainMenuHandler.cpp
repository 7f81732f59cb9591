/*
 * Drives the main menu: OnEnable and OnDisable attach and detach the event handlers, Start fills
 * the texts, and the button methods lead to the other screens. Those methods first call
 * LockButtons, which makes the menu's buttons unresponsive for 0.2 seconds so that a double press
 * does not open two screens; IncLevel does without, so levels can be stepped quickly.
 * ScreenAvailable decides both which screen buttons show and whether Play opens ability selection
 * or loads the match.
 */
#include "frontend/MainMenuHandler.h"

#include <string>

#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventWithParam.h"
#include "architecture/variables/Int.h"
#include "audio/SoundManager.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/Ui.h"
#include "frontend/PopupsManager.h"
#include "match/LevelData.h"
#include "progression/PlayerInventoryManager.h"

using BaseArchitecture::Events::EventHandler;

namespace {
std::string PopupResource(PopupName p) {
  // The manager's own path is preferred, so the lookup follows its setting; the fixed prefix
  // serves while there is no manager.
  std::string path = PopupsManager::Instance ? PopupsManager::Instance->path : "Popups/";
  return path + std::string(PopupNameText(p));
}
void Open(PopupName p) {
  if (auto* popups = PopupsManager::Instance) popups->ShowPopup(p);
}
void Click() {
  if (auto* sound = SoundManager::Instance) sound->ButtonClickSound();
}
}  // namespace

void MainMenuHandler::Awake() {
  if (playerInventoryManager) playerInventoryManager->LockCharacterByRAD();
}

void MainMenuHandler::OnEnable() { Subscribe(true); }
void MainMenuHandler::OnDisable() { Subscribe(false); }

void MainMenuHandler::Subscribe(bool on) {
  // Stops a repeated enable or disable, so no handler is attached twice.
  if (on == subscribed_) return;
  subscribed_ = on;
  // The handlers are bound anew on each call, so unsubscribing depends on Bind giving an equal
  // handler for the same object and method.
  auto active = EventHandler<void(bool)>::Bind(this, &MainMenuHandler::OnMenuActive);
  auto name = EventHandler<void()>::Bind(this, &MainMenuHandler::ShowName);
  auto destroy = EventHandler<void()>::Bind(this, &MainMenuHandler::DestroyMenu);
  auto currency = EventHandler<void()>::Bind(this, &MainMenuHandler::UpdateCurrency);
  if (on) {
    if (onMenuActive) onMenuActive->Handler.Subscribe(active);
    if (onPlayerNameShow) onPlayerNameShow->Handler.Subscribe(name);
    if (menuPanelDestroy) menuPanelDestroy->Handler.Subscribe(destroy);
    if (updateCurrency) updateCurrency->Handler.Subscribe(currency);
  } else {
    if (onMenuActive) onMenuActive->Handler.Unsubscribe(active);
    if (onPlayerNameShow) onPlayerNameShow->Handler.Unsubscribe(name);
    if (menuPanelDestroy) menuPanelDestroy->Handler.Unsubscribe(destroy);
    if (updateCurrency) updateCurrency->Handler.Unsubscribe(currency);
  }
}

void MainMenuHandler::Start() {
  // Unscaled time, so the autoplay delay runs on even when game time is slowed or stopped.
  startedAt_ = engine::Time::unscaledTime();
  RefreshScreenButtons();
  ShowLevel();
  // The event comes back to this menu's ShowName through the subscription made in OnEnable, and
  // reaches other listeners too. Without an event the name is shown directly.
  if (onPlayerNameShow) onPlayerNameShow->Invoke();
  else ShowName();
  UpdateCurrency();
}

void MainMenuHandler::Update() {
  // autoPlayed_ limits this to one press for each menu, as the time condition stays true from then
  // on.
  if (autoPlayAfter > 0 && !autoPlayed_ && engine::Time::unscaledTime() - startedAt_ >= autoPlayAfter) {
    autoPlayed_ = true;
    engine::Log::Debugf("[MainMenu] autoplay presses Play");
    Play();
  }
}

bool MainMenuHandler::ScreenAvailable(PopupName popup) const {
  // The daily gift can be an object already wired to the menu, which needs no popup template.
  if (popup == PopupName::DailyReward && dailyGift.get()) return true;
  return engine::Templates::Has(PopupResource(popup));
}

void MainMenuHandler::RefreshScreenButtons() {
  for (auto& b : screenButtons)
    if (auto* go = b.button.get()) go->SetActive(ScreenAvailable(b.popup));
}

void MainMenuHandler::ShowLevel() {
  // Without a level variable the text keeps what it had.
  if (auto* t = showLevel.get(); t && currentLevel) t->text = std::to_string(currentLevel->GetValue());
}

void MainMenuHandler::UpdateCurrency() {
  if (!playerInventoryManager) return;
  if (auto* t = coins.get()) t->text = std::to_string(playerInventoryManager->GetCoins());
  if (auto* t = gems.get()) t->text = std::to_string(playerInventoryManager->GetGems());
}

void MainMenuHandler::ShowName() {
  if (auto* t = playerName.get(); t && playerInventoryManager) t->text = playerInventoryManager->GetName();
}

void MainMenuHandler::OnMenuActive(bool status) {
  if (auto* g = menuSpecificBtns.get()) g->SetActive(status);
}

// Removes the whole popup object, not just this component.
void MainMenuHandler::DestroyMenu() { runtime().Destroy(&gameObject()); }

void MainMenuHandler::LockButtons() {
  // locked_ only reports the state through buttonsLocked. What holds back a press is interactable,
  // so a direct call, such as autoplay's to Play, still goes through.
  locked_ = true;
  for (auto& b : menuButtons)
    if (auto* button = b.get()) button->interactable = false;
  StartCoroutine(UnlockButtons());
}

engine::Routine MainMenuHandler::UnlockButtons() {
  // Real time, so the buttons come back even while game time stands still.
  co_await engine::WaitForSecondsRealtime{0.2f};
  for (auto& b : menuButtons)
    if (auto* button = b.get()) button->interactable = true;
  locked_ = false;
}

void MainMenuHandler::Play() {
  LockButtons();
  Click();
  if (ScreenAvailable(PopupName::Abilities)) {
    Open(PopupName::Abilities);
    return;
  }
  // Until ability selection and the lobby exist, Play goes straight into the match.
  static bool told = false;
  // told is static, so the message appears once in a run, however many menus are made.
  if (!told) engine::Log::Infof("[MainMenu] no ability selection in this build: Play starts the match");
  told = true;
  runtime().scenes().LoadScene(std::string(LoadSceneText(LoadScene::Blastara)));
}

void MainMenuHandler::Settings() {
  LockButtons();
  Click();
  Open(PopupName::Settings);
}

void MainMenuHandler::Shop(CurrencyType currency) {
  LockButtons();
  Click();
  // Set before the popup opens, so the wanted currency is already in place when the shop appears.
  if (currencyToOpen) currencyToOpen->SetValue(int(currency));
  Open(PopupName::Shop);
}

void MainMenuHandler::DailyReward() {
  LockButtons();
  Click();
  // Follows the same order as ScreenAvailable: the wired object first, the popup otherwise.
  if (auto* g = dailyGift.get()) g->SetActive(true);
  else Open(PopupName::DailyReward);
}

void MainMenuHandler::Heros() {
  LockButtons();
  Click();
  // Hidden while the character screen is up; within this class only OnMenuActive(true) shows them
  // again.
  if (auto* g = menuSpecificBtns.get()) g->SetActive(false);
  Open(PopupName::CharacterCustomization);
}

void MainMenuHandler::EditName() {
  LockButtons();
  Click();
  Open(PopupName::EditName);
}

void MainMenuHandler::IncLevel(bool status) {
  Click();
  if (currentLevel) {
    int level = currentLevel->GetValue();
    // Levels run from 1 to count: with 5 levels, going up from 5 or down from 1 changes nothing.
    // Without level data count is 0, so the level can only go down.
    int count = levelData ? int(levelData->levelInfo.size()) : 0;
    if (status && level < count) currentLevel->SetValue(level + 1);
    if (!status && level > 1) currentLevel->SetValue(level - 1);
  }
  ShowLevel();
}
