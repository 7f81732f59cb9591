/*
 * Builds the tutorial scene by hand: camera and sun, arena, the match HUD with its match-only
 * parts hidden, the player, the pickups, then the manager that runs the lessons. The persisted
 * onboarding level picks the start point and how the stick behaves, and is passed on to the
 * objects that need it. OnBoardingUiManager is created early and filled step by step, because the
 * player's callbacks, the hints and OnBoardingManager all refer to it. OnBoardingManager comes
 * last, since its fields point at nearly everything made before it.
 */
#include "scenes/OnBoardingScene.h"

#include "architecture/db/DBInt.h"
#include "audio/SoundManager.h"
#include "bombs/BombCollection.h"
#include "bots/FieldView.h"
#include "combatants/HealthManager.h"
#include "combatants/PlayerController.h"
#include "combatants/SprintBooster.h"
#include "combatants/ThirdPersonController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/ui/Ui.h"
#include "frontend/PopupsManager.h"
#include "input/CustomTouchPad.h"
#include "input/DeviceLocomotionInput.h"
#include "input/FixedJoystick.h"
#include "input/JoystickOutput.h"
#include "input/SprintButton.h"
#include "input/TouchControls.h"
#include "match/GameplayHandler.h"
#include "match/UiManager.h"
#include "onboarding/OnBoardingDeviceInput.h"
#include "onboarding/OnBoardingLayout.h"
#include "onboarding/OnBoardingManager.h"
#include "onboarding/OnBoardingUiManager.h"
#include "scenes/PlatformSystems.h"
#include "scenes/arena/Arena.h"
#include "scenes/templates/CombatTemplates.h"
#include "scenes/templates/OnBoardingTemplates.h"
#include "scenes/templates/PlayerTemplate.h"
#include "scenes/templates/Popups.h"

