/*
 * Lets a tester step gameplay values in an ImGui window while the match runs, and stores the
 * results as preferences. On each draw the texts are refreshed from the scene, the rows are
 * rebuilt, and a pressed button calls its row's step with true for up or false for down. A typical
 * step takes the live value, or the saved one when the scene object is absent, adds a fixed
 * amount, clamps it, writes it to the object and saves it through the settings asset.
 * AddTuningPanel connects the panel to the scene, and a separate component turns typed bot counts
 * into preferences.
 */
#include "match/TuningPanel.h"

#include <fmt/format.h>

#include "bombs/CannonInterface.h"
#include "bots/BotHandler.h"
#include "bots/FieldOfView.h"
#include "bots/FieldView.h"
#include "camera/BaseCameraState.h"
#include "camera/SmoothCamera.h"
#include "combatants/PlayerController.h"
#include "combatants/ThirdPersonController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "match/CameraSettingsPanel.h"
#include "match/GameManager.h"
#include "preferences/PreferenceHandler.h"

using namespace engine;

namespace {
// Keeps the decimal even for whole numbers, so 60 shows as 60.0 where Num gives 60.
std::string F1(float v) { return fmt::format("{:.1f}", v); }
// Six significant digits: a step of 0.1 on a float shows as 5.1, not 5.1000004.
std::string Num(float v) { return fmt::format("{:g}", v); }
}  // namespace

// --- settings -------------------------------------------------------------------------------------

void GameSettingsSO::Load() {
  // Replaces the defaults from the header with the stored preferences. OnLoad calls this, so the
  // fields are filled as part of loading the asset.
  projectilePos = PreferenceHandler::ProjectilePos;
  projectileAngle = PreferenceHandler::ProjectileAngle;
  cameraFOV = PreferenceHandler::CameraFOV;
  scaryChildScale = PreferenceHandler::ScaryChildScale;
  enemySpeed = PreferenceHandler::EnemySpeed;
  playerSpeed = PreferenceHandler::PlayerSpeed;
  botSpeed = PreferenceHandler::BotSpeed;
  cameraAdjustmentY = PreferenceHandler::CameraAdjustmentY;
  cameraAdjustmentZ = PreferenceHandler::CameraAdjustmentZ;
  lineGuardToggle = PreferenceHandler::LineGuardToggle;
  playerArmedAfterHit = PreferenceHandler::PlayerArmedAfterHit;
  obstacles = PreferenceHandler::Obstacles;
}

// Each value is kept inside its preference's range, so what the panel shows is what is saved.
namespace {
template <typename T, typename V>
void Keep(const RangedPreference<T>& pref, T& field, V value) {
  // The value is converted to T before the clamp, and the one clamped result goes to the field and
  // then to the preference, so the two cannot differ.
  pref = field = pref.Clamp(T(value));
}
}  // namespace

void GameSettingsSO::SetProjectilePos(float v) { Keep(PreferenceHandler::ProjectilePos, projectilePos, v); }
void GameSettingsSO::SetProjectileAngle(float v) { Keep(PreferenceHandler::ProjectileAngle, projectileAngle, v); }
void GameSettingsSO::SetCameraFOV(float v) { Keep(PreferenceHandler::CameraFOV, cameraFOV, v); }
void GameSettingsSO::SetScaryChildScale(float v) { Keep(PreferenceHandler::ScaryChildScale, scaryChildScale, v); }
void GameSettingsSO::SetEnemySpeed(int v) { Keep(PreferenceHandler::EnemySpeed, enemySpeed, v); }
void GameSettingsSO::SetPlayerSpeed(float v) { Keep(PreferenceHandler::PlayerSpeed, playerSpeed, v); }
void GameSettingsSO::SetBotSpeed(float v) { Keep(PreferenceHandler::BotSpeed, botSpeed, v); }
void GameSettingsSO::SetCameraAdjustmentY(float v) {
  Keep(PreferenceHandler::CameraAdjustmentY, cameraAdjustmentY, v);
}
void GameSettingsSO::SetCameraAdjustmentZ(float v) {
  Keep(PreferenceHandler::CameraAdjustmentZ, cameraAdjustmentZ, v);
}
void GameSettingsSO::SetLineGuardToggle(bool v) { PreferenceHandler::LineGuardToggle = lineGuardToggle = v; }
void GameSettingsSO::SetPlayerArmedAfterHit(bool v) {
  PreferenceHandler::PlayerArmedAfterHit = playerArmedAfterHit = v;
}
void GameSettingsSO::SetObstacleToggle(bool v) { PreferenceHandler::Obstacles = obstacles = v; }

