#pragma once
#include <memory>
#include <string>

#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class GameObject;
namespace ui {
class Canvas;
class Text;
}  // namespace ui
}  // namespace engine
class LevelData;
class BombsInfoGraphics;
class JoystickOutput;

// The match HUD: level and player counts, the in-match group that appears when play starts, the
// end-of-match fade, and the opening of either a new bomb kind's info graphic or the countdown.
class UiManager : public engine::Component {
 public:
  engine::Ref<engine::ui::Canvas> gamePlayCanvas;
  engine::Ref<engine::GameObject> gamePlay;
  engine::Ref<engine::GameObject> fadeOutPanel;
  engine::Ref<engine::ui::Text> showCurrentLevel;
  engine::Ref<engine::ui::Text> showTotalPlayers;
  engine::Ref<engine::ui::Text> showPlayerRank;
  std::shared_ptr<BaseArchitecture::Variables::DBInt> currentLevel;
  std::shared_ptr<LevelData> levelData;
  engine::Ref<engine::ui::Text> currentLevelText;
  engine::Ref<engine::ui::Text> alivePlayers;
  std::shared_ptr<BombsInfoGraphics> bombsInfoGraphics;
  std::shared_ptr<BaseArchitecture::Events::GameEvent> OnGameStart;
  engine::Ref<JoystickOutput> joystickOutput;

  void Start() override;
  void OnDisable() override;

  void AlivePlayerShow(int count, int total);
  void LevelShow(const std::string& level);
  void DisableHUD();
  void ShowPlayerRank(const std::string& rank);
  void MoveToMainMenu();
  void RestartCurrentScene();

  // The info graphic this match opened (until it is claimed), or null.
  engine::GameObject* infoGraphic() const { return infoGraphic_.get(); }

 private:
  void Gameplay();
  void ShowInfoGraphicsOrCountDown();
  engine::Ref<engine::GameObject> infoGraphic_;
  bool subscribed_ = false;
};