namespace scenes {
using namespace engine;
using BaseArchitecture::Variables::DBInt;

namespace {

// Must run before BuildArena: it resets the static RenderSettings, and DressArena sets the fog in
// those same settings.
void BuildCameraAndLight(Runtime& rt) {
  RenderSettings::Reset();
  RenderSettings::ambientLight = {0.40f, 0.44f, 0.52f, 1.f};
  GameObject* sun = rt.CreateObject("Sun");
  sun->transform().SetEulerAngles({52, -35, 0});
  auto* light = sun->AddComponent<Light>();
  light->intensity = 1.05f;
  light->shadowDistance = 40.f;
  GameObject* cam = rt.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  // As far up as it is back from the origin, so LookAt tilts the view down by 45 degrees.
  cam->transform().SetPosition({0, 20, -20});
  cam->transform().LookAt({0, 0, 0});
  cam->AddComponent<Camera>()->fieldOfView = 55.f;
}

// Depth-first search that switches off each object with this name. A match ends the search in its
// own branch only, so namesakes elsewhere are hidden too; a name that isn't found is passed over
// silently.
void Hide(Transform& root, const char* name) {
  if (root.gameObject().name() == name) {
    root.gameObject().SetActive(false);
    return;
  }
  for (Transform* c : root.children()) Hide(*c, name);
}

// The player's zone: as in a match, plus the first level's fire prompt.
void PlaceDetectZone(Runtime& rt, PlayerController& player, GameplayHandler& gameplay,
                     std::shared_ptr<DBInt> onBoardingLevel, Ref<OnBoardingUiManager> ui) {
  Transform* range = player.transform().Find("PlayerFOV");
  // The tutorial still loads without the volume; the player then has no detect zone and the log
  // holds the only sign of it.
  if (!range) {
    Log::Error("[OnBoarding] the player's view volume is missing: no detect zone");
    return;
  }
  // Open until the function returns, so the zone has its fields and callbacks before the scope
  // closes.
  ConstructionScope scope(rt);
  GameObject* go = rt.CreateObject("PlayerDetectZone", range);
  // Shares the view volume's layer, so the layer collision rules treat both alike.
  go->SetLayer(range->gameObject().layer());
  go->AddComponent<SphereCollider>(kPlayerViewRadius, true);
  auto* zone = go->AddComponent<PlayerDetectZone>();
  zone->onBoardingLevel = onBoardingLevel;
  zone->playerController = &player;
  Ref<ui::Button> button = gameplay.fireButton;
  // Fires through the button's own onClick, the same event its other listeners use. A button that
  // is gone, hidden or not interactable blocks the shot, so the lessons can hold fire back just by
  // switching the button off.
  zone->fire = [button] {
    auto* b = button.get();
    if (b && b->gameObject().activeInHierarchy() && b->IsInteractable()) b->onClick.Invoke();
  };
  Ref<PlayerController> p(&player);
  // The manager is looked up on each call because it is created after the zone; until it exists
  // the step reads as 0.
  zone->onboardingStep = [] {
    auto* m = OnBoardingManager::Instance.get();
    return m ? m->Steps() : 0;
  };
  zone->stopPlayerMovement = [p] {
    if (auto* pc = p.get()) pc->StopPlayerMovement(false, "");
  };
  zone->showFirePrompt = [ui] {
    if (auto* u = ui.get()) u->FireTutorial();
  };
  zone->hideFirePrompt = [ui] {
    if (auto* u = ui.get()) u->DisableFireTutorial();
  };
}

// Gives the player's field of view its tutorial callbacks. When playerFov is empty or of another
// type the cast yields null and nothing is wired.
void WireFieldOfView(PlayerController& player, Ref<OnBoardingUiManager> ui) {
  auto* fov = dynamic_cast<PlayerFieldOfView*>(player.playerFov.get());
  if (!fov) return;
  Ref<PlayerController> p(&player);
  // Asked anew on each call, as in the detect zone: OnBoardingManager doesn't exist yet when this
  // is set.
  fov->onboardingStep = [] {
    auto* m = OnBoardingManager::Instance.get();
    return m ? m->Steps() : 0;
  };
  // The prompt stops the player and hides the stick: only the throw is left to do.
  fov->showFirePrompt = [p, ui] {
    if (auto* pc = p.get()) pc->StopInput();
    if (auto* u = ui.get()) {
      u->FireTutorial();
      u->ToggleControls(false);
    }
  };
  // Calls no counterpart to StopInput or ToggleControls(false), so giving control back is not this
  // callback's job.
  fov->hideFirePrompt = [ui] {
    if (auto* u = ui.get()) u->DisableFireTutorial();
  };
}

}  // namespace

// Order matters here: systems and templates first, then the HUD, whose buttons the player's detect
// zone needs, then the player, and last the manager that links them. The HUD's gameplay and touch
// parts may be absent, so each use of them is guarded.
void BuildOnBoardingScene(Runtime& rt) {
  EnsurePlatformSystems(rt);
  // An existing sound manager is kept, so coming from another scene doesn't make a second one.
  if (!SoundManager::Instance) SoundManager::Create(rt);
  // Instantiate finds templates by path, so they are registered before the first one is made.
  // Doing it here lets a direct call to this builder work without RegisterAll.
  RegisterCombatTemplates();
  RegisterPopupTemplates();
  RegisterOnBoardingTemplates();
  RegisterPlayerTemplate();

  auto& assets = rt.assets();
  auto onBoardingLevel = assets.Get<DBInt>("PersistedVariables/onBoardingLevel");
  auto layout = assets.Get<OnBoardingLayout>(OnBoardingLayout::kPath);

  BuildCameraAndLight(rt);
  ArenaMap* arena = BuildArena(rt, layout->arena);

  // The match HUD, without its match logic: no countdown popup, no level or timer.
  PopupsManager::Ensure(rt);
  GameObject* hud = Templates::Instantiate(popup_paths::GamePlay);
  auto* hudUi = hud->GetComponent<UiManager>();
  // Only the component is disabled: its fields stay readable, and gamePlay is taken from it just
  // below.
  hudUi->SetEnabled(false);
  for (const char* n : {"LevelBadge", "Counts", "TimerPanel", "PlayerRank", "AlivePlayers"}) Hide(hud->transform(), n);
  if (auto* play = hudUi->gamePlay.get()) play->SetActive(true);
  auto* canvas = hud->GetComponent<ui::Canvas>();
  auto* gameplay = hud->GetComponentInChildren<GameplayHandler>(true);
  auto* touch = hud->GetComponentInChildren<TouchControls>(true);

  // Stays open to the end of the function, so the UI manager and OnBoardingManager have their
  // fields set before it closes.
  ConstructionScope scope(rt);
  GameObject* uiGo = rt.CreateObject("OnBoardingUiManager", &hud->transform());
  auto* ui = uiGo->AddComponent<OnBoardingUiManager>();
  Ref<OnBoardingUiManager> uiRef(ui);

  RegisterPlayerTemplate();
  // Level 2 starts the player at the target point; every other value uses the normal start.
  const OnBoardingPoint& start = onBoardingLevel->Value == 2 ? layout->playerTargetPoint : layout->playerStart;
  // Placed 0.05 above the layout point, so a point at height 0 puts the player at 0.05, just clear
  // of the floor.
  GameObject* playerGo = Templates::Instantiate(
      kPlayerTemplate, Placement{start.position + Vec3(0, 0.05f, 0), math::Euler(0, start.facingY, 0)});
  auto* player = playerGo->GetComponent<PlayerController>();
  // The tutorial's own device input takes the place of the normal one; with both enabled, two
  // components would read the device.
  if (auto* device = playerGo->GetComponent<DeviceLocomotionInput>()) device->SetEnabled(false);
  playerGo->AddComponent<OnBoardingDeviceInput>();
  if (gameplay) PlaceDetectZone(rt, *player, *gameplay, onBoardingLevel, uiRef);
  WireFieldOfView(*player, uiRef);
  AttachPlayerCamera(rt, *player);
  SpeedBooster* sprint = BuildSprintButton(rt, &hud->transform(), player, onBoardingLevel);
  if (touch) touch->Bind(*playerGo);

  // The five pickups the script uses by index, hidden until it shows them.
  std::vector<Ref<BombCollection>> pickups;
  // Name, list position and layout entry share the index i, so reordering the layout's pickups
  // changes which one a lesson uses.
  for (size_t i = 0; i < layout->pickups.size(); ++i) {
    GameObject* pad = Templates::Instantiate(combat_paths::RegularPad, arena->bombsParent);
    pad->SetName("OnBoardingBomb_" + std::to_string(i));
    pad->transform().SetPosition(layout->pickups[i]);
    auto* pickup = pad->GetComponentInChildren<BombCollection>(true);
    pickup->respawn = false;
    pickups.push_back(Ref<BombCollection>(pickup));
    // Switches off the whole pad, so a pickup that sits on a child shows only once the pad is
    // active again.
    pad->SetActive(false);
  }

  ui->fireBtn = gameplay ? gameplay->fireButton : Ref<ui::Button>();
  ui->hud = hud;
  if (touch) {
    if (auto* j = touch->joystick.get()) ui->variableJoystick = &j->gameObject();
    if (auto* pad = touch->touchPad.get()) ui->trackPad = &pad->gameObject();
  }
  ui->sprintBtn = &sprint->gameObject();
  ui->sprintButton = sprint->booster;
  if (auto* b = sprint->booster.get()) b->interactable = false;  // until the lesson shows it
  sprint->gameObject().SetActive(false);
  if (player->myHealthManager) ui->healthBar = player->myHealthManager->healthBar;
  // The arrow is tied to pickup 0; a layout with no pickups gets no arrow.
  if (!pickups.empty() && pickups[0]) ui->bombDetectArrow = BuildBombArrow(rt, &pickups[0]->transform());
  OnBoardingControls controls;
  // Joystick and look pad are read back from ui, so the touch block above has to run first.
  // Without touch controls both are null.
  controls.joystick = ui->variableJoystick.get();
  controls.fireButton = gameplay && gameplay->fireButton ? &gameplay->fireButton->gameObject() : nullptr;
  controls.sprintButton = &sprint->gameObject();
  controls.lookPad = ui->trackPad.get();
  controls.hudRoot = &hud->transform();
  // False on level 1 only; any other level gives true.
  controls.stickBothAxes = onBoardingLevel->Value != 1;
  BuildOnBoardingHints(rt, controls, *ui);

  GameObject* npcs = rt.CreateObject("NPCs");
  GameObject* managerGo = rt.CreateObject("OnBoardingManager");
  auto* m = managerGo->AddComponent<OnBoardingManager>();
  m->onBoardingUiManager = ui;
  // Copies the handles in layout order, so fireBomb[i] is the pad named OnBoardingBomb_i.
  m->fireBomb = pickups;
  m->onBoardingLevel = onBoardingLevel;
  m->onBoardingCanvas = canvas;
  m->tutorialBotTemplate = onboarding_paths::TutorialBot;
  m->npcParent = &npcs->transform();
  m->spawnPointsTOne = layout->spawnPointsTOne;
  m->spawnPointsTTwo = layout->spawnPointsTTwo;
  // Both fields get the player's root object, so moving either one moves the whole player.
  m->playerTransform = playerGo;
  m->playerTransformParent = playerGo;
  m->playerTargetPoint = layout->playerTargetPoint;
  m->bombOnBoardingPosition = layout->bombOnBoardingPosition;
  if (touch) {
    m->joystickOutput = touch->joystickOutput;
    m->variableJoystick = touch->joystick;
  }
  m->speedBooster = sprint;
  m->inputs = player->thirdPersonController;
  // The camera target comes from the third-person controller and stays unset when the player has
  // none.
  if (auto* tpc = player->thirdPersonController.get()) m->cameraTarget = tpc->CameraTarget;
  m->specificTargetForBot = layout->specificTargetForBot;
  m->bombPosForHealingTut = layout->bombPosForHealingTut;
  m->onBoardingHealingKitsPosition = layout->onBoardingHealingKitsPosition;
  m->mainPlayer = player;
}

void RegisterOnBoardingScene(Runtime& rt) {
  // Its end popup is registered with the scene, so the popup list shows it before the scene is first built.
  RegisterOnBoardingTemplates();
  // Stores the builder without running it. The persisted level is read inside the builder, so a
  // changed level takes effect the next time the scene is built.
  rt.scenes().Register("BlastaraOnBoarding", {BuildOnBoardingScene, {}});
}

}  // namespace scenes