// --- the panel ------------------------------------------------------------------------------------

bool MechanicsAdjuster::openAtStart = false;

MechanicsAdjuster::MechanicsAdjuster() {
  RegisterInvokable("SetDefaultBotSpeed", [this] { SetDefaultBotSpeed(); });
}

void MechanicsAdjuster::OnEnable() {
  // The callback holds a Ref instead of a bare this, so each call can check that the panel still
  // exists before drawing. A hidden panel stays registered and is skipped by the visible test.
  Ref<MechanicsAdjuster> self(this);
  drawer_ = imgui::AddDrawer(200, [self] {
    if (auto* p = self.get(); p && p->visible) p->Draw();
  });
}

void MechanicsAdjuster::OnDisable() {
  // An id of -1 means no drawer is registered. Resetting it below makes a second disable do
  // nothing and lets the next enable register afresh.
  if (drawer_ >= 0) imgui::RemoveDrawer(drawer_);
  drawer_ = -1;
}

void MechanicsAdjuster::Update() {
  // An empty toggleKey turns the shortcut off.
  if (!toggleKey.empty() && Input::Get().GetKeyDown(toggleKey)) visible = !visible;
}

void MechanicsAdjuster::Start() {
  // The switch can only open the panel; a panel already set visible stays so when the switch is
  // off.
  if (openAtStart) visible = true;
  if (!gameSettingsSo) {
    Log::Error("[MechanicsAdjuster] no settings asset; the panel stays empty");
    return;
  }
  boosterTimer = PrefKeys::Booster;
  coolDownTimer = PrefKeys::CoolDown;
  // Nothing is applied here: the character's stats and the authored view rule until a tester
  // steps a row.
  ShowValues();
}

// Looked up again on each use instead of being stored, so a rig that changes its state is
// followed. The result is null without a rig or without a state, and callers test for that.
BaseCameraState* MechanicsAdjuster::CameraState() const {
  auto* rig = cameraRig.get();
  return rig ? rig->cameraState.get() : nullptr;
}

bool MechanicsAdjuster::HasLens() const {
  if (auto* state = CameraState()) return !dynamic_cast<OrthoZoom*>(state);  // an orthographic view has no field of view
  return virtualCamera != nullptr;
}

// Both functions are required because a step reads the offset, changes one axis and writes the
// whole vector back.
bool MechanicsAdjuster::HasShoulderOffset() const { return CameraState() || (getShoulderOffset && setShoulderOffset); }

// The rig's state comes first, then the bound functions, then the saved Y and Z with x at 0.
// SetShoulderOffset picks its target in the same order, so a step writes to the place it read
// from; keep the two in line.
Vec3 MechanicsAdjuster::ShoulderOffset() const {
  if (auto* state = CameraState()) return state->posOffset;
  if (getShoulderOffset) return getShoulderOffset();
  return gameSettingsSo ? Vec3(0, gameSettingsSo->cameraAdjustmentY, gameSettingsSo->cameraAdjustmentZ) : Vec3(0);
}

void MechanicsAdjuster::SetShoulderOffset(Vec3 o) {
  if (auto* state = CameraState()) state->posOffset = o;
  else if (setShoulderOffset) setShoulderOffset(o);
}

