/*
 * Lets a tester edit the match camera, hide the bots and change the music through a window drawn
 * with ImGui. AddCameraSettingsPanel builds the objects, notes the authored view as reset values
 * and links the rig, camera and bots. At Start, SetData fills the sliders from saved or live
 * values and applies the saved ones, then the setters are bound to the sliders. From there a drag
 * in Draw goes to the Slider, whose listener calls a setter, which re-reads the slider, changes
 * the shared camera state and stores the preference.
 */
#include "match/CameraSettingsPanel.h"

#include <fmt/format.h>

#include "audio/SoundManager.h"
#include "bots/BotHandler.h"
#include "camera/BaseCameraState.h"
#include "camera/SmoothCamera.h"
#include "combatants/Controller.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "preferences/PreferenceHandler.h"

using namespace engine;
using engine::ui::Slider;

// --- slider binder --------------------------------------------------------------------------------

void SliderBinder::Awake() {
  // The Slider has to be on the object already, and Heading already set: both are read just once,
  // here.
  slider = GetComponent<Slider>();
  sliderHeading = Heading;
}

void SliderBinder::Update() {
  if (auto* s = slider.get()) sliderText = ValueText(s->value());
}

Slider* SliderBinder::GetSlider() const { return slider.get(); }

std::string SliderBinder::ValueText(float v) { return fmt::format("{}", v); }

// --- the panel ------------------------------------------------------------------------------------

namespace {
Slider* SliderOf(const Ref<SliderBinder>& b) {
  auto* binder = b.get();
  return binder ? binder->GetSlider() : nullptr;
}
// A missing binder or slider reads as 0, the same as a slider standing at 0.
float ValueOf(const Ref<SliderBinder>& b) {
  auto* s = SliderOf(b);
  return s ? s->value() : 0.f;
}
// A saved value when a tester saved one, else what the game uses now.
float SavedOr(const FloatPreference& pref, float live) {
  // Asking for the key, not comparing the value, lets a saved 0 count as a choice.
  return PreferenceHandler::HasKey(pref.key) ? pref.Get() : live;
}
}  // namespace

bool Settings::openAtStart = false;

// A cameraState that was handed in wins over the rig's. Otherwise the rig is asked on each call
// until it has a state, which is then kept; callers still have to handle null.
BaseCameraState* Settings::State() {
  if (!cameraState)
    if (auto* rig = cameraRig.get()) cameraState = rig->cameraState;
  return cameraState.get();
}

void Settings::OnEnable() {
  Ref<Settings> self(this);
  // The drawer is registered while the component is enabled, even with the panel hidden, so
  // visibility is tested on each call. It captures a Ref, not this, so it can notice that the
  // panel is gone.
  drawer_ = imgui::AddDrawer(210, [self] {
    if (auto* p = self.get(); p && p->shown()) p->Draw();
  });
}

void Settings::OnDisable() {
  if (drawer_ >= 0) imgui::RemoveDrawer(drawer_);
  // -1 means no drawer is registered, so a second call removes nothing.
  drawer_ = -1;
}

void Settings::Update() {
  // An empty toggleKey turns the shortcut off.
  if (!toggleKey.empty() && Input::Get().GetKeyDown(toggleKey)) SettingsClicked();
}

