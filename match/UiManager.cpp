/*
 * Runs the match HUD: on start it requests the music, hands its canvas to the popups manager and
 * opens either an info graphic or the countdown. The in-match group is activated later, when the
 * game-start event calls Gameplay(). Scene references are tested at each use, so a HUD may leave
 * some texts unset.
 */
#include "match/UiManager.h"

#include "audio/SoundManager.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/Ui.h"
#include "frontend/PopupsManager.h"
#include "match/BombsInfoGraphics.h"
#include "match/LevelData.h"

using BaseArchitecture::Events::EventHandler;

void UiManager::Start() {
  if (auto* sound = SoundManager::Instance) sound->GamePlayMusic();
  if (auto* popups = PopupsManager::Ensure(runtime())) popups->SetCanvas(gamePlayCanvas.get());
  if (OnGameStart && !subscribed_) {
    OnGameStart->Handler.Subscribe(EventHandler<void()>::Bind(this, &UiManager::Gameplay));
    subscribed_ = true;
  }
  ShowInfoGraphicsOrCountDown();
  const int level = currentLevel ? currentLevel->GetValue() : 1;
  if (auto* t = showCurrentLevel.get()) t->text = "L : " + std::to_string(level);
  const LevelInformation* info = levelData ? levelData->GetLevel(level) : nullptr;
  // A level without data shows 0 players.
  if (auto* t = showTotalPlayers.get()) t->text = "P : " + std::to_string(info ? info->TypeOfAiToSpawn.size() : 0);
}

void UiManager::OnDisable() {
  // Builds the same object and method pair as Start() did, so that the handler can be matched and
  // removed.
  if (subscribed_ && OnGameStart) OnGameStart->Handler.Unsubscribe(EventHandler<void()>::Bind(this, &UiManager::Gameplay));
  subscribed_ = false;
}

void UiManager::ShowInfoGraphicsOrCountDown() {
  std::string graphic;
  // An empty name means there is nothing to introduce, and the countdown opens.
  if (bombsInfoGraphics && levelData)
    graphic = bombsInfoGraphics->CheckAndShowInfoGraphics(levelData->GetBombsCount(currentLevel ? currentLevel->GetValue() : 1));
  if (!graphic.empty()) {
    if (engine::Templates::Has(graphic)) {
      infoGraphic_ = engine::Templates::Instantiate(graphic, gamePlayCanvas ? &gamePlayCanvas->transform() : nullptr);
      // The countdown is not opened here while a graphic is up.
      return;
    }
    // Without its graphic the match must still start.
    engine::Log::Errorf("[UiManager] no info graphic template '{}'; going straight to the countdown", graphic);
  }
  if (auto* popups = PopupsManager::Instance) popups->ShowPopup(PopupName::CountDown);
}

void UiManager::Gameplay() {
  if (auto* g = gamePlay.get()) g->SetActive(true);
}

void UiManager::AlivePlayerShow(int count, int total) {
  if (auto* t = alivePlayers.get())
    t->text = "<color=white>Remaining Players:</color> <color=red>" + std::to_string(total - count) + "</color>";
}

void UiManager::LevelShow(const std::string& level) {
  if (auto* t = currentLevelText.get()) t->text = level;
}

void UiManager::DisableHUD() {
  if (auto* f = fadeOutPanel.get()) f->SetActive(true);
}

void UiManager::ShowPlayerRank(const std::string& rank) {
  if (auto* t = showPlayerRank.get()) t->text = rank;
}

void UiManager::MoveToMainMenu() { runtime().scenes().LoadSceneAsync("MainMenu"); }

void UiManager::RestartCurrentScene() {
  // The time scale is global, so a restart from the paused state would otherwise begin at 0.
  engine::Time::SetTimeScale(1.f);
  runtime().scenes().LoadSceneAsync(runtime().scenes().activeSceneName());
}