// changeFOV decides which of the state's two fields is in force, and AdjustFOV has to write the
// same one. An orthographic state is passed over, leaving the plain camera or the saved value.
float MechanicsAdjuster::FieldOfView() const {
  if (auto* state = CameraState(); state && HasLens()) return state->changeFOV ? state->targetFOV : state->deafultFOV;
  if (virtualCamera) return virtualCamera->fieldOfView;
  return gameSettingsSo ? gameSettingsSo->cameraFOV : 0.f;
}

// The texts follow the live values, so the panel never shows a number the game is not using.
void MechanicsAdjuster::ShowValues() {
  if (!gameSettingsSo) return;
  const GameSettingsSO& s = *gameSettingsSo;
  Vec3 o = ShoulderOffset();
  cameraAngleY = F1(o.y);
  cameraAngleZ = F1(o.z);
  fieldOfViewGUI = F1(FieldOfView());
  RangeProjectiletext = Num(cannonShooter ? cannonShooter->localPosition().z : s.projectilePos);
  auto* sc = scaryChild.get();
  scaryChildScaleText = Num(sc ? sc->transform().localScale().x : s.scaryChildScale);
  playerSpeedText = Num(thirdPersonController ? thirdPersonController->SprintSpeed : s.playerSpeed);
  int statueSpeed = s.enemySpeed;
  // The first statue that still exists speaks for the whole group; the saved speed shows only when
  // none is left.
  for (auto& e : EnemyHandler)
    if (auto* h = e.get()) {
      statueSpeed = h->enemySpeed;
      break;
    }
  enemySpeedText = std::to_string(statueSpeed);
  auto* bots = botHandler.get();
  // An empty roster counts as no bots, so the saved speed is shown. SetBotSpeed makes the same
  // test before it steps.
  botSpeedText = Num(bots && bots->BotCount() > 0 ? bots->GetBotSpeed() : s.botSpeed);
  boosterSpeedText = std::to_string(boosterTimer);
  coolDownTimerText = std::to_string(coolDownTimer);
}

// Hands the saved speed to the roster without saving anything, then reads it back so that the text
// shows what the roster reports.
void MechanicsAdjuster::SetDefaultBotSpeed() {
  if (!gameSettingsSo) return;
  auto* bots = botHandler.get();
  if (bots) bots->SetBotSpeed(gameSettingsSo->botSpeed);
  botSpeedText = Num(bots ? bots->GetBotSpeed() : gameSettingsSo->botSpeed);
}

void MechanicsAdjuster::AdjustCameraAngleY(bool status) {
  if (!gameSettingsSo) return;
  Vec3 o = ShoulderOffset();
  // Only y changes; x and z go back as they were read. From 1.4, true gives 1.5 and false gives
  // 1.3, as far as the preference's range allows. Clamping before the camera is written keeps the
  // view and the saved number equal.
  o.y = PreferenceHandler::CameraAdjustmentY.Clamp(o.y + (status ? 0.1f : -0.1f));
  SetShoulderOffset(o);
  gameSettingsSo->SetCameraAdjustmentY(o.y);
  cameraAngleY = F1(o.y);
}

void MechanicsAdjuster::AdjustCameraAngleZ(bool status) {
  if (!gameSettingsSo) return;
  Vec3 o = ShoulderOffset();
  // The step is added with its sign, so from -3.6 true gives -3.5, nearer to zero, and false gives
  // -3.7, within the range.
  o.z = PreferenceHandler::CameraAdjustmentZ.Clamp(o.z + (status ? 0.1f : -0.1f));
  SetShoulderOffset(o);
  gameSettingsSo->SetCameraAdjustmentZ(o.z);
  cameraAngleZ = F1(o.z);
}

void MechanicsAdjuster::AdjustFOV(bool status) {
  if (!gameSettingsSo) return;
  // Steps by one from the value in force, for example 60 to 61, and clamps before anything is
  // written, so the lens and the preference receive the same number.
  float fov = PreferenceHandler::CameraFOV.Clamp(FieldOfView() + (status ? 1.f : -1.f));
  if (auto* state = CameraState(); state && HasLens()) {
    // The rig blends the lens toward its state's field of view every tick.
    (state->changeFOV ? state->targetFOV : state->deafultFOV) = fov;
  } else if (virtualCamera) {
    // Reached without a camera state or with an orthographic one, the same cases in which
    // FieldOfView() reads this lens.
    virtualCamera->fieldOfView = fov;
  }
  gameSettingsSo->SetCameraFOV(fov);
  fieldOfViewGUI = F1(fov);
}

