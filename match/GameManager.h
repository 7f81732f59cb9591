#pragma once
#include <memory>
#include <vector>

#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "architecture/variables/Int.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "match/EliminationData.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class Controller;
class LevelData;
class EnvironmentHandler;
class BotHandler;
class UiManager;
class GameTimer;
class CharactersData;

// The controller of one match: who takes part, who finished where, and what happens when it ends.
// Combatants register themselves in `players`; their eliminations come in through SetPlayerRank.
class GameManager : public engine::Component {
 public:
  // The match's controller; a destroyed controller reads as empty, so the next match takes over.
  static engine::Ref<GameManager> Instance;

  std::shared_ptr<CharactersData> characterData;  // not read here
  std::vector<EliminationData> players;
  engine::Ref<engine::GameObject> CacheCamera;    // not read here
  std::shared_ptr<BaseArchitecture::Variables::DBInt> currentLevel;
  std::shared_ptr<LevelData> levelData;
  engine::Transform* playerTransform = nullptr;  // bots chase it
  engine::Ref<::UiManager> UiManager;             // the match HUD (may be absent)
  engine::Ref<BotHandler> botHandler;
  engine::Ref<EnvironmentHandler> environmentHandler;
  bool fireDisableAfterHit = false;  // written by the tuning panel only
  std::vector<engine::Ref<engine::GameObject>> healingKits;
  // The human combatant. Typed on the base so the match runs before the player controller exists;
  // OnPlayerFire reaches the player controller's PlayerFire when it is one.
  engine::Ref<Controller> mainPlayer;
  engine::Ref<engine::Component> joystickOutput;
  std::shared_ptr<BaseArchitecture::Variables::Int> cacheAbilityCurrency;
  std::shared_ptr<BaseArchitecture::Variables::Int> playerRank;
  engine::Ref<GameTimer> gameTimer;
  std::shared_ptr<BaseArchitecture::Events::GameEvent> OnGameStart;
  // Raised once when the match ends (the bots' stop is bound to it); optional.
  std::shared_ptr<BaseArchitecture::Events::GameEvent> onGameEnd;
  int availableRank = 0;
  engine::RoutineHandle actionsAfterGameEndCache;

  GameManager();

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Ranks an eliminated combatant; the human's rank always follows the number still standing.
  void SetPlayerRank(Controller* player);
  // Ends the match once: later calls in the same match do nothing.
  void OnGameEnd();
  void OnPlayerFire();
  void DisableJoystickOutput();
  bool IsGameplay() const { return true; }
  void RestartGame();
  void GoToMainMenu();

  // True once OnGameEnd has run in this match.
  bool HasGameEnded() const { return gameEnded_; }
  // The human's entry in `players`, or null when the human did not register.
  EliminationData* GetPlayer();

 private:
  void Gameplay();
  void SetLevel();
  engine::Routine ActionsAfterGameEnd();

  bool gameEnded_ = false;
  bool subscribed_ = false;
};
