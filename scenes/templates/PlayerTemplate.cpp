/*
 * Builds the human player's combatant in code and, beside it, the camera rig that follows it.
 * BuildPlayer creates the objects and wires them together: PlayerFieldOfView reports an aim point
 * to CannonInterface, and PlayerController ends up holding the locomotion, animator, view volume,
 * trail and sounds. AttachPlayerCamera reads the thirdPersonController set there, so it has to run
 * on a finished player. It makes the follow camera live at once or leaves that to CameraHandover,
 * which waits for a game event. Assets fetched through TryAsset and TrySound may fail to load; the
 * failure is logged and a null or empty value is stored.
 */
#include "scenes/templates/PlayerTemplate.h"

#include <algorithm>

#include "architecture/db/DBFloat.h"
#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventWithParam.h"
#include "bombs/CannonInterface.h"
#include "bombs/WeaponController.h"
#include "bots/FieldView.h"
#include "camera/BaseCameraState.h"
#include "camera/CameraNoise.h"
#include "camera/CameraShake.h"
#include "camera/RigYawFollowsLook.h"
#include "camera/CountdownFraming.h"
#include "camera/SmoothCamera.h"
#include "combatants/AnimatorController.h"
#include "combatants/HealthManager.h"
#include "combatants/LocomotionInputs.h"
#include "combatants/PlayerController.h"
#include "combatants/SprintBooster.h"
#include "combatants/ThirdPersonController.h"
#include "engine/animation/Animator.h"
#include "engine/animation/CharacterRig.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "input/DeviceLocomotionInput.h"
#include "input/PlayerInput.h"
#include "progression/CharacterSpawner.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/arena/GameLayers.h"
#include "scenes/templates/Characters.h"
#include "scenes/templates/CombatTemplates.h"

namespace scenes {
using namespace engine;
using BaseArchitecture::Variables::DBInt;

namespace {

// 6 * 0.85 = 5.1 units ahead, inside the drawn range of radius 6, so the resting aim point stays
// clear of the range's edge.
constexpr float kDefaultAimDistance = kPlayerViewRadius * 0.85f;

template <class T>
std::shared_ptr<T> TryAsset(Runtime& rt, const std::string& path) {
  // A failed load is logged and becomes null instead of stopping the build, so whoever takes the
  // result has to expect null. BuildPlayer tests the catalogue and the profile before calling into
  // them and hands the other assets on as they are.
  try {
    return rt.assets().Get<T>(path);
  } catch (const std::exception& e) {
    Log::Errorf("[Player] {}: {}", path, e.what());
    return nullptr;
  }
}

SoundMetaData TrySound(Runtime& rt, const char* name) {
  // A missing sound is only a warning: an empty SoundMetaData takes its place and the player is
  // still built.
  try {
    return SoundMetaData::Authored(rt.assets(), name);
  } catch (const std::exception& e) {
    Log::Warningf("[Player] sound {}: {}", name, e.what());
    return {};
  }
}

// Tag, Camera and AudioListener change together, so the object found by the MainCamera tag is also
// the one that draws and listens. Making one camera live does not switch another off; the callers
// do that themselves. A null object is ignored, which covers an overview that is gone by the time
// of the handover.
void SetCameraLive(GameObject* go, bool live) {
  if (!go) return;
  go->SetTag(live ? "MainCamera" : "Untagged");
  if (auto* cam = go->GetComponent<Camera>()) cam->SetEnabled(live);
  if (auto* listener = go->GetComponent<audio::AudioListener>()) listener->SetEnabled(live);
}

// Hands the view from the scene's overview camera to the follow camera when the match starts.
class CameraHandover : public Component {
 public:
  std::vector<Ref<GameObject>> overviews;
  Ref<GameObject> follow;
  Ref<SmoothCamera> rig;
  Ref<ThirdPersonController> locomotion;
  std::shared_ptr<BaseArchitecture::Events::GameEvent> at;

  // Subscribes only if `at` is set by the time this runs. subscribed_ prevents a second
  // subscription, and done_ keeps a rig that is disabled and enabled again after the handover from
  // waiting for the event once more.
  void OnEnable() override {
    if (at && !subscribed_ && !done_) {
      at->Handler.Subscribe(BaseArchitecture::Events::EventHandler<void()>::Bind(this, &CameraHandover::Handover));
      subscribed_ = true;
    }
  }
  void OnDisable() override { Unsubscribe(); }
  void Handover() {
    if (done_) return;
    // Set first, so a repeated call returns at once. The overviews are switched off before the
    // follow camera is switched on, so this step never leaves both tagged MainCamera.
    done_ = true;
    for (auto& o : overviews) SetCameraLive(o.get(), false);
    SetCameraLive(follow.get(), true);
    // Jumps the rig to the player, so the first live frame does not start from wherever the rig
    // was left.
    if (auto* r = rig.get()) r->SnapToTarget();
    // On the waiting path this is where the locomotion gets its camera; AttachPlayerCamera assigns
    // _mainCamera itself only when it does not wait.
    if (auto* l = locomotion.get()) l->_mainCamera = follow;
    Unsubscribe();
  }