void MechanicsAdjuster::AdjustScaleOfScaryChild(bool status) {
  if (!gameSettingsSo) return;
  float d = status ? 1.f : -1.f;
  auto& range = PreferenceHandler::ScaryChildScale;
  // This result, stepped from the saved scale, stands only if the object is gone; otherwise the
  // live scale replaces it below.
  float x = range.Clamp(gameSettingsSo->scaryChildScale + d);
  if (auto* sc = scaryChild.get()) {
    Vec3 s = sc->transform().localScale() + Vec3(d);
    // Each axis is clamped by itself. A scale of (8, 8, 10) steps up to (9, 9, 11) while all stay
    // in range, but once one axis meets a limit the others go on and the proportions change.
    sc->transform().SetLocalScale({range.Clamp(s.x), range.Clamp(s.y), range.Clamp(s.z)});
    // The x axis alone stands for the scale in the text and the preference, as it does in
    // ShowValues().
    x = sc->transform().localScale().x;
  }
  gameSettingsSo->SetScaryChildScale(x);
  scaryChildScaleText = Num(x);
}

void MechanicsAdjuster::AdjustrangeAndAngleOfProjectile(bool status) {
  if (!gameSettingsSo) return;
  float d = status ? 1.f : -1.f;
  auto& range = PreferenceHandler::ProjectilePos;
  auto& angles = PreferenceHandler::ProjectileAngle;
  // Range and angle move together by one, so a saved pair of 14 and 14 becomes 15 and 15 if both
  // ranges allow. Each is clamped to its own range, so one can stop at its limit while the other
  // goes on. Live values, where present, replace these below.
  float z = range.Clamp(gameSettingsSo->projectilePos + d), angle = angles.Clamp(gameSettingsSo->projectileAngle + d);
  if (cannonShooter) {
    Vec3 p = cannonShooter->localPosition();
    z = range.Clamp(p.z + d);
    // Only z is the range; x and y are passed back so that the anchor keeps its sideways and
    // vertical place.
    cannonShooter->SetLocalPosition({p.x, p.y, z});
  }
  if (cannonInterface) {
    cannonInterface->initialFireAngle = angles.Clamp(cannonInterface->initialFireAngle + d);
    angle = cannonInterface->initialFireAngle;
  }
  gameSettingsSo->SetProjectilePos(z);
  gameSettingsSo->SetProjectileAngle(angle);
  RangeProjectiletext = Num(z);
}

void MechanicsAdjuster::SetEnemySpeed(bool status) {
  if (!gameSettingsSo) return;
  auto& range = PreferenceHandler::EnemySpeed;
  // Stepped from the saved speed, this is the result only when no statue exists.
  int v = range.Clamp(gameSettingsSo->enemySpeed + (status ? 1 : -1));
  for (auto& e : EnemyHandler)
    if (auto* h = e.get()) {
      // Every statue steps from its own speed, so statues at 10 and 14 go to 11 and 15 within the
      // range instead of being made equal.
      h->enemySpeed = range.Clamp(h->enemySpeed + (status ? 1 : -1));
      v = h->enemySpeed;
    }
  gameSettingsSo->SetEnemySpeed(v);
  enemySpeedText = std::to_string(v);
}

void MechanicsAdjuster::SetBotSpeed(bool status) {
  if (!gameSettingsSo) return;
  auto* bots = botHandler.get();
  // A roster without bots is treated like a missing one: the step then starts from the saved speed
  // and changes only the preference.
  const bool live = bots && bots->BotCount() > 0;
  float next = PreferenceHandler::BotSpeed.Clamp((live ? bots->GetBotSpeed() : gameSettingsSo->botSpeed) + (status ? 0.5f : -0.5f));
  if (live) {
    bots->SetBotSpeed(next);
    // The speed is read back so that what is saved and shown is what the roster reports after the
    // change, not what was asked for.
    next = bots->GetBotSpeed();
  }
  gameSettingsSo->SetBotSpeed(next);
  botSpeedText = Num(next);
}