void Settings::Start() {
  SetData();
  // Ties a slider to a setter. The float passed by the slider is ignored, because the setters read
  // the slider themselves, which also lets ApplyIfSaved call them without an event. A missing
  // slider is skipped.
  auto bind = [this](Ref<SliderBinder>& b, void (Settings::*setter)()) {
    if (auto* s = SliderOf(b)) {
      Ref<Settings> self(this);
      s->onValueChanged.AddListener([self, setter](float) {
        if (auto* p = self.get()) (p->*setter)();
      });
    }
  };
  bind(Xposition, &Settings::SetXPos);
  bind(Yposition, &Settings::SetYPos);
  bind(Zposition, &Settings::SetZPos);
  bind(Xrotation, &Settings::SetXRot);
  bind(Yrotation, &Settings::SetYRot);
  bind(Fov, &Settings::SetCamFov);
  bind(zClampXAxisSlider, &Settings::SetZClampXAxis);
  bind(zClampYAxisSlider, &Settings::SetZClampYAxis);
  bind(xClampXAxisSlider, &Settings::SetXClampXAxis);
  bind(xClampYAxisSlider, &Settings::SetXClampYAxis);
  bind(OrthoHeight, &Settings::SetOrthoSize);
  if (!openAtStart) DisableSettings();
}

// Saved values come back into the camera, so what a slider shows is what the camera uses; a
// value never saved shows the camera's own, and a fresh profile plays the authored view.
void Settings::SetData() {
  BaseCameraState* state = State();
  Camera* c = cam.get();
  // Sets the slider quietly. Once the setters are bound, a notifying set would run them, and they
  // would store the camera's own value as if a tester had chosen it.
  auto set = [](Ref<SliderBinder>& b, float v) {
    if (auto* s = SliderOf(b)) s->SetValueWithoutNotify(v);
  };
  const Vec3 pos = state ? state->posOffset : Vec3(0), look = state ? state->lookOffset : Vec3(0);
  set(Xposition, SavedOr(PreferenceHandler::CameraXPos, pos.x));
  set(Yposition, SavedOr(PreferenceHandler::CameraYPos, pos.y));
  set(Zposition, SavedOr(PreferenceHandler::CameraZPos, pos.z));
  set(Xrotation, SavedOr(PreferenceHandler::CameraXRot, look.x));
  set(Yrotation, SavedOr(PreferenceHandler::CameraYRot, look.y));
  set(ZRotation, look.z);
  set(Fov, SavedOr(PreferenceHandler::CameraFov, state ? state->targetFOV : 60.f));
  // The setters take their value from the sliders, so these calls must follow the fills above. Run
  // earlier, they would apply and save whatever the sliders held before.
  ApplyIfSaved(PreferenceHandler::CameraXPos, &Settings::SetXPos);
  ApplyIfSaved(PreferenceHandler::CameraYPos, &Settings::SetYPos);
  ApplyIfSaved(PreferenceHandler::CameraZPos, &Settings::SetZPos);
  ApplyIfSaved(PreferenceHandler::CameraXRot, &Settings::SetXRot);
  ApplyIfSaved(PreferenceHandler::CameraYRot, &Settings::SetYRot);
  ApplyIfSaved(PreferenceHandler::CameraFov, &Settings::SetCamFov);
  set(OrthoHeight, SavedOr(PreferenceHandler::CameraOrthoHeight, c ? c->orthographicSize : 7.f));
  SetCameraMode(PreferenceHandler::IsCameraOrtho);
  // Without a saved height the camera keeps the orthographic size it has.
  if (c && PreferenceHandler::HasKey(PreferenceHandler::CameraOrthoHeight.key)) c->orthographicSize = ValueOf(OrthoHeight);
  ApplySavedClampValues();
  // The music a tester chose; without one the match keeps its own.
  if (!bgClips.empty() && PreferenceHandler::HasKey(PreferenceHandler::CurrentSoundIndex.key)) {
    int i = PreferenceHandler::CurrentSoundIndex;
    // A saved index can lie outside the current list: 5 with three clips fails here, and only 0 to
    // 2 pass.
    if (i >= 0 && i < int(bgClips.size())) {
      if (auto* sm = SoundManager::Instance) sm->SetBgMusic(bgClips[size_t(i)]);
      ShowBg(bgClips[size_t(i)]);
    } else {
      Log::Warningf("[Settings] saved music choice {} is not one of the {} authored; the match keeps its own", i,
                    bgClips.size());
    }
  } else if (!bgClips.empty()) {
    // Only the displayed name is set here; the playing music is not touched. The clamp keeps the
    // index inside the list: with three clips, 7 becomes 2.
    ShowBg(bgClips[size_t(std::clamp(currentIndex, 0, int(bgClips.size()) - 1))]);
  }
}

