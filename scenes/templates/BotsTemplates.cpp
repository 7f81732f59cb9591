#include "scenes/templates/BotsTemplates.h"
#include "scenes/templates/MatchLooks.h"

#include <cmath>

#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventListener.h"
#include "bombs/ProjectileArc.h"
#include "bombs/ShootingGun.h"
#include "bombs/WeaponController.h"
#include "bots/AiBrain.h"
#include "bots/DetectPlayers.h"
#include "bots/FieldOfView.h"
#include "bots/FieldView.h"
#include "bots/NPCBrain.h"
#include "bots/NPCMovement.h"
#include "bots/NpcController.h"
#include "combatants/AnimatorController.h"
#include "engine/animation/Animator.h"
#include "engine/animation/CharacterRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "engine/core/Application.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "preferences/PreferenceHandler.h"
#include "progression/CharactersData.h"
#include "progression/ModelSetter.h"
#include "progression/PlayerCardsSO.h"
#include "scenes/arena/GameLayers.h"
#include "scenes/templates/Characters.h"
#include "scenes/templates/CombatTemplates.h"

namespace scenes {
using namespace engine;
namespace BV = BaseArchitecture::Variables;
namespace BE = BaseArchitecture::Events;

namespace {

template <class T>
std::shared_ptr<T> Asset(Runtime& rt, const std::string& path) {
  try {
    return rt.assets().Get<T>(path);
  } catch (const std::exception& e) {
    Log::Errorf("[Bots] {}", e.what());
    return nullptr;
  }
}

SoundMetaData Sound(Runtime& rt, const char* name) {
  try {
    return SoundMetaData::Authored(rt.assets(), name);
  } catch (const std::exception& e) {
    Log::Warning(std::string("bot sound missing: ") + e.what());
    return {};
  }
}

GameObject* NpcBot(Runtime& rt) {
  GameObject* root = rt.CreateObject("NpcBot");
  auto* npc = root->AddComponent<NpcController>();
  // Its per-step call only looks for the player's view volume.
  npc->HearTriggerStayFrom(1u << layers::PlayerView);
  CombatantRig rig = AttachCombatantRig(*root, {0.85f, 0.35f, 0.3f}, false);

  auto* ac = AttachCharacterAnimator(rt, *root);
  auto catalogue = Asset<CharactersData>(rt, "Characters");

  auto* move = AttachBotMovement(*root);
  move->defaultNavAgentSpeed = 4.f;

  auto* brain = root->AddComponent<NPCBrain>();
  brain->AiBrains = Asset<AiBrains>(rt, "AiBrains");
  brain->myNpcController = npc;

  npc->myAnimatorController = ac;
  npc->myAiBrain = brain;
  npc->npcMovement = move;
  npc->currentLevel = Asset<BV::DBInt>(rt, "PersistedVariables/currentLevel");
  npc->OnGameStart = Asset<BE::GameEvent>(rt, "Events/OnGameStart");
  npc->deathVfx = combat_paths::StingerBlast;
  npc->chaseCountdown = 3.f;

  // The look: a catalogue character on a base under the root; the bare capsule hides once it is on.
  GameObject* base = rt.CreateObject("Base", &root->transform());
  auto* looks = root->AddComponent<ModelSetter>();
  looks->baseTransform = base;
  looks->charactersData = catalogue;
  looks->playerCardsSo = Asset<PlayerCardsSO>(rt, "PlayerCards");
  looks->onBoardingLevel = Asset<BV::DBInt>(rt, "PersistedVariables/onBoardingLevel");
  for (Transform* c : root->transform().children())
    if (c->gameObject().name() == "Hand") looks->bombsInHand = &c->gameObject();
  if (auto* bare = root->GetComponent<MeshRenderer>()) looks->hideWhenDressed.push_back(bare);
  for (Transform* c : root->transform().children())
    if (c->gameObject().name() == "Visor")
      if (auto* mr = c->gameObject().GetComponent<MeshRenderer>()) looks->hideWhenDressed.push_back(mr);
  npc->myModelSetter = looks;

  // Detection volume: combatants and thrown bombs around the bot.
  GameObject* det = rt.CreateObject("Detection", &root->transform());
  det->transform().SetLocalPosition({0, 1.f, 0});
  det->SetLayer(layers::BotDetection);
  det->AddComponent<SphereCollider>(7.f, true);
  auto* dp = det->AddComponent<DetectPlayers>();
  // Its per-step call is for dodging thrown bombs; the bots and the player it keeps count of come
  // and go through enter and exit.
  dp->HearTriggerStayFrom(1u << layers::Bomb);
  dp->playerLayers = 1u << layers::Player;
  dp->bot = root;
  dp->npcController = npc;
  dp->weaponController = rig.weapon;
  dp->aimCursor = rig.aimCursor ? &rig.aimCursor->transform() : nullptr;
  dp->playerDetectMaxDistance = 14.f;
  dp->minDist = 3.5f;
  dp->dodgeBombDelay = 2.f;
  // A bot's arc warns of the throw it is about to make; while it merely carries a bomb its aim
  // cursor still sits on an old target, maybe across the arena, so the arc stays hidden.
  if (auto* arc = rig.weapon ? rig.weapon->projectileArc : nullptr) {
    Ref<DetectPlayers> aim(dp);
    arc->endAlpha = 0.15f;  // a warning that points the way, not a line across the arena
    arc->shownWhen = [aim] {
      auto* d = aim.get();
      return d && d->Aiming();
    };
  }

  // The drawn range (the weapon shows it while armed) recolours with enemies inside.
  if (auto* fov = rig.weapon ? rig.weapon->fieldOfView.get() : nullptr) {
    fov->SetLayer(layers::Volume);
    fov->AddComponent<SphereCollider>(6.f, true);
    auto* bf = fov->AddComponent<BotFieldOfView>();
    bf->spriteRenderer = fov->GetComponent<SpriteRenderer>();
    bf->playerNormal = range_colors::BotNormal;
    bf->playerDanger = range_colors::Danger;
  }
  return root;
}

GameObject* Statue(Runtime& rt) {
  GameObject* go = Templates::Instantiate(combat_paths::StatueGun);
  go->SetName("Statue");
  auto* guard = go->AddComponent<EnemyHandler>();
  guard->enemySpeed = PreferenceHandler::EnemySpeed.Get();
  guard->EnemyHanlderSound = Sound(rt, "StatueTurn");

  // The view: a flat cone on the ground in front of the statue. Its trigger box, its drawing and
  // the cone test that shoots and stops bots all come from the view's own length and angle.
  GameObject* fov = rt.CreateObject("FOV", &go->transform());
  fov->SetLayer(layers::Volume);
  fov->transform().SetLocalPosition({0, 0, 0.6f});
  auto* view = fov->AddComponent<FieldOfView>();
  view->statueGun = go->GetComponent<ShootingGun>();
  view->viewLength = 12.f;
  view->halfAngle = 26.f;
  view->positionChangeThreshold = 0.6f;
  view->nextShotDelay = 2.5f;
  const float kLength = view->viewLength, radius = view->FarHalfWidth();
  auto* box = fov->AddComponent<BoxCollider>();
  box->SetSize({radius * 2.f, 2.5f, kLength});
  box->SetCenter({0, 1.25f, kLength * 0.5f});
  box->SetTrigger(true);
  fov->AddComponent<FOVBotDecision>();

  GameObject* cone = rt.CreateObject("ViewCone", &fov->transform());
  cone->transform().SetLocalPosition({0, 0.06f, kLength * 0.5f});
  cone->transform().SetLocalEulerAngles({-90, 0, 0});
  cone->transform().SetLocalScale({1, 1, 0.02f});
  Material m;
  m.color = {1.f, 0.95f, 0.7f, 1.f};  // a pale beam of the statue's gaze inside the red outline
  m.opacity = 0.16f;  // a faint fill: the outline carries the edge
  m.unlit = true;
  m.blend = BlendMode::Transparent;
  auto* mr = cone->AddComponent<MeshRenderer>(MeshShape::Cone(radius, kLength), m);
  mr->castShadows = false;
  GameObject* edge = rt.CreateObject("ViewEdge", &fov->transform());
  auto* lr = edge->AddComponent<LineRenderer>();
  lr->useWorldSpace = false;
  // A bold closed outline: the fill alone turns a muddy brown over the green floor.
  lr->startWidth = lr->endWidth = 0.16f;
  lr->startColor = lr->endColor = Color{1.f, 0.2f, 0.12f, 0.95f};
  lr->SetPositions({{0, 0.08f, 0}, {-radius, 0.08f, kLength}, {radius, 0.08f, kLength}, {0, 0.08f, 0}});
  if (!Application::isHeadless) {
    auto* fade = fov->AddComponent<ViewConeFade>();
    fade->fill = mr;
    fade->edge = lr;
  }
  fov->SetActive(false);  // the guard starts with the match
  guard->FOV = fov;

  if (auto start = Asset<BE::GameEvent>(rt, "Events/OnGameStart")) {
    auto* l = go->AddComponent<BaseArchitecture::Events::GameEventListener>();
    l->GameEvent = start;
    Ref<EnemyHandler> g(guard);
    l->OnGameEventEvent.AddListener([g] {
      if (auto* e = g.get()) e->StartLineGuard();
    });
  }
  return go;
}

}  // namespace

NPCMovement* AttachBotMovement(GameObject& root) {
  auto* agent = root.AddComponent<NavMeshAgent>();
  agent->radius = 0.4f;
  agent->height = 1.8f;
  agent->acceleration = 14.f;
  agent->angularSpeed = 540.f;
  agent->stoppingDistance = 0.6f;
  auto* move = root.AddComponent<NPCMovement>();
  move->agent = agent;
  return move;
}

void RegisterBotTemplates() {
  RegisterCombatTemplates();
  RegisterCharacterTemplates();
  Templates::Register(bot_paths::NpcBot, NpcBot);
  Templates::Register(bot_paths::Statue, Statue);
}

}  // namespace scenes
