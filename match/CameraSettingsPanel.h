#pragma once
// The testers' camera panel of the match: sliders that move and turn the match camera and change
// its lens and clamps, an orthographic switch, a switch that hides the bots and arrows that
// cycle the match music. Every change is saved and read back when the panel starts. Hidden until
// a tester opens it (F4, the tuning panel's "Camera" button or --tuning); a phone has neither.
#include <memory>
#include <string>
#include <vector>

#include "audio/SoundMetaData.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "preferences/Preference.h"

namespace engine {
class Camera;
class Runtime;
namespace ui {
class Slider;
}
}  // namespace engine
class BaseCameraState;
class BotHandler;
class SmoothCamera;

// Labels the slider on its own object with a heading and the slider's value.
class SliderBinder : public engine::Component {
 public:
  engine::Ref<engine::ui::Slider> slider;
  std::string sliderText;     // the value, as decimal text
  std::string sliderHeading;  // what the slider moves
  std::string Heading;

  void Awake() override;
  void Update() override;
  engine::ui::Slider* GetSlider() const;
  // The value as the panel shows it: the shortest decimal text that reads back as the value.
  static std::string ValueText(float v);
};

class Settings : public engine::Component {
 public:
  engine::Ref<SliderBinder> Xposition, Yposition, Zposition, Xrotation, Yrotation, ZRotation, Fov, OrthoHeight,
      xClampXAxisSlider, xClampYAxisSlider, zClampXAxisSlider, zClampYAxisSlider;
  engine::Ref<engine::GameObject> settingsPannel;
  bool EnemeisToggle = true, IsCameraOrtho = false;  // the two switches as shown
  std::shared_ptr<BaseCameraState> cameraState;
  // The rig whose active state the sliders edit, when cameraState was not given.
  engine::Ref<SmoothCamera> cameraRig;
  // Whose bots the enemies switch hides.
  engine::Ref<BotHandler> enemies;
  float xPosition = 0, yPosition = 2.5f, ZPosition = -9, DefaultXRotation = 90, DefaultYRotation = 90,
        defaultZoom = 60, defaultZClampX = -16, defaultZClampY = 0, defaultXClampX = -20, defaultXClampY = 0,
        defaultOrthoValue = 0;
  bool defaultEnemyState = false;
  engine::Ref<engine::Camera> cam;
  std::vector<BgSettingsMeta> bgClips;
  int defaultBgIndex = 0;
  int currentIndex = 0;
  std::string bgName;
  std::string currentBgName;
  std::string toggleKey = "F4";
  // Open when the match starts (a tester's command-line switch).
  static bool openAtStart;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

  void Reset();
  void SetCamera();
  void SetEnemiesStatus();
  void ApplySavedClampValues();
  void SetZClampXAxis();
  void SetZClampYAxis();
  void SetXClampXAxis();
  void SetXClampYAxis();
  void PlayNewBg(bool isNext);
  void ResetBg();
  void SettingsClicked();
  void DisableSettings();
  bool shown() const;
  // Builds the panel's window (inside an ImGui frame).
  void Draw();

  BaseCameraState* State();

 private:
  void SetData();
  void SetXPos();
  void SetYPos();
  void SetZPos();
  void SetXRot();
  void SetYRot();
  void SetZRot();
  void SetCamFov();
  void SetCameraMode(bool ortho);
  void SetOrthoSize();
  void GetOrthoSize();
  void ShowBg(const BgSettingsMeta& meta);
  void ApplyIfSaved(const FloatPreference& pref, void (Settings::*setter)());
  int drawer_ = -1;
};

// The panel in the match: its twelve sliders under a hidden panel object, the match camera's rig,
// the bot roster and the authored music choices. Reset values are the rig's authored view.
Settings* AddCameraSettingsPanel(engine::Runtime& rt, BotHandler* bots);
