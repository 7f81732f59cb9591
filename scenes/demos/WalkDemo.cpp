/*
 * Puts a playable character on the match arena with a follow camera, taking the character, its
 * level and its speed from the profile and catalogue assets. Build first prepares the systems,
 * templates and layer names, then makes the arena, the player and the camera rig, which is wired
 * to the player's controller last. While the scene runs, LocomotionInputs is the meeting point:
 * the device adapter writes the stick there, IdleStroll may overwrite it, and the locomotion reads
 * the result.
 */
#include "scenes/demos/WalkDemo.h"

#include "scenes/PlatformSystems.h"

#include "architecture/db/DBFloat.h"
#include "camera/BaseCameraState.h"
#include "camera/CameraNoise.h"
#include "camera/CameraShake.h"
#include "camera/RigYawFollowsLook.h"
#include "camera/SmoothCamera.h"
#include "combatants/AnimatorController.h"
#include "combatants/LocomotionInputs.h"
#include "combatants/ThirdPersonController.h"
#include "engine/animation/Animator.h"
#include "engine/animation/CharacterRig.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/tween/Tween.h"
#include "input/DeviceLocomotionInput.h"
#include "input/PlayerInput.h"
#include "progression/CharacterSpawner.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/arena/Arena.h"
#include "scenes/arena/GameLayers.h"
#include "scenes/templates/CombatTemplates.h"
#include "scenes/templates/Characters.h"