// In these names the second axis is the component of the clamp, not a direction in the world:
// xClampXAxisSlider edits xClamp.x, the lower X limit, and xClampYAxisSlider edits xClamp.y, the
// upper one. The sliders are filled first, as in SetData, since the setters read them.
void Settings::ApplySavedClampValues() {
  BaseCameraState* state = State();
  auto set = [](Ref<SliderBinder>& b, float v) {
    if (auto* s = SliderOf(b)) s->SetValueWithoutNotify(v);
  };
  Vec2 x = state ? state->xClamp : Vec2(0), z = state ? state->zClamp : Vec2(0);
  set(xClampXAxisSlider, SavedOr(PreferenceHandler::XClampXAxis, x.x));
  set(xClampYAxisSlider, SavedOr(PreferenceHandler::XClampYAxis, x.y));
  set(zClampXAxisSlider, SavedOr(PreferenceHandler::ZClampXAxis, z.x));
  set(zClampYAxisSlider, SavedOr(PreferenceHandler::ZClampYAxis, z.y));
  ApplyIfSaved(PreferenceHandler::XClampXAxis, &Settings::SetXClampXAxis);
  ApplyIfSaved(PreferenceHandler::XClampYAxis, &Settings::SetXClampYAxis);
  ApplyIfSaved(PreferenceHandler::ZClampXAxis, &Settings::SetZClampXAxis);
  ApplyIfSaved(PreferenceHandler::ZClampYAxis, &Settings::SetZClampYAxis);
}

void Settings::ApplyIfSaved(const FloatPreference& pref, void (Settings::*setter)()) {
  // Calling a setter for a value never saved would create its key, and SavedOr would then stop
  // following the camera's own value.
  if (PreferenceHandler::HasKey(pref.key)) (this->*setter)();
}

// This and the setters below share one pattern: read the slider, change the camera state if there
// is one, store the preference. The value is stored even when no state is found.
void Settings::SetXPos() {
  float v = ValueOf(Xposition);
  if (auto* s = State()) s->SetXPosition(v);
  PreferenceHandler::CameraXPos = v;
  Log::Debug("Data set");
}
void Settings::SetYPos() {
  float v = ValueOf(Yposition);
  if (auto* s = State()) s->SetYPosition(v);
  PreferenceHandler::CameraYPos = v;
}
void Settings::SetZPos() {
  float v = ValueOf(Zposition);
  if (auto* s = State()) s->SetZPosition(v);
  PreferenceHandler::CameraZPos = v;
}
void Settings::SetXRot() {
  float v = ValueOf(Xrotation);
  if (auto* s = State()) s->SetXRotation(v);
  PreferenceHandler::CameraXRot = v;
}
void Settings::SetYRot() {
  float v = ValueOf(Yrotation);
  if (auto* s = State()) s->SetYRotation(v);
  PreferenceHandler::CameraYRot = v;
}
void Settings::SetZRot() {
  float v = ValueOf(ZRotation);
  if (auto* s = State()) s->SetZRotation(v);
  PreferenceHandler::CameraZRot = v;
}
void Settings::SetCamFov() {
  float v = ValueOf(Fov);
  if (auto* s = State()) s->ChangeFov(v);
  PreferenceHandler::CameraFov = v;
}
void Settings::SetXClampXAxis() {
  float v = ValueOf(xClampXAxisSlider);
  // Clamps are written straight into the state's fields, while position, rotation and field of
  // view go through its methods.
  if (auto* s = State()) s->xClamp.x = v;
  PreferenceHandler::XClampXAxis = v;
}
void Settings::SetXClampYAxis() {
  float v = ValueOf(xClampYAxisSlider);
  if (auto* s = State()) s->xClamp.y = v;
  PreferenceHandler::XClampYAxis = v;
}
void Settings::SetZClampXAxis() {
  float v = ValueOf(zClampXAxisSlider);
  if (auto* s = State()) s->zClamp.x = v;
  PreferenceHandler::ZClampXAxis = v;
}
void Settings::SetZClampYAxis() {
  float v = ValueOf(zClampYAxisSlider);
  if (auto* s = State()) s->zClamp.y = v;
  PreferenceHandler::ZClampYAxis = v;
}

