#include "scenes/MatchScene.h"

#include "abilities/AbilitiesManager.h"
#include "abilities/BotAbilitiesSO.h"
#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventListener.h"
#include "architecture/variables/Int.h"
#include "audio/SoundManager.h"
#include "bombs/BombData.h"
#include "bots/BotHandler.h"
#include "bots/FieldView.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "match/BombManager.h"
#include "match/EnvironmentHandler.h"
#include "frontend/PopupsManager.h"
#include "match/GameManager.h"
#include "match/GameTimer.h"
#include "match/GameplayHandler.h"
#include "match/LevelData.h"
#include "match/LevelSpawner.h"
#include "match/TuningPanel.h"
#include "match/UiManager.h"
#include "input/JoystickOutput.h"
#include "input/TouchControls.h"
#include "scenes/PlatformSystems.h"
#include "scenes/arena/Arena.h"
#include "scenes/templates/AbilityTemplates.h"
#include "scenes/templates/CombatTemplates.h"
#include "combatants/PlayerController.h"
#include "combatants/SprintBooster.h"
#include "input/SprintButton.h"
#include "scenes/templates/PlayerTemplate.h"
#include "scenes/templates/Popups.h"
#include "progression/PlayerCardsSO.h"
#include "progression/PlayerInventoryManager.h"

namespace scenes {
using namespace engine;
using BaseArchitecture::Events::GameEvent;
using BaseArchitecture::Variables::DBInt;
using BaseArchitecture::Variables::Int;

namespace {

void BuildCameraAndLight(Runtime& rt) {
  RenderSettings::Reset();
  RenderSettings::ambientLight = {0.40f, 0.44f, 0.52f, 1.f};
  GameObject* sun = rt.CreateObject("Sun");
  sun->transform().SetEulerAngles({52, -35, 0});
  auto* light = sun->AddComponent<Light>();
  light->intensity = 1.05f;
  light->shadowDistance = 60.f;
  // A fixed view over the whole arena until the match camera rig takes over.
  GameObject* cam = rt.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 34, -30});
  cam->transform().LookAt({0, 0, -2});
  cam->AddComponent<Camera>()->fieldOfView = 55.f;
}

// The player's zone rides with its view volume (and so grows with the bomb-range stat): bots in
// throwing range mark it, and with the "AutoFire" preference on it presses the HUD's fire button,
// which throws only while a bomb is in hand, just as a finger would.
void PlacePlayerDetectZone(Runtime& rt, PlayerController& player, GameObject& hud) {
  Transform* range = player.transform().Find("PlayerFOV");
  auto* gameplay = hud.GetComponentInChildren<GameplayHandler>(true);
  if (!range || !gameplay) {
    Log::Error("[Match] the player's view volume or the HUD's fire button is missing: no detect zone");
    return;
  }
  ConstructionScope scope(rt);
  GameObject* go = rt.CreateObject("PlayerDetectZone", range);
  go->SetLayer(range->gameObject().layer());
  go->AddComponent<SphereCollider>(kPlayerViewRadius, true);
  auto* zone = go->AddComponent<PlayerDetectZone>();
  zone->onBoardingLevel = rt.assets().Get<DBInt>("PersistedVariables/onBoardingLevel");
  zone->playerController = &player;
  Ref<ui::Button> button = gameplay->fireButton;
  zone->fire = [button] {
    auto* b = button.get();
    if (b && b->gameObject().activeInHierarchy() && b->IsInteractable()) b->onClick.Invoke();
  };
}

}  // namespace

