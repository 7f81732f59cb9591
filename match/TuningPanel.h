#pragma once
// The testers' tuning panel of the match: values for the game's feel stored in the preference
// store, plus buttons to step them. Shown with F2 (or from the start with `visible`), drawn over
// the game and never in a player's way otherwise.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "architecture/db/DBInt.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
}
class BaseCameraState;
class BotHandler;
class EnemyHandler;
class CannonInterfaceBase;
class PlayerController;
class Settings;
class SmoothCamera;
class ThirdPersonController;

// The tuned values, each loaded from and saved to its preference.
class GameSettingsSO : public engine::DataAsset {
 public:
  float projectilePos = 14, projectileAngle = 14, cameraFOV = 60, scaryChildScale = 8;
  int enemySpeed = 14;
  float playerSpeed = 5, botSpeed = 4, cameraAdjustmentY = 1.4f, cameraAdjustmentZ = -3.6f;
  bool lineGuardToggle = true, playerArmedAfterHit = true, obstacles = false;

  void OnLoad() override { Load(); }
  void Load();

  float GetProjectilePos() const { return projectilePos; }
  void SetProjectilePos(float v);
  float GetProjectileAngle() const { return projectileAngle; }
  void SetProjectileAngle(float v);
  float GetCameraFOV() const { return cameraFOV; }
  void SetCameraFOV(float v);
  float GetScaryChildScale() const { return scaryChildScale; }
  void SetScaryChildScale(float v);
  int GetEnemySpeed() const { return enemySpeed; }
  void SetEnemySpeed(int v);
  float GetPlayerSpeed() const { return playerSpeed; }
  void SetPlayerSpeed(float v);
  float GetBotSpeed() const { return botSpeed; }
  void SetBotSpeed(float v);
  float GetCameraAdjustmentY() const { return cameraAdjustmentY; }
  void SetCameraAdjustmentY(float v);
  float GetCameraAdjustmentZ() const { return cameraAdjustmentZ; }
  void SetCameraAdjustmentZ(float v);
  bool GetLineGuardToggle() const { return lineGuardToggle; }
  void SetLineGuardToggle(bool v);
  bool GetPlayerArmedAfterHit() const { return playerArmedAfterHit; }
  void SetPlayerArmedAfterHit(bool v);
  bool GetObstacleToggle() const { return obstacles; }
  void SetObstacleToggle(bool v);
};

// The panel. A row changes what it names, live, only when a tester steps it; until then the
// scene keeps its own values (the character's stats, the camera's authored view) and the panel
// shows them. Each step is saved. A row whose scene object is missing is not shown.
class MechanicsAdjuster : public engine::Component {
 public:
  std::shared_ptr<GameSettingsSO> gameSettingsSo;
  engine::Transform* cannonShooter = nullptr;  // its local z is where a throw goes with nobody in range
  CannonInterfaceBase* cannonInterface = nullptr;
  // The match camera: its rig's active state holds the view's offsets and field of view. Without
  // a rig, virtualCamera's lens is tuned directly.
  engine::Ref<SmoothCamera> cameraRig;
  engine::Camera* virtualCamera = nullptr;
  // The follow camera's shoulder offset (the camera rig binds these).
  std::function<engine::Vec3()> getShoulderOffset;
  std::function<void(engine::Vec3)> setShoulderOffset;
  std::vector<engine::Ref<::EnemyHandler>> EnemyHandler;
  engine::Ref<::BotHandler> botHandler;
  engine::Ref<engine::GameObject> scaryChild;
  ThirdPersonController* thirdPersonController = nullptr;
  // The player whose walking speed a sprint returns to.
  engine::Ref<PlayerController> playerController;
  std::vector<engine::Ref<engine::GameObject>> lineGard;  // the statues
  engine::Ref<engine::GameObject> obstacles;
  bool playerArmed = false;      // the "player armed" switch
  bool obstaclesToggle = false;  // the obstacles switch
  bool testModeOn = false;       // which of the two test-mode images shows
  int boosterTimer = 3, coolDownTimer = 5;
  // The texts the panel shows.
  std::string cameraAngleY, cameraAngleZ, fieldOfViewGUI, scaryChildScaleText, RangeProjectiletext, enemySpeedText,
      playerSpeedText, botSpeedText, boosterSpeedText, coolDownTimerText;
  bool visible = false;
  std::string toggleKey = "F2";
  // The camera panel, opened from this one's "Camera" button.
  engine::Ref<Settings> cameraSettings;
  // Open when the match starts (a tester's command-line switch).
  static bool openAtStart;

  MechanicsAdjuster();
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

  void AdjustCameraAngleY(bool status);
  void AdjustCameraAngleZ(bool status);
  void AdjustFOV(bool status);
  void AdjustScaleOfScaryChild(bool status);
  void AdjustrangeAndAngleOfProjectile(bool status);
  void SetEnemySpeed(bool status);
  void SetBotSpeed(bool status);
  void PlayerSpeed(bool status);
  void BoosterTimer(bool status);
  void CoolDownTimer(bool status);
  void DisableEnableFire();
  void SetObstacleToggle();
  void ScaryChildToggle();
  void EnableDisableTestMode();
  void SetDefaultBotSpeed();
  // Builds the panel's window (inside an ImGui frame).
  void Draw();

  // The stepped rows as the panel lists them; a row that is not connected to anything in this
  // match is not shown.
  struct Row {
    const char* label;
    const std::string* value;
    bool connected;
    std::function<void(bool)> step;
  };
  std::vector<Row> Rows();

 private:
  BaseCameraState* CameraState() const;
  bool HasLens() const;
  bool HasShoulderOffset() const;
  engine::Vec3 ShoulderOffset() const;
  void SetShoulderOffset(engine::Vec3 o);
  float FieldOfView() const;
  void ShowValues();
  int drawer_ = -1;
};

// Three bot counts typed by a tester.
class InputManager : public engine::Component {
 public:
  std::string DumbAICountInput, AvgAICountInput, IntelliAICountInput;
  int dumbAiCount = 0, AvgAiCount = 0, IntelliAICount = 0;
  engine::Ref<engine::GameObject> BotHandler;

  void GetInputFieldText();
  static bool CheckInputIsEmpty(const std::string& input) { return input.empty(); }
  // Keeps only what an integer field accepts (an optional leading minus, then digits).
  static std::string IntegerOnly(const std::string& text);
};

// A marker of test runs; no behaviour.
class TestSettings : public engine::Component {
 public:
  bool istestMode = false;
  std::shared_ptr<BaseArchitecture::Variables::DBInt> currentLevel;
};

namespace engine {
class Runtime;
}
// Adds the panel, and the camera panel beside it, to the match: bot roster, statues and whatever
// of the player's rig exists.
MechanicsAdjuster* AddTuningPanel(engine::Runtime& rt, BotHandler* bots);