void Settings::SetOrthoSize() {
  Slider* s = SliderOf(OrthoHeight);
  if (!s) return;
  // The slider's range starts at 0, but the size is held at 1 or more: 0.4 becomes 1. The quiet
  // set keeps this listener from being called again from inside itself.
  if (s->value() <= 1.f) s->SetValueWithoutNotify(1.f);
  if (auto* c = cam.get()) c->orthographicSize = s->value();
  PreferenceHandler::CameraOrthoHeight = s->value();
}

// Despite its name this returns nothing: it puts the default size into slider and camera. The
// slider is set quietly, so SetOrthoSize and its lower limit of 1 are not involved.
void Settings::GetOrthoSize() {
  if (auto* s = SliderOf(OrthoHeight)) s->SetValueWithoutNotify(defaultOrthoValue);
  if (auto* c = cam.get()) c->orthographicSize = defaultOrthoValue;
}

void Settings::SetCameraMode(bool ortho) {
  // Updates the flag that Draw shows together with the camera, so the checkbox and the view agree.
  IsCameraOrtho = ortho;
  if (auto* c = cam.get()) c->orthographic = ortho;
}

void Settings::SetCamera() {
  Camera* c = cam.get();
  // Flips what the camera really uses, and falls back to the remembered flag when there is no
  // camera. SetOrthoSize then gives the camera the slider's height.
  SetCameraMode(c ? !c->orthographic : !IsCameraOrtho);
  SetOrthoSize();
}

void Settings::Reset() {
  // Unlike the helpers in SetData this one notifies, so the bound setters carry the defaults to
  // the camera and into the preferences.
  auto set = [](Ref<SliderBinder>& b, float v) {
    if (auto* s = SliderOf(b)) s->SetValue(v);
  };
  set(Xposition, xPosition);
  set(Yposition, yPosition);
  set(Zposition, ZPosition);
  set(Xrotation, DefaultXRotation);
  set(Yrotation, DefaultYRotation);
  set(Fov, defaultZoom);
  set(zClampXAxisSlider, defaultZClampX);
  set(zClampYAxisSlider, defaultZClampY);
  set(xClampXAxisSlider, defaultXClampX);
  set(xClampYAxisSlider, defaultXClampY);
  SetCameraMode(PreferenceHandler::IsCameraOrtho);
  GetOrthoSize();
  ResetBg();
}

void Settings::ShowBg(const BgSettingsMeta& meta) {
  // The loaded clip's own name is preferred; the name in the metadata stands in when no clip is
  // loaded.
  bgName = meta.bgClip.audioClip ? meta.bgClip.audioClip->name() : meta.bgClip.name;
}

void Settings::ResetBg() {
  // This also covers an empty list, where index 0 is already past the end.
  if (defaultBgIndex < 0 || defaultBgIndex >= int(bgClips.size())) return;
  if (auto* sm = SoundManager::Instance) sm->SetBgMusic(bgClips[size_t(defaultBgIndex)]);
  ShowBg(bgClips[size_t(defaultBgIndex)]);
}