void MechanicsAdjuster::PlayerSpeed(bool status) {
  if (!gameSettingsSo) return;
  float d = status ? 0.5f : -0.5f;
  auto& range = PreferenceHandler::PlayerSpeed;
  // Used when there is no controller: the saved speed steps by 0.5, for example 5 to 5.5.
  float sprint = range.Clamp(gameSettingsSo->playerSpeed + d);
  if (thirdPersonController) {
    // The move, sprint and default speeds take the same step but are clamped separately, so the
    // gap between them narrows once one reaches a limit. The sprint speed is the one saved and
    // shown.
    thirdPersonController->MoveSpeed = range.Clamp(thirdPersonController->MoveSpeed + d);
    thirdPersonController->SprintSpeed = range.Clamp(thirdPersonController->SprintSpeed + d);
    sprint = thirdPersonController->SprintSpeed;
  }
  // The walking speed moves with it, so the end of a sprint comes back to the tuned speed.
  if (auto* p = playerController.get()) p->defaultSpeed = range.Clamp(p->defaultSpeed + d);
  gameSettingsSo->SetPlayerSpeed(sprint);
  playerSpeedText = Num(sprint);
}

void MechanicsAdjuster::BoosterTimer(bool status) {
  // Saves straight to its own preference, so unlike the camera and speed steps it needs no
  // settings asset. From 3, true gives 4 and false gives 2, within the range.
  boosterTimer = PrefKeys::Booster.Clamp(boosterTimer + (status ? 1 : -1));
  PrefKeys::Booster = boosterTimer;
  boosterSpeedText = std::to_string(boosterTimer);
}

void MechanicsAdjuster::CoolDownTimer(bool status) {
  coolDownTimer = PrefKeys::CoolDown.Clamp(coolDownTimer + (status ? 1 : -1));
  PrefKeys::CoolDown = coolDownTimer;
  coolDownTimerText = std::to_string(coolDownTimer);
}

void MechanicsAdjuster::DisableEnableFire() {
  auto* gm = GameManager::Instance.get();
  if (gm) gm->fireDisableAfterHit = !playerArmed;
  if (gameSettingsSo) gameSettingsSo->SetPlayerArmedAfterHit(!playerArmed);
  PrefKeys::PlayerArmed = std::string(playerArmed ? "True" : "False");
}

void MechanicsAdjuster::SetObstacleToggle() {
  // Applies obstaclesToggle as it stands and does not flip it; the checkbox in Draw() has already
  // changed the flag by the time this is called.
  if (auto* o = obstacles.get()) o->SetActive(obstaclesToggle);
  if (gameSettingsSo) gameSettingsSo->SetObstacleToggle(obstaclesToggle);
}

void MechanicsAdjuster::ScaryChildToggle() {
  // The saved flag is the starting point only when the list is empty or its first statue is gone.
  bool shown = gameSettingsSo ? gameSettingsSo->lineGuardToggle : true;
  if (!lineGard.empty())
    if (auto* g = lineGard.front().get()) shown = g->activeSelf();
  // The first statue's state is flipped and given to all of them, so a mixed group ends up
  // uniform: with the first shown and the second hidden, both become hidden.
  shown = !shown;
  for (auto& g : lineGard)
    if (auto* go = g.get()) go->SetActive(shown);
  if (gameSettingsSo) gameSettingsSo->SetLineGuardToggle(shown);
}

void MechanicsAdjuster::EnableDisableTestMode() { testModeOn = !testModeOn; }

