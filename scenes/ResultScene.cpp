#include "scenes/ResultScene.h"

#include <cmath>

#include "architecture/variables/Int.h"
#include "audio/SoundManager.h"
#include "engine/animation/Animator.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "frontend/ResultCharacterPose.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/PlatformSystems.h"
#include "scenes/templates/Characters.h"
#include "scenes/templates/LevelEndPopup.h"
#include "scenes/templates/LowMemoryWarningPanel.h"
#include "services/MediationAdsManager.h"
#include "services/MediationConsent.h"

namespace scenes {
using namespace engine;

namespace {

// Where the character stands, seen from the camera: left of the reward card, in units of half the
// screen's height (the canvas keeps its height, so this holds on every screen shape).
constexpr float kCharacterScreenX = -1.08f;
constexpr float kCameraDistance = 5.6f;
constexpr float kFieldOfView = 40.f;

// The player's selected character on a small grassy platform, posed by the result.
void CharacterStage(Runtime& rt) {
  RenderSettings::Reset();
  RenderSettings::ambientLight = {0.5f, 0.54f, 0.62f, 1.f};
  GameObject* sun = rt.CreateObject("Sun");
  sun->transform().SetEulerAngles({45, -30, 0});
  sun->AddComponent<Light>()->intensity = 1.05f;

  // The camera looks straight ahead from the right of the character, so the character stands
  // on the screen's left.
  const float halfHeight = kCameraDistance * std::tan(glm::radians(kFieldOfView / 2));
  const float side = -kCharacterScreenX * halfHeight;
  GameObject* cam = rt.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({side, 1.35f, -kCameraDistance});
  cam->transform().LookAt({side, 1.0f, 0});
  auto* c = cam->AddComponent<Camera>();
  c->clearFlags = CameraClear::SolidColor;
  // The match's sky blue, so the screen after a match belongs to the same bright game.
  c->backgroundColor = {0.32f, 0.58f, 0.9f, 1};
  c->fieldOfView = kFieldOfView;

  GameObject* stage = rt.CreateObject("Stage");
  Material stone;
  stone.color = {0.62f, 0.6f, 0.68f, 1};
  Material grass;
  grass.color = {0.36f, 0.76f, 0.36f, 1};
  GameObject* base = rt.CreateObject("Base", &stage->transform());
  base->transform().SetLocalPosition({0, -0.2f, 0});
  base->AddComponent<MeshRenderer>(MeshShape::Cylinder(0.85f, 0.4f), stone);
  GameObject* top = rt.CreateObject("Grass", &stage->transform());
  top->transform().SetLocalPosition({0, 0.03f, 0});
  top->AddComponent<MeshRenderer>(MeshShape::Cylinder(0.8f, 0.08f), grass);

  auto& assets = rt.assets();
  auto profile = assets.Get<PlayerInventoryManager>("StartingProfile");
  auto catalogue = assets.Get<CharactersData>("Characters");
  const int index = profile->GetCurrentCharacterIndex();
  if (index < 0 || index >= catalogue->GetCharactersCount()) {
    Log::Warningf("[Result] the selected character {} is not in the catalogue; the result shows no character", index);
    return;
  }
  RegisterCharacterTemplates();
  GameObject* model = catalogue->GetCharacterModelWithName(catalogue->GetCharacterName(index));
  if (!model) {
    Log::Warningf("[Result] no model for character {}", index);
    return;
  }
  model->transform().SetParent(&stage->transform(), false);
  model->transform().SetLocalPosition({0, 0.07f, 0});
  model->transform().SetLocalEulerAngles({0, 195, 0});  // facing the camera, turned a little towards the card
  auto* pose = stage->AddComponent<ResultCharacterPose>();
  pose->playerRank = assets.Get<BaseArchitecture::Variables::Int>("Variables/playerRank");
  pose->animator = model->GetComponentInChildren<animation::Animator>();
}

void Build(Runtime& rt) {
  EnsurePlatformSystems(rt);
  if (!SoundManager::Instance) SoundManager::Create(rt);
  if (!MediationHandler::Instance) {
    // The splash starts the ad service; a session that began elsewhere (--scene) starts it here.
    MediationAdsManager::Create(rt);
    rt.CreateObject("MediationConsent")->AddComponent<MediationConsent>();
  }
  CharacterStage(rt);
  RegisterLevelEndPopup();
  GameObject* levelEnd = Templates::Instantiate(level_end_paths::LevelEnd);
  if (!levelEnd) Log::Error("[Result] the level-end popup could not be made");
  else AddLowMemoryWarning(rt, &levelEnd->transform());
}

}  // namespace

void RegisterResultScene(Runtime& rt) { rt.scenes().Register("WinFailScene", {Build, {}}); }

}  // namespace scenes