void Settings::PlayNewBg(bool isNext) {
  if (bgClips.empty()) {
    Log::Info("No background clips available.");
    return;
  }
  const int count = int(bgClips.size());
  // Wraps at both ends. With three clips, next from 2 gives 3 % 3 = 0 and previous from 0 gives 2
  // % 3 = 2. The outer step brings a negative index back into range: next from -5 gives -4 % 3 =
  // -1, then 2.
  currentIndex = ((isNext ? currentIndex + 1 : currentIndex + count - 1) % count + count) % count;
  const BgSettingsMeta& meta = bgClips[size_t(currentIndex)];
  if (auto* sm = SoundManager::Instance) sm->SetBgMusic(meta);
  PreferenceHandler::CurrentSoundIndex = currentIndex;
  ShowBg(meta);
  // Must come after ShowBg, which writes the bgName stored here.
  PreferenceHandler::CurrentSoundName = bgName;
}

// Reaches the bots listed at the moment of the switch; entries whose controller is gone are
// skipped.
void Settings::SetEnemiesStatus() {
  EnemeisToggle = !EnemeisToggle;
  if (auto* bots = enemies.get())
    for (auto& b : bots->spawnedBots)
      if (auto* c = b.get()) c->gameObject().SetActive(EnemeisToggle);
}

bool Settings::shown() const {
  auto* p = settingsPannel.get();
  return p && p->activeSelf();
}

void Settings::SettingsClicked() {
  if (auto* p = settingsPannel.get()) p->SetActive(!p->activeSelf());
}

void Settings::DisableSettings() {
  if (auto* p = settingsPannel.get()) p->SetActive(false);
}

void Settings::Draw() {
  ImGui::SetNextWindowPos(ImVec2(340, 120), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.85f);
  bool open = true;
  if (!ImGui::Begin("Camera (F4)", &open, ImGuiWindowFlags_AlwaysAutoResize)) {
    // ImGui needs End even when Begin returns false for a collapsed window. The close button is
    // checked here too, since this path returns early.
    ImGui::End();
    if (!open) DisableSettings();
    return;
  }
  for (Ref<SliderBinder>* b : {&Xposition, &Yposition, &Zposition, &Xrotation, &Yrotation, &Fov, &OrthoHeight,
                               &xClampXAxisSlider, &xClampYAxisSlider, &zClampXAxisSlider, &zClampYAxisSlider}) {
    SliderBinder* binder = b->get();
    Slider* s = binder ? binder->GetSlider() : nullptr;
    if (!s) continue;
    float v = s->value();
    // The binder's address serves as the ID, so two sliders with the same heading would still be
    // separate widgets.
    ImGui::PushID(binder);
    ImGui::SetNextItemWidth(220);
    // SetValue runs only on a frame where the tester moves the slider, and its notification leads
    // to the setter that applies and saves the value.
    if (ImGui::SliderFloat(binder->sliderHeading.c_str(), &v, s->minValue, s->maxValue, "%.2f")) s->SetValue(v);
    ImGui::PopID();
  }
  // The checkbox flips a local copy; SetCamera does the real switch. Passing the member itself
  // would change it before SetCamera runs.
  bool ortho = IsCameraOrtho;
  if (ImGui::Checkbox("Orthographic", &ortho)) SetCamera();
  bool shownEnemies = EnemeisToggle;
  if (ImGui::Checkbox("Enemies", &shownEnemies)) SetEnemiesStatus();
  if (ImGui::ArrowButton("prevBg", ImGuiDir_Left)) PlayNewBg(false);
  ImGui::SameLine();
  if (ImGui::ArrowButton("nextBg", ImGuiDir_Right)) PlayNewBg(true);
  ImGui::SameLine();
  ImGui::Text("Music: %s", bgName.empty() ? "-" : bgName.c_str());
  if (ImGui::Button("Reset")) Reset();
  ImGui::End();
  if (!open) DisableSettings();
}

// --- placing it in the match ----------------------------------------------------------------------