 private:
  // Binds the same object and method as OnEnable did, so that the handler can be matched and
  // removed. Both Handover and OnDisable come here, and the flag makes the later call do nothing.
  void Unsubscribe() {
    if (!subscribed_ || !at) return;
    at->Handler.Unsubscribe(BaseArchitecture::Events::EventHandler<void()>::Bind(this, &CameraHandover::Handover));
    subscribed_ = false;
  }
  bool subscribed_ = false, done_ = false;
};

// Hands SprintTrail an anchor 0.25 above and 0.35 behind the player's origin, and a looping
// particle effect. The particles simulate in world space, so they stay along the path already run
// instead of moving with the player. The trail object is switched off once it is wired, and the
// controller receives it in that state.
void BuildTrail(Runtime& rt, GameObject& player, PlayerController& pc) {
  GameObject* trailGo = rt.CreateObject("SprintTrail", &player.transform());
  auto* trail = trailGo->AddComponent<SprintTrail>();
  GameObject* back = rt.CreateObject("SprintTrailParent", &player.transform());
  back->transform().SetLocalPosition({0, 0.25f, -0.35f});
  trail->boosterEffectParent = &back->transform();
  GameObject* fx = rt.CreateObject("SprintTrailEffect", &player.transform());
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->looping = true;
  ps->simulationSpace = SimulationSpace::World;
  ps->rateOverTime = 10;
  ps->rateOverDistance = 6;
  ps->startLifetime = {0.35f, 0.6f};
  ps->startSpeed = {0.4f, 1.2f};
  ps->startSize = {0.25f, 0.45f};
  // With endColor this makes particles die away instead of vanishing: one that starts at 0.45 ends
  // at 0.09, while its alpha goes from 0.85 to 0.
  ps->endSizeMultiplier = 0.2f;
  ps->startColor = {0.55f, 0.9f, 1.f, 0.85f};
  ps->endColor = {0.9f, 1.f, 1.f, 0.f};
  ps->shape = EmitShape::Cone;
  ps->shapeAngle = 12;
  ps->shapeRadius = 0.15f;
  ps->additive = true;
  ps->trails = true;
  ps->trailPoints = 6;
  ps->trailWidth = 0.12f;
  trail->boosterEffect = fx;
  trailGo->SetActive(false);
  pc.SprintTrailParticle = trail;
}

}  // namespace

PlayerController* BuildPlayer(Runtime& rt, Vec3 at) {
  RegisterCharacterTemplates();
  RegisterCombatTemplates();
  auto profile = TryAsset<PlayerInventoryManager>(rt, "StartingProfile");
  auto catalogue = TryAsset<CharactersData>(rt, "Characters");
  auto onBoardingLevel = TryAsset<DBInt>(rt, "PersistedVariables/onBoardingLevel");
  auto currentLevel = TryAsset<DBInt>(rt, "PersistedVariables/currentLevel");

  // Lives until the function returns, so the objects below are created, filled in and connected
  // within its lifetime.
  ConstructionScope scope(rt);
  GameObject* player = rt.CreateObject("Player");
  player->transform().SetPosition(at);
  auto* pc = player->AddComponent<PlayerController>();
  // Comes early because later steps rework what it returns: the health bar is moved, the range
  // ring is reparented and the aiming is replaced.
  CombatantRig rig = AttachCombatantRig(*player, {0.3f, 0.55f, 0.95f}, true);
  // The character model is the body; the rig's stand-in capsule and visor stay hidden.
  if (auto* mr = player->GetComponent<MeshRenderer>()) mr->SetEnabled(false);
  if (Transform* visor = player->transform().Find("Visor")) visor->gameObject().SetActive(false);

  auto* cc = player->AddComponent<CharacterController>();
  cc->radius = 0.35f;
  cc->height = 1.8f;
  // Half of the 1.8 height, so the body reaches from 0 to 1.8 and the player's origin is at its
  // feet.
  cc->SetCenter({0, 0.9f, 0});
  player->AddComponent<LocomotionInputs>();
  player->AddComponent<PlayerInput>();
  player->AddComponent<DeviceLocomotionInput>();
  auto* ac = AttachCharacterAnimator(rt, *player);

  GameObject* base = rt.CreateObject("Base", &player->transform());
  auto* spawner = player->AddComponent<CharacterSpawner>();
  spawner->baseTransform = base;
  spawner->charactersData = catalogue;
  spawner->playerInventoryManager = profile;
  if (Transform* hand = player->transform().Find("Hand")) spawner->bombsInHand = &hand->gameObject();
  if (catalogue && profile && rig.health && rig.health->healthBar) {
    // The inner max keeps the upper bound from dropping below 0, which std::clamp does not allow.
    // With 4 characters a saved index of 7 becomes 3; with none the index is 0 and the count test
    // below skips the lookup.
    int idx = std::clamp(profile->GetCurrentCharacterIndex(), 0, std::max(0, catalogue->GetCharactersCount() - 1));
    if (catalogue->GetCharactersCount() > 0) {
      Transform& bar = rig.health->healthBar->transform();
      bar.SetLocalPosition({0, catalogue->GetHeathBarYPos(idx), 0});
    }
  }

  GameObject* camTarget = rt.CreateObject("CameraTarget", &player->transform());
  camTarget->transform().SetLocalPosition({0, 1.4f, 0});
  auto* tpc = player->AddComponent<ThirdPersonController>();
  // A bit mask with one bit per layer number: locomotion treats Ground, Prop and Default as floor.
  // A new walkable layer has to be added here.
  tpc->GroundLayers = (1u << layers::Ground) | (1u << layers::Prop) | (1u << layers::Default);
  tpc->CameraTarget = camTarget;
  tpc->senstivityValue = TryAsset<BaseArchitecture::Variables::DBFloat>(rt, "PersistedVariables/senstivityValue");
  tpc->FootstepAudioClips = {audio::AudioClips::Get("footstep")};
  tpc->LandingAudioClip = audio::AudioClips::Get("land");

  // The view volume: carried along by the locomotion, it holds the drawn range and the default
  // aim point; the bomb-range stat scales it.
  GameObject* fov = rt.CreateObject("PlayerFOV", &player->transform());
  fov->SetTag(tags::PlayerFOV);
  fov->SetLayer(layers::PlayerView);
  fov->transform().SetLocalPosition({0, 0.05f, 0});
  fov->AddComponent<SphereCollider>(kPlayerViewRadius, true);
  tpc->PlayerFOV = fov;
  if (auto* ring = rig.weapon->fieldOfView.get()) {
    // The ring hangs under the view volume so that it moves and scales with it. Its local
    // placement is reset after the reparenting, and the 90 degrees about x lay the sprite flat on
    // the ground.
    ring->transform().SetParent(&fov->transform(), false);
    ring->transform().SetLocalPosition(Vec3(0));
    ring->transform().SetLocalEulerAngles({90, 0, 0});
    // The sprite takes a diameter, 12, to match the collider's radius of 6.
    if (auto* sprite = ring->GetComponent<SpriteRenderer>()) sprite->size = Vec2(kPlayerViewRadius * 2);
  }
  GameObject* defaultTarget = rt.CreateObject("DefaultTarget", &fov->transform());
  // A child of the view volume, so it turns and scales with it. For an unrotated player built at
  // (2, 0, 3) it lies at (2, 0.05, 8.1).
  defaultTarget->transform().SetLocalPosition({0, 0, kDefaultAimDistance});

  // The player aims through its view volume rather than a cursor: at the first bot in range, else
  // straight ahead at the front of the range, so the arc always shows where a throw would land.
  GameObject* aimGo = rig.weapon->cannonInterface.get();
  // aimGo was read from the weapon beforehand and stays; the rig's own aim and cursor go, and
  // CannonInterface takes over on that object.
  if (rig.aim) rt.Destroy(rig.aim);
  if (rig.aimCursor) rt.Destroy(rig.aimCursor);
  auto* cannon = aimGo->AddComponent<CannonInterface>();
  cannon->weapon = rig.weapon;
  cannon->initialFireAngle = 45;
  // Gives the cannon a valid target before the view volume has reported its first aim point.
  cannon->UpdateTarget(defaultTarget->transform().position());
  auto* range = fov->AddComponent<PlayerFieldOfView>();
  range->defaultTargetAnchor = &defaultTarget->transform();
  range->defaultTargetPos = defaultTarget->transform().position();
  if (auto* ring = rig.weapon->fieldOfView.get()) range->spriteRenderer = ring->GetComponent<SpriteRenderer>();
  range->playerNormal = range_colors::PlayerNormal;
  range->playerDanger = range_colors::Danger;
  range->onBoardingLevel = onBoardingLevel;
  range->playerController = pc;
  // The callback holds a Ref and tests it on each call, so a report that arrives after the cannon
  // is destroyed does nothing.
  Ref<CannonInterface> aimRef(cannon);
  range->FovEvents.push_back([aimRef](Vec3 p) {
    if (auto* c = aimRef.get()) c->UpdateTarget(p);
  });
  cannon->fieldOfView = range;

  BuildTrail(rt, *player, *pc);

  pc->thirdPersonController = tpc;
  pc->_playerAnimator = ac;
  pc->onPlayerFireBtnStatus =
      TryAsset<BaseArchitecture::Events::GameEventWithBool>(rt, "Events/onPlayerFireBtnStatus");
  pc->playerInventoryManager = profile;
  pc->charactersData = catalogue;
  pc->onBoardingLevel = onBoardingLevel;
  pc->currentLevel = currentLevel;
  pc->playerFov = range;
  pc->rb = player->GetComponent<Rigidbody>();
  pc->myCharacterController = cc;
  pc->ThrowBombSound = TrySound(rt, "Throw");
  pc->sprintSound = TrySound(rt, "Pickup");
  pc->deathVfx = combat_paths::Explosion;
  // Reads entry (0, 0) whatever character the profile has selected. Without a catalogue, or with
  // an empty one, defaultSpeed keeps the value it already had.
  if (catalogue && catalogue->GetCharactersCount() > 0)
    pc->defaultSpeed = catalogue->GetPowerUp(0, 0).speed;  // the editor speed of onboarding matches
  return pc;
}

SmoothCamera* AttachPlayerCamera(Runtime& rt, PlayerController& player,
                                 std::shared_ptr<BaseArchitecture::Events::GameEvent> handoverAt) {
  std::vector<Ref<GameObject>> overviews;
  // Removing the tag is what ends this loop: a camera left tagged would be found again on the next
  // pass. It also collects several overviews if the scene has more than one.
  while (GameObject* old = rt.FindWithTag("MainCamera")) {
    overviews.emplace_back(old);
    old->SetTag("Untagged");  // found once; the handover decides who is live
  }
  // Waiting needs both an event and a camera to show meanwhile. With an event but no overview the
  // follow camera goes live at once, since nothing else would draw the scene.
  const bool waitForStart = handoverAt && !overviews.empty();
  ConstructionScope scope(rt);
  GameObject* rigGo = rt.CreateObject("CameraRig");
  auto* smooth = rigGo->AddComponent<SmoothCamera>();
  GameObject* pivot = rt.CreateObject("Pivot", &rigGo->transform());
  GameObject* camGo = rt.CreateObject("Main Camera", &pivot->transform());
  camGo->AddComponent<Camera>()->farClipPlane = 300.f;
  camGo->AddComponent<CameraNoise>();
  camGo->AddComponent<audio::AudioListener>();
  smooth->pivot = pivot;
  smooth->target = &player.gameObject();
  // Both states load before the assignment, so if either fails cameraStates stays as it was rather
  // than half filled.
  try {
    smooth->cameraStates = {{BaseCameraState::Load(rt.assets(), "CameraStates/MatchFollow")},
                            {BaseCameraState::Load(rt.assets(), "CameraStates/MatchOrtho")}};
  } catch (const std::exception& e) {
    Log::Errorf("[Player] camera states: {}", e.what());
  }
  auto* shake = rigGo->AddComponent<CameraShake>();
  shake->vCam = camGo;
  smooth->snapOnStart = true;
  rigGo->transform().SetPosition(player.transform().position());
  auto* yaw = rigGo->AddComponent<RigYawFollowsLook>();
  yaw->controller = player.thirdPersonController;
  yaw->rig = smooth;
  if (waitForStart) {
    // Gives back the tag that the search loop took away and keeps the follow camera dark until the
    // handover.
    for (auto& o : overviews) SetCameraLive(o.get(), true);
    SetCameraLive(camGo, false);
    auto* handover = rigGo->AddComponent<CameraHandover>();
    handover->overviews = overviews;
    handover->follow = camGo;
    handover->rig = smooth;
    handover->locomotion = player.thirdPersonController;
    // The event is moved from here, so handoverAt must not be read below this line; waitForStart
    // was worked out earlier for that reason.
    handover->at = std::move(handoverAt);
    // The countdown's view travels from the overview to where the follow camera waits.
    if (!overviews.empty() && overviews.front().get()) {
      // Uses the first overview alone, even when several were collected, and only if that object
      // still exists.
      auto* framing = rigGo->AddComponent<CountdownFraming>();
      framing->view = overviews.front();
      framing->goal = camGo;
      framing->onCountDownStart =
          TryAsset<BaseArchitecture::Events::GameEventWithFloat>(rt, "Events/OnCountDownStart");
    }
  } else {
    for (auto& o : overviews) SetCameraLive(o.get(), false);
    SetCameraLive(camGo, true);
    if (auto* tpc = player.thirdPersonController.get()) tpc->_mainCamera = camGo;
  }
  return smooth;
}

void RegisterPlayerTemplate() {
  if (Templates::Has(kPlayerTemplate)) return;
  // The template takes no position, so its player is built at the origin, BuildPlayer's default.
  Templates::Register(kPlayerTemplate, [](Runtime& rt) -> GameObject* { return &BuildPlayer(rt)->gameObject(); });
}

}  // namespace scenes