std::vector<MechanicsAdjuster::Row> MechanicsAdjuster::Rows() {
  bool statues = false;
  // One existing statue is enough to connect the row.
  for (auto& e : EnemyHandler) statues = statues || e.get();
  auto* bots = botHandler.get();
  // The rows point at this panel's own strings and their steps capture this, so they must not
  // outlive the panel. Draw() builds them anew each time, which also picks up objects that have
  // appeared or gone.
  return {
      {"Camera Y", &cameraAngleY, HasShoulderOffset(), [this](bool s) { AdjustCameraAngleY(s); }},
      {"Camera Z", &cameraAngleZ, HasShoulderOffset(), [this](bool s) { AdjustCameraAngleZ(s); }},
      {"Field of view", &fieldOfViewGUI, HasLens(), [this](bool s) { AdjustFOV(s); }},
      {"Throw range", &RangeProjectiletext, cannonShooter && cannonInterface,
       [this](bool s) { AdjustrangeAndAngleOfProjectile(s); }},
      {"Scary child", &scaryChildScaleText, bool(scaryChild.get()), [this](bool s) { AdjustScaleOfScaryChild(s); }},
      {"Statue speed", &enemySpeedText, statues, [this](bool s) { SetEnemySpeed(s); }},
      {"Bot speed", &botSpeedText, bots != nullptr, [this](bool s) { SetBotSpeed(s); }},
      {"Player speed", &playerSpeedText, thirdPersonController != nullptr, [this](bool s) { PlayerSpeed(s); }},
  };
}

