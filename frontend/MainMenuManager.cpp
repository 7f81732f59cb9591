/*
 * Sets up the main menu: starts the music, makes sure there is a popup manager and shows the menu
 * popup on this object's canvas.
 */
#include "frontend/MainMenuManager.h"

#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "frontend/MainMenuHandler.h"
#include "frontend/PopupsManager.h"
#include "services/AnalyticsHandler.h"

void MainMenuManager::Start() {
  if (auto* sound = SoundManager::Instance) sound->PlayMusic();
  PopupsManager* popups = PopupsManager::Ensure(runtime());
  // The canvas is handed over before the first popup is shown.
  popups->SetCanvas(MainMenuCanvas.get());
  // Setting the delay after the popup is made is in time, because MainMenuHandler reads it afresh
  // in each Update.
  if (engine::GameObject* menu = popups->ShowPopup(PopupName::MainMenu))
    if (auto* handler = menu->GetComponent<MainMenuHandler>()) handler->autoPlayAfter = autoPlayAfter;
  AnalyticsHandler::LogDesignEvent("MainMenu:Show");
}