namespace scenes {
using namespace engine;

namespace {

// With nobody at the keys the character strolls in a slow circle, so a screenshot shows it
// walking (any real input takes over at once).
class IdleStroll : public Component {
 public:
  Ref<LocomotionInputs> input;
  float idle = 0;
  void Update() override {
    auto* in = input.get();
    if (!in) return;
    const Input& dev = Input::Get();
    // Only the movement axes and pointers count as activity here; any of them sets the idle clock
    // back to zero.
    bool touched = dev.GetAxis("Horizontal") != 0 || dev.GetAxis("Vertical") != 0 || !dev.pointers().empty();
    idle = touched ? 0.f : idle + Time::deltaTime();
    // The stroll needs more than 3 idle seconds, except while the clock is still under 3, so the
    // character walks from the very start.
    if (idle > 3.f || Time::time() < 3.f) {
      // The angle grows by 0.35 radians per second, so a full circle takes about 18 seconds. The
      // vector keeps a length of 0.9, and only the move value is written.
      float t = Time::time() * 0.35f;
      in->move = Vec2(std::sin(t), std::cos(t)) * 0.9f;
    }
  }
};

void Build(Runtime& rt) {
  EnsurePlatformSystems(rt);
  RegisterCharacterTemplates();
  NameGameLayers();

  // These settings are static, so values left by an earlier scene are cleared before this one sets
  // its own.
  RenderSettings::Reset();
  RenderSettings::ambientLight = {0.42f, 0.46f, 0.54f, 1.f};
  GameObject* sun = rt.CreateObject("Sun");
  sun->transform().SetEulerAngles({52, -35, 0});
  auto* light = sun->AddComponent<Light>();
  light->intensity = 1.05f;
  light->shadowDistance = 45.f;

  ArenaMap* arena = BuildArena(rt);
  if (auto* w = rt.GetSystem<PhysicsWorld>()) ConfigureLayerCollisions(*w);
  // Without a start marker in the arena the player begins at the origin.
  Vec3 start = arena->playerStart ? arena->playerStart->position() : Vec3(0);

  auto& assets = rt.assets();
  auto profile = assets.Get<PlayerInventoryManager>("StartingProfile");
  auto catalogue = assets.Get<CharactersData>("Characters");
  int idx = profile->GetCurrentCharacterIndex();
  // Holds the level within the catalogue: with 5 levels a stored index of 7 reads entry 4, the
  // last one.
  const PowerUps& stats = catalogue->GetPowerUp(idx, std::min(profile->GetCurrentCharacterPowerUpIndex(),
                                                             catalogue->GetCharacterTotalPowers(idx) - 1));

  // Stays open until Build returns, so the player, the camera rig and the field assignments below
  // all happen inside it.
  ConstructionScope scope(rt);
  GameObject* player = rt.CreateObject("Player");
  player->SetTag(tags::Player);
  player->SetLayer(layers::Player);
  player->transform().SetPosition(start + Vec3(0, 0.05f, 0));
  auto* cc = player->AddComponent<CharacterController>();
  cc->radius = 0.35f;
  cc->height = 1.8f;
  // Half the height, so the capsule reaches from the object's origin at the feet up to 1.8.
  cc->SetCenter({0, 0.9f, 0});
  player->AddComponent<LocomotionInputs>();
  player->AddComponent<PlayerInput>();
  player->AddComponent<DeviceLocomotionInput>();
  // After the device adapter, before the locomotion reads the stick.
  player->AddComponent<IdleStroll>()->input = player->GetComponent<LocomotionInputs>();
  AttachCharacterAnimator(rt, *player);

  GameObject* base = rt.CreateObject("Base", &player->transform());
  auto* spawner = player->AddComponent<CharacterSpawner>();
  spawner->baseTransform = base;
  spawner->charactersData = catalogue;
  spawner->playerInventoryManager = profile;

  GameObject* camTarget = rt.CreateObject("CameraTarget", &player->transform());
  camTarget->transform().SetLocalPosition({0, 1.4f, 0});
  auto* tpc = player->AddComponent<ThirdPersonController>();
  tpc->MoveSpeed = stats.speed;
  tpc->SprintSpeed = stats.speed * 2.f;
  // One bit per layer; standing on anything outside these three does not count as ground.
  tpc->GroundLayers = (1u << layers::Ground) | (1u << layers::Prop) | (1u << layers::Default);
  tpc->CameraTarget = camTarget;
  tpc->senstivityValue = assets.Get<BaseArchitecture::Variables::DBFloat>("PersistedVariables/senstivityValue");
  tpc->FootstepAudioClips = {audio::AudioClips::Get("footstep")};
  tpc->LandingAudioClip = audio::AudioClips::Get("land");

  GameObject* rig = rt.CreateObject("CameraRig");
  auto* smooth = rig->AddComponent<SmoothCamera>();
  GameObject* pivot = rt.CreateObject("Pivot", &rig->transform());
  GameObject* camGo = rt.CreateObject("Main Camera", &pivot->transform());
  camGo->SetTag("MainCamera");
  camGo->AddComponent<Camera>()->farClipPlane = 300.f;
  camGo->AddComponent<CameraNoise>();
  camGo->AddComponent<audio::AudioListener>();
  smooth->pivot = pivot;
  smooth->cameraStates = {{BaseCameraState::Load(assets, "CameraStates/MatchFollow")},
                          {BaseCameraState::Load(assets, "CameraStates/MatchOrtho")}};
  auto* shake = rig->AddComponent<CameraShake>();
  shake->vCam = camGo;
  smooth->snapOnStart = true;
  // The rig starts at the player's position, and with the snap set above the camera does not have
  // to glide in from the origin.
  rig->transform().SetPosition(start);

  // Comes last because it links the controller and the smooth camera, which both have to exist by
  // now.
  auto* yaw = rig->AddComponent<RigYawFollowsLook>();
  yaw->controller = tpc;
  yaw->rig = smooth;
  Log::Infof("WalkDemo: {} at level {} (speed {:.2f} m/s)", catalogue->GetCharacterName(idx),
             profile->GetCurrentCharacterPowerUpIndex(), stats.speed);
}

}  // namespace

void RegisterWalkDemo(Runtime& rt) { rt.scenes().Register("WalkDemo", {Build, {}}); }

}  // namespace scenes