void MechanicsAdjuster::Draw() {
  // The position applies only the first time the window is used, so a tester can move it and it
  // stays there.
  ImGui::SetNextWindowPos(ImVec2(12, 120), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.85f);
  // Passing visible gives the window a close button that clears the flag. Begin() returns false
  // when the window is collapsed, and ImGui still requires the matching End().
  if (!ImGui::Begin("Tuning (F2)", &visible, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::End();
    return;
  }
  auto row = [](const char* label, const std::string& value, auto&& step) {
    // All rows use the same button labels, "-" and "+". The pushed id keeps them apart; without it
    // ImGui would see the same widgets repeated.
    ImGui::PushID(label);
    // The buttons come before the text, so a step has already updated the string when it is
    // printed in the same frame.
    if (ImGui::SmallButton("-")) step(false);
    ImGui::SameLine();
    if (ImGui::SmallButton("+")) step(true);
    ImGui::SameLine();
    ImGui::Text("%s: %s", label, value.c_str());
    ImGui::PopID();
  };
  // Refreshed before the rows are drawn, so a value changed elsewhere in the game appears without
  // a button press.
  ShowValues();
  // Only rows that change something in this match; the booster and cool-down seconds, the
  // armed-after-hit switch and test mode are read by nothing here, so they are left out.
  for (const Row& r : Rows())
    if (r.connected) row(r.label, *r.value, r.step);
  if (auto* o = obstacles.get(); o) {
    if (ImGui::Checkbox("Obstacles", &obstaclesToggle)) SetObstacleToggle();
  }
  if (!lineGard.empty()) {
    bool guard = false;
    if (auto* g = lineGard.front().get()) guard = g->activeSelf();
    // The ticked value in guard is not passed on; ScaryChildToggle() reads the first statue again
    // and flips that.
    if (ImGui::Checkbox("Line guard", &guard)) ScaryChildToggle();
  }
  if (auto* c = cameraSettings.get())
    if (ImGui::Button(c->shown() ? "Hide camera panel (F4)" : "Camera panel (F4)")) c->SettingsClicked();
  ImGui::End();
}

// --- bot counts -----------------------------------------------------------------------------------

std::string InputManager::IntegerOnly(const std::string& text) {
  // A minus counts only while nothing has been kept yet, so "a-1-2" becomes "-12" and "3-4"
  // becomes "34". A lone "-" passes through, and GetInputFieldText() deals with it.
  std::string out;
  for (char c : text)
    if ((c >= '0' && c <= '9') || (c == '-' && out.empty())) out += c;
  return out;
}

void InputManager::GetInputFieldText() {
  // Filtering comes first so that a field holding only letters counts as empty in the test below.
  DumbAICountInput = IntegerOnly(DumbAICountInput);
  AvgAICountInput = IntegerOnly(AvgAICountInput);
  IntelliAICountInput = IntegerOnly(IntelliAICountInput);
  if (CheckInputIsEmpty(DumbAICountInput) && CheckInputIsEmpty(AvgAICountInput) && CheckInputIsEmpty(IntelliAICountInput)) {
    // With all three fields empty only the flag is written; the counts and their preferences keep
    // their earlier values.
    PrefKeys::IsUserEnter = std::string("False");
  } else {
    PrefKeys::IsUserEnter = std::string("True");
    // One filled field is enough to count as an entry, and the rest become "0": "5", "" and "-"
    // give 5, 0 and 0. The fields themselves are rewritten too.
    for (std::string* f : {&DumbAICountInput, &AvgAICountInput, &IntelliAICountInput})
      if (f->empty() || *f == "-") f->assign(1, '0');
    auto parse = [](const std::string& s) {
      auto v = PreferenceHandler::ParseDecimalInt(s);
      // Text the parser does not accept counts as 0, and the clamp that follows then brings it
      // into the preference's range.
      return v ? *v : 0;
    };
    dumbAiCount = PrefKeys::DumbAICount.Clamp(parse(DumbAICountInput));
    AvgAiCount = PrefKeys::AvgAICount.Clamp(parse(AvgAICountInput));
    IntelliAICount = PrefKeys::IntelliAICount.Clamp(parse(IntelliAICountInput));
    PrefKeys::DumbAICount = dumbAiCount;
    PrefKeys::AvgAICount = AvgAiCount;
    PrefKeys::IntelliAICount = IntelliAICount;
  }
  // Activated in both cases, and only after the flag and counts are stored, so code that runs on
  // activation finds the new values.
  if (auto* b = BotHandler.get()) b->SetActive(true);
}

// --- placing it in the match ----------------------------------------------------------------------

MechanicsAdjuster* AddTuningPanel(Runtime& rt, BotHandler* bots) {
  ConstructionScope scope(rt);
  GameObject* go = rt.CreateObject("TuningPanel");
  // Start() reads the settings and fills the texts from the references assigned below, so these
  // must be in place before it runs.
  auto* panel = go->AddComponent<MechanicsAdjuster>();
  try {
    // A failed lookup is logged and the panel is still built. gameSettingsSo then stays null, and
    // the steps that need it return at once.
    panel->gameSettingsSo = rt.assets().Get<GameSettingsSO>("GameSettings");
  } catch (const std::exception& e) {
    Log::Errorf("[TuningPanel] {}", e.what());
  }
  panel->botHandler = bots;
  for (auto* e : rt.FindObjectsOfType<::EnemyHandler>(true)) {
    // Each statue goes into both lists, so the speed row and the line guard checkbox act on the
    // same objects.
    panel->EnemyHandler.push_back(e);
    panel->lineGard.push_back(&e->gameObject());
  }
  // The follow rig, not whichever camera is live now: the arena overview hands over to it at the
  // start and is switched off.
  if (auto* rig = rt.FindObjectOfType<SmoothCamera>(true)) panel->cameraRig = rig;
  else if (GameObject* cam = rt.FindWithTag("MainCamera")) panel->virtualCamera = cam->GetComponent<Camera>();
  panel->thirdPersonController = rt.FindObjectOfType<ThirdPersonController>(true);
  panel->playerController = rt.FindObjectOfType<PlayerController>(true);
  if (auto* aim = rt.FindObjectOfType<CannonInterface>(true)) panel->cannonInterface = aim;
  if (auto* view = rt.FindObjectOfType<PlayerFieldOfView>(true)) panel->cannonShooter = view->defaultTargetAnchor;
  go->AddComponent<InputManager>();
  go->AddComponent<TestSettings>();
  panel->cameraSettings = AddCameraSettingsPanel(rt, bots);
  return panel;
}