Settings* AddCameraSettingsPanel(Runtime& rt, BotHandler* bots) {
  ConstructionScope scope(rt);
  GameObject* go = rt.CreateObject("CameraSettings");
  auto* panel = go->AddComponent<Settings>();
  // The part that is shown and hidden is a child object. Settings sits on the parent, so it keeps
  // updating and can hear the toggle key while the panel is hidden.
  GameObject* pannel = rt.CreateObject("SettingsPannel");
  pannel->transform().SetParent(&go->transform(), false);
  panel->settingsPannel = pannel;
  // Each row points at the panel's own Ref, which the loop below fills with the binder it creates.
  struct SliderRow {
    Ref<SliderBinder>* binder;
    const char* heading;
    float min, max;
  } rows[] = {
      {&panel->Xposition, "X position", -20, 20},      {&panel->Yposition, "Y position", -20, 20},
      {&panel->Zposition, "Z position", -30, 30},      {&panel->Xrotation, "X rotation", -180, 180},
      {&panel->Yrotation, "Y rotation", -180, 180},    {&panel->ZRotation, "Z rotation", -180, 180},
      {&panel->Fov, "Field of view", 20, 120},         {&panel->OrthoHeight, "Ortho size", 0, 40},
      {&panel->xClampXAxisSlider, "X clamp min", -1000, 1000}, {&panel->xClampYAxisSlider, "X clamp max", -1000, 1000},
      {&panel->zClampXAxisSlider, "Z clamp min", -1000, 1000}, {&panel->zClampYAxisSlider, "Z clamp max", -1000, 1000},
  };
  for (auto& r : rows) {
    GameObject* s = rt.CreateObject(std::string("Slider ") + r.heading);
    s->transform().SetParent(&pannel->transform(), false);
    // Added before the binder, which looks for a Slider on its own object in Awake.
    auto* slider = s->AddComponent<Slider>();
    slider->minValue = r.min;
    slider->maxValue = r.max;
    auto* binder = s->AddComponent<SliderBinder>();
    binder->Heading = r.heading;
    *r.binder = binder;
  }
  panel->enemies = bots;
  if (auto* rig = rt.FindObjectOfType<SmoothCamera>(true)) {
    panel->cameraRig = rig;
    if (!rig->cameraStates.empty()) {
      // The rig picks its state when it starts; the one it will pick is edited from the start.
      size_t which = PreferenceHandler::IsCameraOrtho && rig->cameraStates.size() > 1 ? 1 : 0;
      panel->cameraState = rig->cameraStates[which].cameraState;
    }
    if (auto* c = rig->gameObject().GetComponentInChildren<Camera>(true)) panel->cam = c;
  }
  // Falls back to the tagged main camera when there is no rig or the rig has no camera below it.
  if (!panel->cam)
    if (GameObject* c = rt.FindWithTag("MainCamera")) panel->cam = c->GetComponent<Camera>();
  // A reset returns to the view as authored.
  if (BaseCameraState* s = panel->cameraState.get()) {
    // These have to be read before Start, because SetData writes saved values into this same state
    // and a later copy would hold the tester's view.
    panel->xPosition = s->posOffset.x;
    panel->yPosition = s->posOffset.y;
    panel->ZPosition = s->posOffset.z;
    panel->DefaultXRotation = s->lookOffset.x;
    panel->DefaultYRotation = s->lookOffset.y;
    panel->defaultZoom = s->targetFOV;
    panel->defaultXClampX = s->xClamp.x;
    panel->defaultXClampY = s->xClamp.y;
    panel->defaultZClampX = s->zClamp.x;
    panel->defaultZClampY = s->zClamp.y;
  }
  if (auto* c = panel->cam.get()) panel->defaultOrthoValue = c->orthographicSize;
  // Failing to load the music choices leaves bgClips empty, which the music methods handle, so the
  // panel is still built.
  try {
    panel->bgClips = BgSettingsMeta::Authored(rt.assets());
  } catch (const std::exception& e) {
    Log::Warningf("[Settings] music choices: {}", e.what());
  }
  return panel;
}
