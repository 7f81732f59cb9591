/*
 * Builds the shield, the magnet, the magnet's effect and the flying bombs out of primitive meshes,
 * sprites, particles and endless tweens, and binds each builder to its template path. A builder
 * makes a root object, puts the behaviour on it, hangs decoration on child objects and returns the
 * root. The magnet's trigger, ring and sparks are all sized from kMagnetRadius, so what the player
 * sees follows what the magnet reaches. Sounds are looked up by name while a template is being
 * built, and a failed lookup does not stop the build.
 */
#include "scenes/templates/AbilityTemplates.h"

#include "abilities/DeflectBombs.h"
#include "abilities/PullNearbyBombs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "scenes/arena/GameLayers.h"

using namespace engine;

namespace scenes {
namespace {

SoundMetaData Sound(Runtime& rt, const char* name) {
  // A standard exception from the lookup becomes a warning and a default-made sound, so callers
  // can assign the result without a check of their own.
  try {
    return SoundMetaData::Authored(rt.assets(), name);
  } catch (const std::exception& e) {
    Log::Warning(std::string("ability sound missing: ") + e.what());
    return {};
  }
}

GameObject* Child(Runtime& rt, GameObject* parent, const char* name, Vec3 local = Vec3(0)) {
  // The parent is dereferenced at once, so it must not be null. The position is relative to that
  // parent, and leaving it out puts the child at the parent's origin.
  GameObject* go = rt.CreateObject(name, &parent->transform());
  go->transform().SetLocalPosition(local);
  return go;
}

MeshRenderer* Glassy(GameObject* go, MeshShape shape, Color c, float opacity, Color glow) {
  auto* mr = go->AddComponent<MeshRenderer>(shape);
  mr->material.color = c;
  mr->material.opacity = opacity;
  mr->material.blend = BlendMode::Transparent;
  mr->material.emission = glow;
  mr->material.smoothness = 0.95f;
  mr->castShadows = false;
  return mr;
}

// A curved cyan pane in front of the combatant, ringed by a brighter rim. The solid box is what
// bombs and bullets strike.
GameObject* ShieldTemplate(Runtime& rt) {
  GameObject* go = rt.CreateObject("Shield");
  go->SetLayer(layers::Shield);
  go->AddComponent<BoxCollider>(Vec3(1.5f, 2.f, 0.3f));
  go->AddComponent<Shield>();
  GameObject* pane = Child(rt, go, "Pane");
  // The sphere is 1 across before scaling, so the pane becomes 1.5 wide and 2 high like the
  // collider. Its depth of 0.35 lets it bulge 0.025 past each face of the 0.3 box. A change to the
  // box needs the same change here and in the rim.
  pane->transform().SetLocalScale({1.5f, 2.f, 0.35f});
  Glassy(pane, MeshShape::Sphere(0.5f), {0.35f, 0.95f, 1.f}, 0.4f, {0.05f, 0.45f, 0.6f});
  GameObject* rim = Child(rt, go, "Rim");
  // The turn about X stands the flat torus upright, which makes its local Z the vertical. That is
  // why the height of 2 sits in the Z scale below.
  rim->transform().SetLocalEulerAngles({90, 0, 0});
  rim->transform().SetLocalScale({1.5f, 1.f, 2.f});
  auto* r = rim->AddComponent<MeshRenderer>(MeshShape::Torus(0.5f, 0.035f));
  r->material.color = {0.6f, 1.f, 1.f};
  r->material.emission = {0.3f, 0.9f, 1.f};
  r->castShadows = false;
  GameObject* glint = Child(rt, go, "Glint");
  auto* ps = glint->AddComponent<ParticleSystem>();
  ps->startColor = {0.7f, 1.f, 1.f, 0.9f};
  ps->endColor = {0.3f, 0.9f, 1.f, 0.f};
  ps->seed = 61;
  ps->looping = true;
  ps->rateOverTime = 10;
  ps->shape = EmitShape::Box;
  // Glints start inside the pane's outline, 0.1 short of each side, top and bottom.
  ps->shapeBox = {1.3f, 1.8f, 0.1f};
  ps->startSpeed = {0.05f, 0.2f};
  ps->startLifetime = {0.4f, 0.8f};
  ps->startSize = {0.05f, 0.12f};
  ps->additive = true;
  return go;
}

// The magnet's volume: it only meets pickups.
GameObject* BombMagnetTemplate(Runtime& rt) {
  GameObject* go = rt.CreateObject("BombMagnet");
  go->SetLayer(layers::Magnet);
  go->AddComponent<SphereCollider>(kMagnetRadius, true);
  auto* m = go->AddComponent<BombMagnet>();
  m->bombPullSfx = Sound(rt, "BombPull");
  return go;
}

// A violet ring on the ground at the magnet's reach, breathing in and out, with a small one
// spinning above the combatant's head.
GameObject* MagnetVfxTemplate(Runtime& rt) {
  GameObject* go = rt.CreateObject("MagnetVfx");
  // The small lift keeps the flat ring from lying in the same plane as the ground and flickering.
  GameObject* ring = Child(rt, go, "ReachRing", {0, 0.07f, 0});
  ring->transform().SetLocalEulerAngles({90, 0, 0});
  auto* rs = ring->AddComponent<SpriteRenderer>();
  rs->shape = SpriteShape::Ring;
  // A billboard would turn to the camera and lose the rotation that lays the ring flat.
  rs->billboard = false;
  // Size is a full width, hence twice the radius: 2 * 3.5 = 7 across.
  rs->size = {2 * kMagnetRadius, 2 * kMagnetRadius};
  rs->color = {0.85f, 0.35f, 1.f, 0.75f};
  rs->additive = true;
  // The scale runs from 1 to 0.85 and back, 1.2 seconds a cycle, so the ring shrinks from a radius
  // of 3.5 to about 2.98 and never shows more than the real reach.
  tween::DOScale(ring->transform(), 0.85f, 0.6f).SetLoops(-1, tween::LoopType::Yoyo).SetEase(tween::Ease::InOutSine);
  GameObject* halo = Child(rt, go, "Halo", {0, 2.45f, 0});
  auto* h = halo->AddComponent<MeshRenderer>(MeshShape::Torus(0.28f, 0.05f));
  h->material.color = {0.85f, 0.4f, 1.f};
  h->material.emission = {0.6f, 0.2f, 0.9f};
  h->castShadows = false;
  // A 360 degree target is the same orientation as the start, so FastBeyond360 is what makes the
  // halo travel the whole turn. Linear easing with a restart hides the seam between turns.
  tween::DOLocalRotate(halo->transform(), {0, 360, 0}, 1.5f, tween::RotateMode::FastBeyond360)
      .SetLoops(-1, tween::LoopType::Restart)
      .SetEase(tween::Ease::Linear);
  GameObject* sparks = Child(rt, go, "Sparks", {0, 0.1f, 0});
  auto* ps = sparks->AddComponent<ParticleSystem>();
  ps->startColor = {0.9f, 0.5f, 1.f, 0.9f};
  ps->endColor = {0.6f, 0.2f, 1.f, 0.f};
  ps->seed = 62;
  ps->looping = true;
  ps->rateOverTime = 8;
  // Sparks are born within 3.5 * 0.9 = 3.15, just inside the ring, and the negative gravity below
  // lets them drift upwards.
  ps->shapeRadius = kMagnetRadius * 0.9f;
  ps->startSpeed = {0.2f, 0.5f};
  ps->startLifetime = {0.5f, 0.9f};
  ps->startSize = {0.06f, 0.12f};
  ps->gravityModifier = -0.1f;
  ps->additive = true;
  return go;
}

// A bomb of the kind's colours with a violet trail, flying to the combatant's hand.
GameObject* FakeBomb(Runtime& rt, const char* name, Color body, Color glow) {
  GameObject* go = rt.CreateObject(name);
  auto* mr = go->AddComponent<MeshRenderer>(MeshShape::Sphere(0.25f));
  mr->material.color = body;
  mr->material.emission = glow;
  mr->material.smoothness = 0.8f;
  GameObject* trail = Child(rt, go, "Trail");
  auto* ps = trail->AddComponent<ParticleSystem>();
  ps->startColor = {0.9f, 0.5f, 1.f, 0.9f};
  ps->endColor = {0.6f, 0.2f, 1.f, 0.f};
  ps->seed = 63;
  ps->looping = true;
  // Emission follows distance, about one particle per 0.05 travelled, so the trail keeps its
  // density at any speed and stops when the bomb does.
  ps->rateOverDistance = 20;
  ps->shape = EmitShape::Point;
  ps->startSpeed = {0.f, 0.2f};
  ps->startLifetime = {0.2f, 0.35f};
  ps->startSize = {0.1f, 0.18f};
  ps->endSizeMultiplier = 0.3f;
  ps->additive = true;
  auto* fb = go->AddComponent<FakeBombMovement>();
  fb->bombCollectionSfx = Sound(rt, "BombCollect");
  return go;
}

}  // namespace

void RegisterAbilityTemplates() {
  Templates::Register(ability_paths::Shield, ShieldTemplate);
  Templates::Register(ability_paths::BombMagnet, BombMagnetTemplate);
  Templates::Register(ability_paths::MagnetVfx, MagnetVfxTemplate);
  // The three kinds share one builder and differ in name, body colour and glow; the lambdas supply
  // these because a registered builder receives just the runtime.
  Templates::Register(ability_paths::FakeRegular, [](Runtime& rt) {
    return FakeBomb(rt, "FakeRegular", {0.08f, 0.08f, 0.1f}, {0.15f, 0.05f, 0.2f});
  });
  Templates::Register(ability_paths::FakeIce, [](Runtime& rt) {
    return FakeBomb(rt, "FakeIce", {0.55f, 0.85f, 1.f}, {0.1f, 0.35f, 0.55f});
  });
  Templates::Register(ability_paths::FakeStinger, [](Runtime& rt) {
    return FakeBomb(rt, "FakeStinger", {0.95f, 0.75f, 0.1f}, {0.3f, 0.2f, 0.f});
  });
}

}  // namespace scenes
