/*
 * Runs a match from its start to the result scene. OnGameStart triggers Gameplay, which sets
 * availableRank to the number of combatants; SetPlayerRank then hands out places from the last one
 * upward as combatants drop out. OnGameEnd fixes the result once, publishes the rank, advances the
 * level and starts the routine that loads the result scene. The players list, mainPlayer and
 * availableRank are shared by these steps, so players has to be filled before Gameplay runs.
 */
#include "match/GameManager.h"

#include "match/MatchStats.h"

#include <string>

#include "audio/SoundManager.h"
#include "combatants/Controller.h"
#include "combatants/PlayerController.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "match/GameTimer.h"
#include "match/LevelData.h"
#include "match/UiManager.h"
#include "preferences/PreferenceHandler.h"
#include "services/AnalyticsHandler.h"
#include "services/MediationHandler.h"

using BaseArchitecture::Events::EventHandler;

engine::Ref<GameManager> GameManager::Instance;

GameManager::GameManager() = default;

void GameManager::Awake() {
  if (!Instance) {
    Instance = this;
  } else {
    runtime().Destroy(&gameObject());
  }
  if (auto* ads = MediationHandler::Instance) {
    if (!ads->IsRewardedAdReady()) ads->LoadRewardedVideo();
    // Interstitials are requested only from level 2 on.
    if (currentLevel && currentLevel->GetValue() > 1 && !ads->IsInterstitialAdReady()) ads->LoadInterstitial();
  }
  if (OnGameStart) {
    OnGameStart->Handler.Subscribe(EventHandler<void()>::Bind(this, &GameManager::Gameplay));
    // Remembers that the subscription exists, so OnDisable removes it once and only if it was
    // made.
    subscribed_ = true;
  }
}

void GameManager::Start() {
  if (cacheAbilityCurrency) cacheAbilityCurrency->SetValue(0);
  PreferenceHandler::MenuFirstTime = 1;
  int level = currentLevel ? currentLevel->GetValue() : 1;
  if (auto* ui = UiManager.get()) ui->LevelShow(std::to_string(level));
  engine::Application::targetFrameRate = 60;
  AnalyticsHandler::LogProgressionEvent(ProgressionStatus::Start, level);
}

void GameManager::OnDisable() {
  // The routine dies with the object; the handle must not outlive it.
  actionsAfterGameEndCache = {};
  if (subscribed_ && OnGameStart) {
    // Bound to the same object and method as in Awake, so that it names the same subscription.
    OnGameStart->Handler.Unsubscribe(EventHandler<void()>::Bind(this, &GameManager::Gameplay));
    subscribed_ = false;
  }
}

// Only the registered manager clears Instance; a duplicate being destroyed leaves it alone.
void GameManager::OnDestroy() {
  // A destroyed controller reads as empty; forgetting it also keeps a handle from outliving its
  // runtime.
  if (Instance.get() == this) Instance.reset();
}

void GameManager::Gameplay() {
  availableRank = int(players.size());
  if (auto* ui = UiManager.get()) ui->AlivePlayerShow(0, int(players.size()));
}

EliminationData* GameManager::GetPlayer() {
  if (!mainPlayer) return nullptr;
  for (auto& e : players)
    if (e.player == mainPlayer) return &e;
  return nullptr;
}

// Records an elimination and gives a bot the worst place still open. With four combatants the
// first bot out gets 4 and the display shows 1 of 4; the next gets 3, which leaves availableRank
// at 2 and starts the music for the last two.
void GameManager::SetPlayerRank(Controller* player) {
  // The result is fixed once the match has ended; a late elimination must not restart the music.
  if (gameEnded_ || !player) return;
  [[maybe_unused]] const int count = int(players.size());
  const bool isHuman = mainPlayer.get() == player;
  bool recorded = false;
  for (auto& e : players) {
    // Has to run before the rank is assigned below, because a bot counts as newly eliminated only
    // while its rank is 0. The recorded flag limits this to one record per call.
    if (e.player == player && !recorded && (isHuman || e.playerRank == 0)) {
      MatchStats::RecordElimination(*player);
      recorded = true;
    }
    // A combatant reported twice keeps the rank it got the first time.
    if (e.player == player && !isHuman && e.playerRank == 0) {
      e.playerRank = availableRank;
      --availableRank;
      if (auto* ui = UiManager.get()) ui->AlivePlayerShow(count - availableRank, count);
      if (availableRank == 2 && SoundManager::Instance) SoundManager::Instance->PlayLastPlayerMusic(true);
    }
    // The human takes no place from the count but mirrors the best one still open: with five
    // combatants and two bots out, 3.
    if (auto* human = GetPlayer()) human->playerRank = availableRank;
  }
}

void GameManager::OnGameEnd() {
  // The end can be signalled more than once (the human's delayed defeat after the last bot, a
  // stray bullet); only the first counts.
  if (gameEnded_) return;
  gameEnded_ = true;

  auto* human = GetPlayer();
  // Read before SetLevel changes the variable, so the analytics event names the level just played.
  int level = currentLevel ? currentLevel->GetValue() : 1;
  if (human) {
    if (playerRank) playerRank->SetValue(human->playerRank);
    // Ranks 1 to 3 complete the level and 4 or worse fails it, the same limit SetLevel uses to
    // advance.
    AnalyticsHandler::LogProgressionEvent(human->playerRank > 3 ? ProgressionStatus::Fail : ProgressionStatus::Complete,
                                          level);
  } else {
    // Without the human's entry there is no result to report or to advance on.
    engine::Log::Error("[GameManager] the match ended without the human combatant in the players list");
    if (playerRank) playerRank->SetValue(0);
  }
  if (auto* timer = gameTimer.get()) timer->StopGameTimer();
  if (human) SetLevel();
  actionsAfterGameEndCache = StartCoroutine(ActionsAfterGameEnd());
  // Invoked last, so listeners find the rank and level already updated.
  if (onGameEnd) onGameEnd->Invoke();
}

void GameManager::SetLevel() {
  auto* human = GetPlayer();
  if (!human || human->playerRank >= 4) return;
  if (!currentLevel || !levelData) {
    engine::Log::Error("[GameManager] cannot advance the level: no level variable or level table");
    return;
  }
  // With ten levels, 9 advances to 10, and winning at 10 goes back to 8, so play goes on through
  // 8, 9 and 10.
  if (currentLevel->GetValue() < int(levelData->levelInfo.size())) {
    currentLevel->ApplyChange(1);
  } else {
    currentLevel->SetValue(8);
  }
}

engine::Routine GameManager::ActionsAfterGameEnd() {
  if (auto* sound = SoundManager::Instance) {
    sound->StopMusic();
    sound->PlayLastPlayerMusic(false);
  }
  if (auto* ui = UiManager.get()) ui->DisableHUD();
  // The result scene is requested 2.6 seconds after the music stops and the HUD goes away.
  co_await engine::WaitForSeconds{2.6f};
  engine::Runtime::Current().scenes().LoadSceneAsync("WinFailScene");
}

void GameManager::OnPlayerFire() {
  // The cast gives null for an empty mainPlayer or another kind of controller, and the call then
  // does nothing.
  if (auto* p = dynamic_cast<PlayerController*>(mainPlayer.get())) p->PlayerFire();
}

void GameManager::DisableJoystickOutput() {
  if (auto* j = joystickOutput.get()) j->SetEnabled(false);
}

void GameManager::RestartGame() { runtime().scenes().LoadScene(runtime().scenes().activeSceneName()); }

void GameManager::GoToMainMenu() { runtime().scenes().LoadScene("MainMenu"); }