void BuildMatchScene(Runtime& rt) {
  EnsurePlatformSystems(rt);
  if (!SoundManager::Instance) SoundManager::Create(rt);
  RegisterCombatTemplates();
  RegisterAbilityTemplates();
  RegisterPopupTemplates();

  auto& assets = rt.assets();
  auto currentLevel = assets.Get<DBInt>("PersistedVariables/currentLevel");
  auto playerRank = assets.Get<Int>("Variables/playerRank");
  auto cacheAbilityCurrency = assets.Get<Int>("Variables/cacheAbilityCurrency");
  auto onGameStart = assets.Get<GameEvent>("Events/OnGameStart");
  auto levelData = assets.Get<LevelData>("Levels");
  auto bombData = assets.Get<BombData>("Bombs");

  BuildCameraAndLight(rt);
  ArenaMap* arena = BuildArena(rt);

  auto* env = arena->gameObject().AddComponent<EnvironmentHandler>();
  env->SetPoints(arena->bombSpawnPoints, arena->botSpawnPoints, arena->bombsParent);
  // The statues watch the arena from their spots.
  const char* statue = Templates::Has("Bots/Statue") ? "Bots/Statue" : combat_paths::StatueGun;
  if (Templates::Has(statue))
    for (auto* spot : arena->statuePoints) Templates::Instantiate(statue, Placement{spot->position(), spot->rotation()});

  // The HUD: level and player counts, timer, touch controls, pause; it opens the countdown (or a
  // new bomb kind's info graphic first).
  PopupsManager::Ensure(rt);
  GameObject* hud = Templates::Instantiate(popup_paths::GamePlay);
  auto* hudUi = hud->GetComponent<UiManager>();
  auto* timer = hud->GetComponentInChildren<GameTimer>(true);

  GameObject* gmGo = rt.CreateObject("GameManager");
  auto* gm = gmGo->AddComponent<GameManager>();
  gm->currentLevel = currentLevel;
  gm->levelData = levelData;
  gm->playerRank = playerRank;
  gm->cacheAbilityCurrency = cacheAbilityCurrency;
  gm->OnGameStart = onGameStart;
  gm->onGameEnd = assets.Get<GameEvent>("Events/OnGameEnd");
  gm->environmentHandler = env;
  gm->gameTimer = timer;
  gm->UiManager = hudUi;
  gm->joystickOutput = hudUi->joystickOutput.get();
  // The human: the player template at the arena's start, the follow camera and the sprint button.
  RegisterPlayerTemplate();
  Vec3 playerStart = arena->playerStart ? arena->playerStart->position() : Vec3(0);
  GameObject* playerGo = Templates::Instantiate(kPlayerTemplate, Placement{playerStart + Vec3(0, 0.05f, 0), Quat(1, 0, 0, 0)});
  if (auto* player = playerGo ? playerGo->GetComponent<PlayerController>() : nullptr) {
    player->OnGameStart = onGameStart;  // the player waits for the countdown as the bots do
    PlacePlayerDetectZone(rt, *player, *hud);
    AttachPlayerCamera(rt, *player, onGameStart);  // the arena overview until the match starts
    SpeedBooster* sprint =
        BuildSprintButton(rt, &hud->transform(), player, assets.Get<DBInt>("PersistedVariables/onBoardingLevel"));
    // Seen with the other controls once play starts; the booster itself runs on meanwhile.
    auto* sprintLook = sprint->gameObject().AddComponent<ui::CanvasGroup>();
    sprintLook->alpha = 0;
    auto* showSprint = sprint->gameObject().AddComponent<BaseArchitecture::Events::GameEventListener>();
    showSprint->GameEvent = onGameStart;
    Ref<ui::CanvasGroup> look(sprintLook);
    showSprint->OnGameEventEvent.AddListener([look] {
      if (auto* g = look.get()) g->alpha = 1;
    });
    gm->mainPlayer = player;
    gm->playerTransform = &playerGo->transform();
    // The HUD's stick, look pad and jump button drive the same locomotion as the keys.
    if (auto* touch = hud->GetComponentInChildren<TouchControls>(true)) touch->Bind(*playerGo);
  }
  // The profile's ability goes onto the human when the match starts.
  auto* abilities = rt.CreateObject("AbilitiesManager")->AddComponent<AbilitiesManager>();
  abilities->player = playerGo;
  abilities->playerInventoryManager = assets.Get<PlayerInventoryManager>("StartingProfile");
  gm->CacheCamera = rt.FindWithTag("MainCamera");

  GameObject* botsGo = rt.CreateObject("BotHandler");
  auto* bots = botsGo->AddComponent<BotHandler>();
  bots->levelData = levelData;
  bots->currentLevel = currentLevel;
  bots->environmentHandler = env;
  bots->botAbilitiesSo = assets.Get<BotAbilitiesSO>(BotAbilitiesSO::kPath);
  // The lobby that led here drew the bots' abilities and characters; a match started without one
  // draws its own.
  bots->botAbilitiesSo->TakeDrawForMatch();
  assets.Get<PlayerCardsSO>("PlayerCards")->TakeDrawForMatch();
  gm->botHandler = bots;
  // The bots stop for good when the match ends.
  auto* stopBots = botsGo->AddComponent<BaseArchitecture::Events::GameEventListener>();
  stopBots->GameEvent = gm->onGameEnd;
  Ref<BotHandler> roster(bots);
  stopBots->OnGameEventEvent.AddListener([roster] {
    if (auto* b = roster.get()) b->DisableAllBots();
  });
  AddTuningPanel(rt, bots);  // testers open it with F2

  GameObject* spawnGo = rt.CreateObject("LevelSpawner");
  auto* bombs = spawnGo->AddComponent<BombManager>();
  bombs->bombData = bombData;
  bombs->environmentHandler = env;
  bombs->levelData = levelData;
  bombs->currentLevel = currentLevel;
  auto* spawner = spawnGo->AddComponent<LevelSpawner>();
  spawner->bombManager = bombs;
  spawner->botHandler = bots;
}

void RegisterMatchScene(Runtime& rt) { rt.scenes().Register("Blastara", {BuildMatchScene, {}}); }

}  // namespace scenes
