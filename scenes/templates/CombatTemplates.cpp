/*
 * Builds the combat objects in code and registers each builder under a path: thrown bombs, blast
 * effects, pads, healing kit, bullet, statue gun and ice block. Objects name one another by path,
 * so a bomb holds the path of its death effect and not the effect itself. AttachCombatantRig
 * registers these templates first, because it instantiates the ice block by path, then hangs
 * health, weapon, aiming, pickup and ice parts on a combatant and links them to its Controller.
 * SparringCombatant then drives those parts through throwing, damage, freezing and elimination.
 * Extra decoration is skipped in headless runs, while colliders and gameplay components are built
 * in both.
 */
#include "scenes/templates/CombatTemplates.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "combatants/AnimatorController.h"
#include "engine/animation/Animator.h"
#include "engine/animation/CharacterRig.h"
#include "progression/CharactersData.h"
#include "architecture/db/DBInt.h"
#include "bombs/BombCollection.h"
#include "bombs/BombData.h"
#include "bombs/CannonInterface.h"
#include "bombs/ExplosiveBomb.h"
#include "bombs/ProjectileArc.h"
#include "bombs/ShootingGun.h"
#include "bombs/StingerExplosiveBomb.h"
#include "bombs/WeaponController.h"
#include "combatants/HealingCollectableItem.h"
#include "combatants/HealthManager.h"
#include "combatants/IceCubeVfx.h"
#include "combatants/InteractionHandler.h"
#include "bombs/ExplosionFx.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Textures.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "bots/BotHandler.h"
#include "bots/FieldView.h"
#include "match/GameManager.h"
#include "scenes/arena/ArenaDressing.h"
#include "scenes/arena/GameLayers.h"
#include "scenes/templates/MatchLooks.h"

using namespace engine;
namespace BV = BaseArchitecture::Variables;

namespace scenes {
namespace {

// The pitch argument multiplies the authored pitch and does not replace it, so 1.6 on an authored
// 0.5 gives 0.8. A sound that fails to load is logged and becomes a default SoundMetaData, which
// lets the template still be built.
SoundMetaData Sound(Runtime& rt, const char* name, float pitch = 1.f) {
  try {
    SoundMetaData s = SoundMetaData::Authored(rt.assets(), name);
    s.pitch(s.pitch() * pitch);
    return s;
  } catch (const std::exception& e) {
    Log::Warning(std::string("combat sound missing: ") + e.what());
    return {};
  }
}

// Returns null when the asset cannot be loaded; the failure is only logged, and callers store the
// null in the component's field as it is.
std::shared_ptr<BV::DBInt> Persisted(Runtime& rt, const char* name) {
  try {
    return rt.assets().Get<BV::DBInt>(std::string("PersistedVariables/") + name);
  } catch (const std::exception& e) {
    Log::Warning(std::string("combat: ") + e.what());
    return nullptr;
  }
}

// The offset is in the parent's space, so nested offsets add up: a pad's socket at 0.02 under a
// base at 0.03 sits 0.05 above the pad's origin.
GameObject* Child(Runtime& rt, GameObject* parent, const char* name, Vec3 local = Vec3(0)) {
  GameObject* go = rt.CreateObject(name, &parent->transform());
  go->transform().SetLocalPosition(local);
  return go;
}

MeshRenderer* Mesh(GameObject* go, MeshShape shape, Color c) {
  auto* mr = go->AddComponent<MeshRenderer>(shape);
  mr->material.color = c;
  return mr;
}

// Callers pass a different seed for each kind of effect; pick an unused number when adding one, so
// that two systems do not start from the same random sequence.
ParticleSystem* Particles(GameObject* go, Color start, Color end, uint64_t seed) {
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->startColor = start;
  ps->endColor = end;
  ps->seed = seed;
  return ps;
}

// Guards decoration only. Nothing that decides a match may be built behind this test, because a
// headless run would then lack it.
bool Shown() { return !Application::isHeadless; }

// A one-shot effect object that removes itself.
GameObject* Effect(Runtime& rt, const char* name, float life) {
  GameObject* go = rt.CreateObject(name);
  // The delay counts from creation, so life has to outlast the last particle. In Explosion the
  // smoke bursts at 0.05 s and lives up to 1.6 s, so it is gone by 1.65 s, inside the 2 s given.
  rt.Destroy(go, life);
  return go;
}

// --- thrown bombs ----------------------------------------------------------------------------

const Color kStingerPurple{0.48f, 0.25f, 0.77f, 1.f};
// Each radius feeds both the bomb's blast trigger and the ExplosionFx of its effect, so the ring
// drawn on the ground keeps matching the reach of the blast. Change the value here, not at either
// use.
constexpr float kRegularBlastRadius = 2.f, kIceBlastRadius = 2.f, kStingerBlastRadius = 2.5f;

// Shared physics of the thrown bombs. T must be a component with spherecollider and currentLevel
// fields; the caller fills in damage, effect and looks afterwards.
template <class T>
T* BombBody(Runtime& rt, GameObject* go, Color color, float blastRadius) {
  go->SetLayer(layers::Bomb);
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetMass(1.f);
  rb->SetAngularDrag(0.5f);
  go->AddComponent<SphereCollider>(kThrownBombRadius);
  // The second sphere is a trigger as wide as the blast, separate from the small solid one that
  // bounces off the world. Only this one goes to the bomb as its spherecollider; swapping them
  // would shrink the blast to the size of the ball.
  auto* blast = go->AddComponent<SphereCollider>(blastRadius, true);
  auto* bomb = go->AddComponent<T>();
  bomb->spherecollider = blast;
  bomb->currentLevel = Persisted(rt, "currentLevel");
  (void)color;
  return bomb;
}

GameObject* RegularBomb(Runtime& rt) {
  GameObject* go = rt.CreateObject("RegularBomb");
  auto* bomb = BombBody<ExplosiveBomb>(rt, go, {}, kRegularBlastRadius);
  bomb->normalDamage = 20;
  bomb->maxDamage = 30;
  bomb->deathEffect = combat_paths::Explosion;
  bomb->bombSound = Sound(rt, "Explosion");
  bomb->onBoardingLevel = Persisted(rt, "onBoardingLevel");
  auto* body = Mesh(go, MeshShape::Sphere(0.25f), {0.08f, 0.08f, 0.1f});
  body->material.smoothness = 0.8f;
  // The fuse is 0.14 long and centred at 0.3, so it spans 0.23 to 0.37 and its foot is sunk into
  // the ball of radius 0.25. The spark at 0.4 sits just above its tip.
  GameObject* fuse = Child(rt, go, "Fuse", {0, 0.3f, 0});
  Mesh(fuse, MeshShape::Cylinder(0.04f, 0.14f), {0.75f, 0.6f, 0.35f});
  GameObject* spark = Child(rt, go, "FuseSpark", {0, 0.4f, 0});
  auto* ps = Particles(spark, {1.f, 0.85f, 0.3f, 1.f}, {1.f, 0.3f, 0.05f, 0.f}, 21);
  ps->looping = true;
  ps->rateOverTime = 40;
  ps->startSpeed = {0.6f, 1.6f};
  ps->startLifetime = {0.15f, 0.35f};
  ps->startSize = {0.05f, 0.12f};
  ps->shapeRadius = 0.03f;
  ps->additive = true;
  ps->gravityModifier = 0.3f;
  if (Shown()) {
    AddBombDetails(rt, go, BombTypes::Regular, 0.25f, true);
    AddKindMark(rt, &go->transform(), BombTypes::Regular, {0, 0.75f, 0}, 0.32f);
  }
  return go;
}

GameObject* IceBomb(Runtime& rt) {
  GameObject* go = rt.CreateObject("IceBomb");
  auto* bomb = BombBody<IceExplosiveBomb>(rt, go, {}, kIceBlastRadius);
  bomb->normalDamage = 15;
  bomb->maxDamage = 25;
  // Freezing has its own normal and maximum pair beside the damage pair; both damage values are
  // lower than the regular bomb's 20 and 30.
  bomb->normalFreezeTime = 2.f;
  bomb->maxFreezeTime = 3.f;
  bomb->deathEffect = combat_paths::FrostBurst;
  bomb->bombSound = Sound(rt, "IceExplosion");
  auto* body = Mesh(go, MeshShape::Sphere(0.25f), {0.55f, 0.85f, 1.f});
  body->material.emission = {0.1f, 0.35f, 0.55f};
  body->material.smoothness = 0.9f;
  GameObject* frost = Child(rt, go, "FrostTrail");
  auto* ps = Particles(frost, {0.85f, 0.97f, 1.f, 0.9f}, {0.6f, 0.85f, 1.f, 0.f}, 22);
  ps->looping = true;
  ps->rateOverTime = 30;
  ps->startSpeed = {0.1f, 0.4f};
  ps->startLifetime = {0.3f, 0.6f};
  ps->startSize = {0.06f, 0.14f};
  ps->shapeRadius = 0.25f;
  ps->particleShape = SpriteShape::Disc;
  if (Shown()) {
    AddBombDetails(rt, go, BombTypes::Ice, 0.25f, true);
    AddKindMark(rt, &go->transform(), BombTypes::Ice, {0, 0.75f, 0}, 0.32f);
  }
  return go;
}

GameObject* StingerBomb(Runtime& rt) {
  GameObject* go = rt.CreateObject("StingerBomb");
  auto* bomb = BombBody<StingerExplosiveBomb>(rt, go, {}, kStingerBlastRadius);
  bomb->normalDamage = 25;
  bomb->maxDamage = 30;
  bomb->chasingTime = 4.f;
  // Its blast carries its own sound, so the one path that used to go off silently is heard too.
  bomb->deathEffect = combat_paths::StingerDetonation;
  bomb->BombChasingSound = Sound(rt, "StingerHum");
  // The visible ball is a child here, unlike on the other two bombs, so the bomb component can
  // move or turn it through bombMesh without touching the body and colliders on the root. Whatever
  // must follow the ball hangs on this child: sting, directional smoke, chase glow and kind mark.
  // The other smokes and the ring stay on the root.
  GameObject* mesh = Child(rt, go, "StingerMesh");
  bomb->bombMesh = &mesh->transform();
  // Purple with a yellow band, as its icon on the HUD and the new-bomb card draws it.
  auto* body = Mesh(mesh, MeshShape::Sphere(0.25f), kStingerPurple);
  body->material.smoothness = 0.6f;
  auto* band = Mesh(mesh, MeshShape::Torus(0.22f, 0.05f), {1.f, 0.82f, 0.25f});
  (void)band;
  GameObject* stinger = Child(rt, mesh, "Sting", {0, -0.3f, 0});
  // A cone points up by default; turned over, it spans -0.2 to -0.4, with its base hidden inside
  // the ball of radius 0.25.
  stinger->transform().SetLocalEulerAngles({180, 0, 0});
  Mesh(stinger, MeshShape::Cone(0.08f, 0.2f), {0.16f, 0.1f, 0.25f});

  GameObject* dir = Child(rt, mesh, "DirectionalSmoke", {0, -0.2f, 0});
  auto* d = Particles(dir, {0.5f, 0.5f, 0.5f, 0.6f}, {0.7f, 0.7f, 0.7f, 0.f}, 23);
  d->looping = true;
  d->rateOverTime = 25;
  d->shape = EmitShape::Cone;
  d->startSpeed = {0.5f, 1.f};
  d->startLifetime = {0.5f, 0.9f};
  d->startSize = {0.15f, 0.3f};
  d->endSizeMultiplier = 2.f;
  // Built inactive and handed over by reference, as are the bottom smoke, ring and chase glow
  // below: each stays off until something activates its object.
  dir->SetActive(false);
  bomb->directionalSmokeVfx = dir;

  GameObject* bottom = Child(rt, go, "BottomSmoke", {0, -0.1f, 0});
  auto* b = Particles(bottom, {0.55f, 0.55f, 0.55f, 0.5f}, {0.75f, 0.75f, 0.75f, 0.f}, 24);
  b->looping = true;
  b->rateOverTime = 18;
  b->startSpeed = {0.2f, 0.5f};
  b->startLifetime = {0.6f, 1.f};
  b->startSize = {0.2f, 0.35f};
  b->endSizeMultiplier = 2.5f;
  bottom->SetActive(false);
  bomb->bottomSmokeVfx = bottom;

  GameObject* puff = Child(rt, go, "IdleSmoke");
  auto* p = Particles(puff, {0.6f, 0.6f, 0.6f, 0.6f}, {0.8f, 0.8f, 0.8f, 0.f}, 25);
  // Two switches hold this puff back: its object is inactive and the system does not start on
  // waking. Activating the object alone therefore emits nothing. The bomb gets the particle system
  // here, not the object.
  p->playOnAwake = false;
  p->bursts = {{0.f, 12}};
  p->duration = 0.5f;
  p->startSpeed = {0.8f, 1.5f};
  p->startLifetime = {0.4f, 0.8f};
  p->startSize = {0.15f, 0.3f};
  puff->SetActive(false);
  bomb->idleSmokeVfx = p;

  GameObject* ring = Child(rt, go, "DetectionRing", {0, -0.2f, 0});
  ring->transform().SetLocalEulerAngles({90, 0, 0});
  auto* rs = ring->AddComponent<SpriteRenderer>();
  rs->shape = SpriteShape::Ring;
  rs->billboard = false;
  // Turned by 90 degrees with billboarding off, the ring lies flat on the ground. Its width of 5
  // equals twice the stinger's blast radius of 2.5, but it is a literal and will not follow a
  // change of that constant.
  rs->size = {5.f, 5.f};
  rs->color = {1.f, 0.8f, 0.1f, 0.5f};
  ring->SetActive(false);
  bomb->detectionsRaduisVfx = ring;

  GameObject* chase = Child(rt, mesh, "ChaseGlow");
  auto* cg = chase->AddComponent<SpriteRenderer>();
  cg->size = {1.2f, 1.2f};
  cg->color = {1.f, 0.2f, 0.1f, 0.7f};
  cg->additive = true;
  chase->SetActive(false);
  bomb->chaseEffect = chase;
  if (Shown()) {
    AddBombDetails(rt, mesh, BombTypes::Stinger, 0.25f, true);
    AddKindMark(rt, &mesh->transform(), BombTypes::Stinger, {0, 0.75f, 0}, 0.32f);
  }
  return go;
}

// --- effects ---------------------------------------------------------------------------------

GameObject* Explosion(Runtime& rt) {
  GameObject* go = Effect(rt, "Explosion", 2.f);
  // Blended, not added: added orange turns lime over the green floor.
  auto* fire = Particles(go, {1.f, 0.8f, 0.3f, 1.f}, {0.95f, 0.28f, 0.06f, 0.f}, 31);
  // Big, slow puffs that swell: a cartoon fireball rather than a spray of sparks.
  fire->bursts = {{0.f, 70}};
  fire->duration = 0.6f;
  fire->startSpeed = {1.5f, 4.5f};
  fire->startLifetime = {0.35f, 0.8f};
  fire->startSize = {0.5f, 1.1f};
  fire->endSizeMultiplier = 1.6f;
  fire->shape = EmitShape::Hemisphere;
  fire->shapeRadius = 0.3f;
  fire->drag = 2.f;
  GameObject* smoke = Child(rt, go, "Smoke");
  auto* s = Particles(smoke, {0.58f, 0.55f, 0.52f, 0.6f}, {0.85f, 0.85f, 0.85f, 0.f}, 32);
  // The smoke starts 0.05 s after the fire, so the fireball is seen first and the grey rises out
  // of it.
  s->bursts = {{0.05f, 30}};
  s->startSpeed = {0.5f, 2.f};
  s->startLifetime = {1.f, 1.6f};
  s->startSize = {0.5f, 0.9f};
  s->endSizeMultiplier = 2.f;
  s->shape = EmitShape::Hemisphere;
  s->drag = 1.f;
  auto* fx = go->AddComponent<ExplosionFx>();
  // Only the radius and the ring texture are set, so this blast shows ExplosionFx's default
  // colours, shake and scorch. Changing those defaults changes this effect, while the frost and
  // stinger versions override several of them.
  fx->radius = kRegularBlastRadius;
  if (Shown()) fx->ringTexture = RangeTexture();
  if (Shown()) {
    // Clods and splinters thrown out and falling back.
    GameObject* debris = Child(rt, go, "Debris");
    auto* d = Particles(debris, {0.35f, 0.25f, 0.15f, 1.f}, {0.25f, 0.2f, 0.15f, 0.f}, 39);
    d->bursts = {{0.f, 26}};
    d->duration = 0.3f;
    d->startSpeed = {4.f, 8.f};
    d->startLifetime = {0.6f, 1.1f};
    d->startSize = {0.08f, 0.18f};
    d->shape = EmitShape::Hemisphere;
    d->particleShape = SpriteShape::Square;
    // Raised gravity with no drag gives the clods an arc; the sparks below do the opposite,
    // stopped by strong drag and with no gravity set.
    d->gravityModifier = 1.6f;
    GameObject* sparks = Child(rt, go, "Sparks");
    auto* sp = Particles(sparks, {1.f, 0.95f, 0.6f, 1.f}, {1.f, 0.5f, 0.1f, 0.f}, 29);
    sp->bursts = {{0.f, 30}};
    sp->duration = 0.2f;
    sp->startSpeed = {6.f, 11.f};
    sp->startLifetime = {0.2f, 0.45f};
    sp->startSize = {0.05f, 0.1f};
    sp->shape = EmitShape::Hemisphere;
    sp->additive = true;
    sp->trails = true;
    sp->trailWidth = 0.05f;
    sp->drag = 3.f;
  }
  return go;
}

GameObject* FrostBurst(Runtime& rt) {
  GameObject* go = Effect(rt, "FrostBurst", 2.f);
  auto* ice = Particles(go, {0.85f, 0.97f, 1.f, 1.f}, {0.5f, 0.8f, 1.f, 0.f}, 33);
  ice->bursts = {{0.f, 80}};
  ice->duration = 0.6f;
  ice->startSpeed = {2.f, 5.f};
  ice->startLifetime = {0.5f, 1.1f};
  ice->startSize = {0.1f, 0.3f};
  ice->shape = EmitShape::Hemisphere;
  ice->particleShape = SpriteShape::Disc;
  ice->drag = 2.f;
  ice->gravityModifier = 0.2f;
  GameObject* mist = Child(rt, go, "Mist");
  auto* m = Particles(mist, {0.8f, 0.9f, 1.f, 0.5f}, {0.9f, 0.95f, 1.f, 0.f}, 34);
  m->bursts = {{0.f, 25}};
  m->startSpeed = {0.3f, 1.f};
  m->startLifetime = {1.f, 1.5f};
  m->startSize = {0.6f, 1.f};
  m->endSizeMultiplier = 2.f;
  // The same component as the fire explosion, recoloured: what is not overridden here keeps its
  // default, so a new ExplosionFx field needs a look at this effect too.
  auto* fx = go->AddComponent<ExplosionFx>();
  fx->radius = kIceBlastRadius;
  if (Shown()) fx->ringTexture = RangeTexture();
  fx->flashColor = {0.7f, 0.9f, 1.f, 1.f};
  fx->ringColor = {0.75f, 0.95f, 1.f, 0.95f};
  fx->scorchColor = {0.85f, 0.95f, 1.f, 0.55f};  // a frost patch, not a burn
  fx->scorchSeconds = 4.f;
  fx->shake = 0.25f;
  if (Shown()) {
    // Shards of ice: hard-edged, fast, falling.
    GameObject* shards = Child(rt, go, "Shards");
    auto* sh = Particles(shards, {0.9f, 0.98f, 1.f, 1.f}, {0.6f, 0.85f, 1.f, 0.f}, 28);
    sh->bursts = {{0.f, 36}};
    sh->duration = 0.3f;
    sh->startSpeed = {4.f, 9.f};
    sh->startLifetime = {0.5f, 0.9f};
    sh->startSize = {0.14f, 0.32f};
    sh->startRotation = {0.f, 360.f};
    sh->shape = EmitShape::Hemisphere;
    sh->particleShape = SpriteShape::Diamond;
    sh->gravityModifier = 1.4f;
    sh->drag = 0.5f;
  }
  return go;
}

// Sparks alone, with no ExplosionFx and so no ring, shake or sound from one. It is registered
// under its own path and also serves as the base of StingerDetonation, so a change here shows in
// both.
GameObject* StingerBlast(Runtime& rt) {
  GameObject* go = Effect(rt, "StingerBlast", 2.f);
  auto* f = Particles(go, {1.f, 0.88f, 0.2f, 1.f}, {0.95f, 0.45f, 0.1f, 0.f}, 35);
  f->bursts = {{0.f, 90}};
  f->startSpeed = {3.f, 7.f};
  f->startLifetime = {0.3f, 0.7f};
  f->startSize = {0.15f, 0.4f};
  f->shape = EmitShape::Sphere;
  f->drag = 2.5f;
  f->trails = true;
  f->trailWidth = 0.05f;
  return go;
}

// The stinger going off: the sparks above with a ring at its blast's reach and its own crack.
GameObject* StingerDetonation(Runtime& rt) {
  // Calling the builder directly brings its timed removal along: the object is already due to be
  // destroyed after 2 s, and no second timer is needed.
  GameObject* go = StingerBlast(rt);
  go->SetName("StingerDetonation");
  auto* fx = go->AddComponent<ExplosionFx>();
  fx->radius = kStingerBlastRadius;
  if (Shown()) fx->ringTexture = RangeTexture();
  fx->flashColor = {1.f, 0.9f, 0.4f, 1.f};
  fx->ringColor = {1.f, 0.85f, 0.2f, 0.95f};
  fx->sound = Sound(rt, "StingerBlast");
  fx->shake = 0.4f;
  return go;
}

GameObject* HealingSerum(Runtime& rt) {
  GameObject* go = Effect(rt, "HealingSerum", 1.5f);
  // Whitish first: green sparks vanish against the green floor.
  auto* p = Particles(go, {0.9f, 1.f, 0.9f, 1.f}, {0.3f, 0.95f, 0.45f, 0.f}, 36);
  p->bursts = {{0.f, 40}};
  p->startSpeed = {0.5f, 2.f};
  p->startLifetime = {0.6f, 1.f};
  p->startSize = {0.1f, 0.2f};
  // Negative gravity makes the particles drift upward.
  p->gravityModifier = -0.2f;
  return go;
}

GameObject* BulletHitFx(Runtime& rt) {
  GameObject* go = Effect(rt, "BulletHit", 1.f);
  auto* p = Particles(go, {1.f, 0.6f, 0.2f, 1.f}, {1.f, 0.2f, 0.f, 0.f}, 37);
  p->bursts = {{0.f, 30}};
  p->startSpeed = {1.f, 4.f};
  p->startLifetime = {0.2f, 0.5f};
  p->startSize = {0.08f, 0.2f};
  p->additive = true;
  return go;
}

// --- pads, kit, bullet, statue, ice block -----------------------------------------------------

GameObject* Pad(Runtime& rt, const char* name, BombTypes kind, Color bombColor, Color glow) {
  GameObject* go = rt.CreateObject(name);
  go->SetLayer(layers::Pickup);
  auto* pad = go->AddComponent<BombCollection>();
  pad->bombType = kind;
  pad->currentLevel = Persisted(rt, "currentLevel");
  pad->BombSpawn = Sound(rt, "Pickup", 1.3f);
  // A combatant's pickup trigger has radius 0.6 and is also centred 0.6 above its feet. On level
  // ground the two therefore overlap once their centres are closer than 0.8 + 0.6 = 1.4 units.
  pad->detectBomb = go->AddComponent<SphereCollider>(0.8f, true);
  pad->detectBomb->SetCenter({0, 0.6f, 0});
  // A stone plate with a socket tinted by its kind: an empty pad still reads as a pad of that
  // kind, not as a hole in the floor, and stays quieter than a full one.
  auto mix = [&](float toWhite, float shade) {
    // Each channel is first moved toward white, then darkened. The regular pad's glow (1, 0.55,
    // 0.15) with 0.25 and 0.75 gives about (0.75, 0.50, 0.27). Alpha is fixed at 1, so the glow's
    // 0.8 does not make the socket see-through.
    return Color((glow.r + (1.f - glow.r) * toWhite) * shade, (glow.g + (1.f - glow.g) * toWhite) * shade,
                 (glow.b + (1.f - glow.b) * toWhite) * shade, 1.f);
  };
  GameObject* base = Child(rt, go, "PadBase", {0, 0.03f, 0});
  auto* b = Mesh(base, MeshShape::Cylinder(0.6f, 0.06f), {0.74f, 0.75f, 0.74f});
  b->castShadows = false;
  b->material.pattern = SurfacePattern::Metal;
  b->material.patternColor = {0.55f, 0.56f, 0.58f};
  GameObject* socket = Child(rt, base, "Socket", {0, 0.02f, 0});
  auto* sk = Mesh(socket, MeshShape::Cylinder(0.38f, 0.05f), mix(0.25f, 0.75f));
  sk->castShadows = false;
  GameObject* mesh = Child(rt, go, "BombMesh", {0, 0.8f, 0});
  auto* m = Mesh(mesh, MeshShape::Sphere(0.28f), bombColor);
  m->material.emission = Color(glow.r * 0.25f, glow.g * 0.25f, glow.b * 0.25f, 1.f);
  m->material.smoothness = 0.7f;
  // The component gets this object as the pad's displayed bomb. Anything that should vanish with
  // the bomb belongs under it.
  pad->bombMesh = mesh;
  if (Shown()) {
    AddBombDetails(rt, mesh, kind, 0.28f, false);
    // Gives the displayed stinger the same 0.6 smoothness as the thrown one, replacing the 0.7
    // shared by the pads.
    if (kind == BombTypes::Stinger) m->material.smoothness = 0.6f;
    // The socket's dark rim set into the floor.
    GameObject* recess = AddContactShadow(rt, &go->transform(), 0.78f, 0.5f);
    recess->transform().SetLocalPosition({0, 0.012f, 0});
    // The mark is parented to the pad and not to the bomb mesh, so hiding the mesh alone does not
    // hide it.
    AddKindMark(rt, &go->transform(), kind, {0, 1.55f, 0}, 0.42f);
  }
  // At 0.07 the ring lies just above the plate, whose top is at 0.03 + 0.03 = 0.06; level with it,
  // the two surfaces would flicker.
  GameObject* g = Child(rt, go, "Glow", {0, 0.07f, 0});
  g->transform().SetLocalEulerAngles({90, 0, 0});
  auto* ring = g->AddComponent<SpriteRenderer>();
  ring->shape = SpriteShape::Ring;
  ring->billboard = false;
  ring->size = {1.5f, 1.5f};
  // Blended so each kind keeps its own colour (added, orange and yellow both turn pale).
  ring->color = glow;
  // Ring and sparkle share one object, so the single magicParticle reference switches both. The
  // kind is added to the seed to give each pad its own pattern.
  auto* sparkle = Particles(g, glow, {glow.r, glow.g, glow.b, 0.f}, 40 + uint64_t(kind));
  sparkle->looping = true;
  sparkle->rateOverTime = 6;
  sparkle->startSpeed = {0.3f, 0.7f};
  sparkle->startLifetime = {0.8f, 1.2f};
  sparkle->startSize = {0.05f, 0.1f};
  sparkle->shape = EmitShape::Box;
  // The object is turned by 90 degrees about X, so its local Z is vertical: the 0.1 makes this a
  // thin layer lying over the pad.
  sparkle->shapeBox = {1.f, 1.f, 0.1f};
  pad->magicParticle = g;
  return go;
}

GameObject* HealingKitTemplate(Runtime& rt) {
  GameObject* go = rt.CreateObject("HealingKit");
  go->SetLayer(layers::Pickup);
  auto* kit = go->AddComponent<HealingCollectableItem>();
  kit->healingSerum = combat_paths::HealingSerum;
  kit->onBoardingLevel = Persisted(rt, "onBoardingLevel");
  // Centred 0.2 lower than a combatant's pickup trigger, so the horizontal reach on level ground
  // is slightly under 0.7 + 0.6, about 1.28 units.
  go->AddComponent<SphereCollider>(0.7f, true)->SetCenter({0, 0.4f, 0});
  GameObject* box = Child(rt, go, "Box", {0, 0.35f, 0});
  Mesh(box, MeshShape::Box({0.6f, 0.45f, 0.45f}), {0.95f, 0.95f, 0.95f});
  // The box's front face is at -0.225 and this slab spans -0.24 to -0.22, so the cross stands
  // 0.015 proud of it. Only the -Z side carries one.
  GameObject* c1 = Child(rt, box, "CrossV", {0, 0, -0.23f});
  Mesh(c1, MeshShape::Box({0.1f, 0.32f, 0.02f}), {0.9f, 0.1f, 0.1f});
  GameObject* c2 = Child(rt, box, "CrossH", {0, 0, -0.23f});
  Mesh(c2, MeshShape::Box({0.32f, 0.1f, 0.02f}), {0.9f, 0.1f, 0.1f});
  GameObject* arrow = Child(rt, go, "Arrow", {0, 1.4f, 0});
  arrow->transform().SetLocalEulerAngles({180, 0, 0});
  Mesh(arrow, MeshShape::Cone(0.2f, 0.4f), {1.f, 0.85f, 0.1f})->material.emission = {0.4f, 0.3f, 0.f};
  kit->arrow = arrow;
  return go;
}

GameObject* BulletTemplate(Runtime& rt) {
  GameObject* go = rt.CreateObject("Bullet");
  go->SetLayer(layers::Bomb);
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  // Kinematic and without gravity, the bullet is not moved by forces, so its flight has to come
  // from code. Its collider is a trigger and reports overlaps without pushing what it hits.
  rb->SetKinematic(true);
  go->AddComponent<SphereCollider>(0.15f, true);
  auto* b = go->AddComponent<Bullet>();
  b->rb = rb;
  b->bulletSound = Sound(rt, "Bullet");
  // The bombs' explosion sound at 1.6 times its pitch, for a smaller, sharper bang.
  b->explosionSfx = Sound(rt, "Explosion", 1.6f);
  b->hitParticle = combat_paths::BulletHit;
  auto* m = Mesh(go, MeshShape::Sphere(0.14f), {1.f, 0.55f, 0.15f});
  m->material.emission = {1.f, 0.45f, 0.1f};
  m->castShadows = false;
  GameObject* trail = Child(rt, go, "TrailFire");
  auto* ps = Particles(trail, {1.f, 0.7f, 0.2f, 0.9f}, {1.f, 0.2f, 0.05f, 0.f}, 38);
  ps->looping = true;
  // Emission depends on distance travelled, so the trail has the same density at any speed and a
  // bullet at rest leaves none.
  ps->rateOverDistance = 12;
  ps->shape = EmitShape::Point;
  ps->startSpeed = {0.f, 0.2f};
  ps->startLifetime = {0.25f, 0.4f};
  ps->startSize = {0.12f, 0.2f};
  ps->endSizeMultiplier = 0.3f;
  ps->additive = true;
  b->trailFire = trail;
  return go;
}

GameObject* StatueGun(Runtime& rt) {
  GameObject* go = rt.CreateObject("StatueGun");
  go->SetTag(tags::Prop);
  go->SetLayer(layers::Prop);
  // This capsule, from the ground to a height of 3, is the statue's only collider. The carved
  // parts are meshes alone, so the corners of the wider plinth and the tip of the hood block
  // nothing.
  go->AddComponent<CapsuleCollider>(0.6f, 3.f)->SetCenter({0, 1.5f, 0});
  // A stone sentinel: stepped plinth, a robed body, broad shoulders and a hooded head with one
  // glowing eye; the beam from the eye shows where it looks.
  const Color stone{0.66f, 0.64f, 0.6f}, dark{0.44f, 0.42f, 0.4f};
  // Returns the renderer it was given, so it can wrap a Mesh call and still be used in an
  // expression.
  auto carve = [](MeshRenderer* mr, SurfacePattern p, Color second) {
    mr->material.pattern = p;
    mr->material.patternColor = second;
    mr->material.smoothness = 0.15f;
    return mr;
  };
  carve(Mesh(Child(rt, go, "Plinth", {0, 0.25f, 0}), MeshShape::Box({1.4f, 0.5f, 1.4f}), dark), SurfacePattern::Bricks,
        Color{0.3f, 0.29f, 0.28f});
  carve(Mesh(Child(rt, go, "Step", {0, 0.56f, 0}), MeshShape::Box({1.1f, 0.12f, 1.1f}), stone), SurfacePattern::Stone, dark);
  carve(Mesh(Child(rt, go, "Body", {0, 1.45f, 0}), MeshShape::Cone(0.62f, 1.8f), stone), SurfacePattern::Stone, dark);
  GameObject* chest = Child(rt, go, "Chest", {0, 1.85f, 0});
  carve(Mesh(chest, MeshShape::Capsule(0.42f, 1.1f), stone), SurfacePattern::Stone, dark);
  for (float side : {-1.f, 1.f}) {
    GameObject* sh = Child(rt, go, "Shoulder", {side * 0.5f, 2.25f, 0});
    carve(Mesh(sh, MeshShape::Sphere(0.26f), stone), SurfacePattern::Stone, dark);
  }
  Mesh(Child(rt, go, "Head", {0, 2.85f, 0}), MeshShape::Sphere(0.4f), {0.72f, 0.7f, 0.64f});
  GameObject* hood = Child(rt, go, "Hood", {0, 3.05f, -0.05f});
  carve(Mesh(hood, MeshShape::Cone(0.46f, 0.7f), dark), SurfacePattern::Stone, Color{0.3f, 0.29f, 0.28f});
  GameObject* eyes = Child(rt, go, "Eyes", {0, 2.88f, 0.34f});
  auto* eye = Mesh(eyes, MeshShape::Sphere(0.13f), {1.f, 0.25f, 0.12f});
  eye->material.emission = {1.f, 0.2f, 0.08f};
  eye->material.emissionIntensity = 1.5f;
  eye->castShadows = false;
  if (Shown()) {
    auto* glow = Child(rt, eyes, "EyeGlow", {0, 0, 0.1f})->AddComponent<SpriteRenderer>();
    glow->shape = SpriteShape::SoftDisc;
    glow->additive = true;
    glow->color = {1.f, 0.3f, 0.1f, 0.9f};
    glow->size = Vec2(0.9f);
    // The gaze: a faint beam from the eye down toward the far end of the view.
    GameObject* beam = Child(rt, eyes, "Gaze");
    auto* lr = beam->AddComponent<LineRenderer>();
    // Points are relative to the eye, so the beam turns with the statue.
    lr->useWorldSpace = false;
    lr->additive = true;
    lr->startWidth = 0.18f;
    lr->endWidth = 0.9f;
    lr->startColor = {1.f, 0.35f, 0.15f, 0.55f};
    lr->endColor = {1.f, 0.35f, 0.15f, 0.f};
    // The eye is 2.88 above the ground and the last point drops 2.8, so the beam ends about 0.08
    // above the floor, 9 units ahead, while widening and fading to nothing.
    lr->SetPositions({{0, 0, 0.05f}, {0, -1.4f, 4.5f}, {0, -2.8f, 9.f}});
    AddContactShadow(rt, &go->transform(), 1.2f, 0.5f);
  }
  GameObject* cannon = Child(rt, go, "Cannon", {0, 2.3f, 0.55f});
  // Lays the cylinder along Z. It is 0.6 long and centred at 0.55, so the muzzle is at 0.85.
  cannon->transform().SetLocalEulerAngles({90, 0, 0});
  Mesh(cannon, MeshShape::Cylinder(0.14f, 0.6f), {0.25f, 0.25f, 0.28f});
  // At 1.1 the spawn point is past the muzzle and outside the statue's capsule: a bullet of radius
  // 0.15 begins at 0.95, clear of the capsule's 0.6.
  GameObject* spawn = Child(rt, go, "BulletSpawn", {0, 2.3f, 1.1f});
  auto* gun = go->AddComponent<ShootingGun>();
  gun->cannon = &cannon->transform();
  gun->bulletSpawnPoint = &spawn->transform();
  // Despite the field's name this is the turning sound; the shot's own sound sits on the bullet
  // template.
  gun->bulletSound = Sound(rt, "StatueTurn");
  gun->bulletTemplate = combat_paths::Bullet;
  return go;
}

GameObject* IceBlock(Runtime& rt) {
  GameObject* go = rt.CreateObject("IceBlock");
  auto* mr = Mesh(go, MeshShape::Box({1.2f, 2.1f, 1.2f}), {0.7f, 0.9f, 1.f});
  // Half of the 2.1 height, which puts the object's origin at the base of the block. The rig can
  // then place it at the combatant's feet with a zero offset.
  mr->meshOffset = {0, 1.05f, 0};
  mr->material.opacity = 0.7f;
  mr->material.blend = BlendMode::Transparent;
  mr->material.smoothness = 0.95f;
  mr->material.emission = {0.05f, 0.15f, 0.25f};
  mr->castShadows = false;
  SetFreezeVfxOpacity::ApplyIceOpacity(*mr, -1.f);
  go->AddComponent<SetFreezeVfxOpacity>()->duration = 0.35f;
  return go;
}

}  // namespace

// AttachCombatantRig calls this for every combatant, so registering the same paths again must stay
// harmless. Keep one-time work and per-match state out of it.
void RegisterCombatTemplates() {
  Templates::Register(combat_paths::RegularBomb, RegularBomb);
  Templates::Register(combat_paths::IceBomb, IceBomb);
  Templates::Register(combat_paths::StingerBomb, StingerBomb);
  // The pads share one builder and differ in kind, bomb colour and glow, so they need a lambda
  // where the other templates pass their function directly.
  Templates::Register(combat_paths::RegularPad, [](Runtime& rt) {
    return Pad(rt, "RegularPad", BombTypes::Regular, {0.1f, 0.1f, 0.12f}, {1.f, 0.55f, 0.15f, 0.8f});
  });
  Templates::Register(combat_paths::IcePad, [](Runtime& rt) {
    return Pad(rt, "IcePad", BombTypes::Ice, {0.55f, 0.85f, 1.f}, {0.4f, 0.8f, 1.f, 0.8f});
  });
  Templates::Register(combat_paths::StingerPad, [](Runtime& rt) {
    return Pad(rt, "StingerPad", BombTypes::Stinger, kStingerPurple, {1.f, 0.9f, 0.2f, 0.8f});
  });
  Templates::Register(combat_paths::HealingKit, HealingKitTemplate);
  Templates::Register(combat_paths::HealingSerum, HealingSerum);
  Templates::Register(combat_paths::Bullet, BulletTemplate);
  Templates::Register(combat_paths::BulletHit, BulletHitFx);
  Templates::Register(combat_paths::StatueGun, StatueGun);
  Templates::Register(combat_paths::IceBlock, IceBlock);
  Templates::Register(combat_paths::Explosion, Explosion);
  Templates::Register(combat_paths::FrostBurst, FrostBurst);
  Templates::Register(combat_paths::StingerBlast, StingerBlast);
  Templates::Register(combat_paths::StingerDetonation, StingerDetonation);
}

// --- the combatant rig -------------------------------------------------------------------------

AnimatorController* AttachCharacterAnimator(Runtime& rt, GameObject& root) {
  auto* anim = root.AddComponent<animation::Animator>();
  anim->SetController(animation::CharacterController());
  auto* ac = root.AddComponent<AnimatorController>();
  ac->animator = anim;
  std::shared_ptr<CharactersData> catalogue;
  try {
    // A catalogue that fails to load leaves the override list empty, and the animator still works
    // with its base controller.
    catalogue = rt.assets().Get<CharactersData>("Characters");
  } catch (const std::exception& e) {
    Log::Errorf("[Characters] {}", e.what());  // the body keeps the base animations
  }
  // One override is added for each character in catalogue order, so a position in this list is the
  // character's catalogue index. Skipping an entry would shift every later character to the wrong
  // animations.
  if (catalogue)
    for (int i = 0; i < catalogue->GetCharactersCount(); ++i)
      ac->animatorOverrideControllers.push_back(
          animation::CharacterOverrides(catalogue->GetCharacterInfoWithIndex(i).model.animationStyle));
  return ac;
}

// Call once per combatant, after its Controller has been added: the controller is looked up here
// at the start. Without one the rig is still built and returned, but the links at the end are
// skipped. The origin is taken to be at the feet.
CombatantRig AttachCombatantRig(GameObject& root, Color bodyColor, bool isHuman) {
  Runtime& rt = root.runtime();
  RegisterCombatTemplates();
  CombatantRig rig;
  auto* ctrl = root.GetComponent<Controller>();
  root.SetTag(isHuman ? tags::Player : tags::Bot);
  root.SetLayer(isHuman ? layers::Player : layers::Bot);

  auto* body = Mesh(&root, MeshShape::Capsule(0.4f, 1.8f), bodyColor);
  // Half the capsule's height of 1.8, so the body stands on the origin. The collider below uses
  // the same centre, and the two have to change together.
  body->meshOffset = {0, 0.9f, 0};
  GameObject* eyes = Child(rt, &root, "Visor", {0, 1.45f, 0.33f});
  Mesh(eyes, MeshShape::Box({0.5f, 0.16f, 0.12f}), {0.1f, 0.12f, 0.16f})->material.smoothness = 0.9f;
  root.AddComponent<CapsuleCollider>(0.4f, 1.8f)->SetCenter({0, 0.9f, 0});
  // Kinematic, so blasts and collisions do not push the combatant; its movement comes from code.
  root.AddComponent<Rigidbody>()->SetKinematic(true);

  // Health and its floating bar (1 bar pixel = 1 cm).
  auto* hm = root.AddComponent<HealthManager>();
  GameObject* bar = Child(rt, &root, "HealthBar", {0, 2.3f, 0});
  // The children can then be sized in pixels: the 130 by 22 frame comes out 1.3 by 0.22 units.
  bar->transform().SetLocalScale(Vec3(0.01f));
  GameObject* frame = Child(rt, bar, "Frame");
  auto* fs = frame->AddComponent<SpriteRenderer>();
  fs->shape = SpriteShape::Square;
  fs->size = {130, 22};
  fs->color = {0.08f, 0.08f, 0.1f, 0.85f};
  GameObject* fill = Child(rt, frame, "Fill");
  auto* fls = fill->AddComponent<SpriteRenderer>();
  fls->shape = SpriteShape::Square;
  auto* bf = fill->AddComponent<HealthBarFill>();
  bf->sprite = fls;
  bf->frameSprite = fs;
  // The health manager gets three handles at different depths: the fill, the frame that holds it,
  // and the outer bar object, which takes both along when it is switched.
  hm->HealthFillImage = bf;
  hm->HealthBarContainer = &frame->transform();
  hm->healthBar = bar;
  hm->healingKit = combat_paths::HealingKit;
  hm->onBoardingLevel = Persisted(rt, "onBoardingLevel");
  GameObject* regen = Child(rt, &root, "RegenerateParticle", {0, 1.f, 0});
  auto* rp = Particles(regen, {0.9f, 1.f, 0.9f, 0.9f}, {0.3f, 0.95f, 0.45f, 0.f}, 50);
  rp->looping = true;
  rp->rateOverTime = 20;
  rp->shapeRadius = 0.5f;
  rp->gravityModifier = -0.15f;
  regen->SetActive(false);
  hm->regenerateHealthParticle = regen;
  rig.health = hm;

  // Throwing rig: base (yaw), turret (pitch) and the fire point at the base's pivot.
  auto* wc = root.AddComponent<WeaponController>();
  wc->cooldown = 0.2f;
  // Turret and fire point are siblings under the base. Yaw therefore turns both, while pitching
  // the turret leaves the fire point where it is.
  GameObject* base = Child(rt, &root, "CannonBase", {0, 1.3f, 0});
  GameObject* turret = Child(rt, base, "Turret");
  GameObject* firePoint = Child(rt, base, "FirePoint");
  wc->cannonBase = &base->transform();
  wc->turret = &turret->transform();
  wc->firePoint = &firePoint->transform();
  GameObject* hand = Child(rt, &root, "Hand", {0.45f, 1.2f, 0.15f});
  wc->anim = &hand->transform();
  const Color handColors[3] = {{0.08f, 0.08f, 0.1f}, kStingerPurple, {0.55f, 0.85f, 1.f}};
  // The colours and kinds run in parallel and set the order of bombInHand: 0 regular, 1 stinger, 2
  // ice. Reorder both arrays together, along with whatever indexes that list.
  const BombTypes handKinds[3] = {BombTypes::Regular, BombTypes::Stinger, BombTypes::Ice};
  for (int i = 0; i < 3; ++i) {
    GameObject* m = Child(rt, hand, "BombInHand");
    Mesh(m, MeshShape::Sphere(0.18f), handColors[i]);
    if (Shown()) {
      AddBombDetails(rt, m, handKinds[i], 0.18f, false);
      AddKindMark(rt, &m->transform(), handKinds[i], {0, 0.5f, 0}, 0.28f);
    }
    m->SetActive(false);
    wc->bombInHand.push_back(m);
  }
  GameObject* fov = Child(rt, &root, "FieldOfView", {0, 0.05f, 0});
  fov->transform().SetLocalEulerAngles({90, 0, 0});
  auto* fr = fov->AddComponent<SpriteRenderer>();
  fr->shape = SpriteShape::Ring;
  fr->billboard = false;
  fr->size = {12.f, 12.f};
  fr->texture = RangeTexture();
  fr->color = isHuman ? range_colors::PlayerNormal : range_colors::BotNormal;
  wc->fieldOfView = fov;
  if (Shown()) {
    fov->AddComponent<RangeFade>()->players = isHuman;
    AddContactShadow(rt, &root.transform(), 0.55f, 0.5f);
    // The player glows through statues and props that stand between it and the camera.
    if (isHuman) root.AddComponent<SeeThroughGlow>();
  }
  // The range's own colours are kept too, so the next recolour returns to the new normal colour.
  wc->applyFieldOfViewColor = [fr, view = Ref<GameObject>(fov)](Color c) {
    fr->color = c;
    // The FieldView is not added here, so it is looked up at each recolour, which picks up one
    // attached later. The Ref yields null once the object is gone, and the lookup is then skipped.
    if (GameObject* v = view.get())
      if (auto* fv = v->GetComponent<FieldView>()) fv->ApplyColors(c);
  };
  GameObject* aim = Child(rt, &root, "CannonInterface");
  auto* ci = aim->AddComponent<BotCannonInterface>();
  ci->weapon = wc;
  ci->initialFireAngle = 45;
  GameObject* arc = Child(rt, base, "ProjectileArc");
  auto* lr = arc->AddComponent<LineRenderer>();
  lr->useWorldSpace = false;
  lr->startWidth = 0.1f;
  lr->endWidth = 0.05f;
  lr->startColor = lr->endColor = isHuman ? Color{1.f, 1.f, 1.f, 0.9f} : Color{1.f, 0.6f, 0.3f, 0.8f};
  auto* pa = arc->AddComponent<ProjectileArc>();
  pa->lineRenderer = lr;
  wc->projectileArc = pa;
  arc->transform().SetParent(&aim->transform(), true);  // shown only while armed, with the aiming
  // Reparenting keeps the world pose; this line then pins the arc to the base's pivot, where the
  // fire point is too, so that the drawn curve starts where the bomb leaves.
  arc->transform().SetPosition(base->transform().position());
  // Created without a parent, so the target stays put when the combatant moves or turns. It also
  // does not go away with the combatant's hierarchy; rig.aimCursor is the caller's handle to it.
  // It starts 5 units ahead.
  GameObject* cursor = rt.CreateObject(std::string(root.name()) + "_AimCursor");
  cursor->transform().SetPosition(root.transform().position() + root.transform().forward() * 5.f);
  ci->targetCursorMove = &cursor->transform();
  // Switched off only after cursor and arc are in place. The weapon receives this object as
  // cannonInterface, and activating it shows the arc as well.
  aim->SetActive(false);
  wc->cannonInterface = aim;
  // Required, unlike the sounds and persisted values: a failure to load is not caught here and
  // ends the whole call.
  wc->bombData = rt.assets().Get<BombData>("Bombs");
  rig.weapon = wc;
  rig.aim = ci;
  rig.aimCursor = cursor;

  // Pickup trigger.
  GameObject* touch = Child(rt, &root, "Interaction", {0, 0.6f, 0});
  // The pickup trigger has its own child and layer, so it can meet pads and kits without changing
  // how the body on the root collides.
  touch->SetLayer(layers::Reach);
  touch->AddComponent<SphereCollider>(0.6f, true);
  auto* ih = touch->AddComponent<InteractionHandler>();
  ih->controller = ctrl;
  ih->onBoardingLevel = Persisted(rt, "onBoardingLevel");
  ih->PickUpHealth = Sound(rt, "Heal");
  ih->PickUpBomb = Sound(rt, "Pickup");
  rig.interaction = ih;

  // Ice block, hidden until frozen.
  auto* icv = root.AddComponent<IceCubeVfx>();
  // Needs the registration done at the top of this function, since the block is found by its path.
  // Each combatant owns its copy, and being a child it moves along.
  GameObject* block = Templates::Instantiate(combat_paths::IceBlock, &root.transform());
  block->transform().SetLocalPosition(Vec3(0));
  block->SetActive(false);
  icv->iceCubeVfx = block;
  rig.ice = icv;

  // The reverse links: the parts were given the controller or the root above, and now the
  // controller learns of its parts.
  if (ctrl) {
    ctrl->myHealthManager = hm;
    ctrl->myWeaponController = wc;
    ctrl->MyInteractionHandler = ih;
    ctrl->iceCubeVfx = icv;
    ctrl->soundData = std::make_shared<SoundMetaData>(Sound(rt, "Death"));
  }
  return rig;
}

// --- the sparring combatant ----------------------------------------------------------------------

SparringCombatant::SparringCombatant() {
  // The name must match the strings passed to Invoke and CancelInvoke below; a mismatch would
  // break the second throw or its cancelling.
  RegisterInvokable("DoubleFire", [this] { PlayerFire(); });
}

void SparringCombatant::OnHealthCollected(int healAmount) {
  if (myHealthManager) myHealthManager->HealPlayer(healAmount);
}

void SparringCombatant::OnWeaponEquiped(BombTypes bombType) {
  if (myWeaponController) myWeaponController->EnableFire(bombType);
}

// Can be called when nothing is armed: the weapon is only disabled if active, but the throw count
// and the pending throw are cleared either way. A throw left over from the old weapon would
// otherwise go off with the next one.
void SparringCombatant::OnDisableWeapon() {
  if (myWeaponController && myWeaponController->fireActive) myWeaponController->DisableFire();
  casheBombsEquip = 0;
  CancelInvoke("DoubleFire");
}

void SparringCombatant::PlayerFire() {
  // Repeated on the delayed call too, since the combatant may have been disarmed, frozen or killed
  // in the meantime. Returning here schedules nothing further, so the series ends.
  if (!myWeaponController || !myWeaponController->fireActive || isKilled || frozen) return;
  myWeaponController->Fire();
  ++casheBombsEquip;
  // With bombsToEquip at 2, the first throw makes the count 1 and schedules another; the second
  // makes it 2 and disarms. The 0.25 s wait is longer than the 0.2 s cooldown set by
  // AttachCombatantRig, so the weapon is ready again.
  if (casheBombsEquip < bombsToEquip) Invoke("DoubleFire", 0.25f);
  else OnDisableWeapon();
}

// Both hit handlers come through here. Any hit disarms, even one that does no lasting harm, and
// the death test comes last so it sees the reduced health. The isKilled test keeps later hits on a
// dead combatant from eliminating it twice.
void SparringCombatant::Damage(float damage, Controller* bombOwner) {
  ++hitsTaken;
  lastDamage = damage;
  if (myHealthManager) myHealthManager->ApplyDamage(damage, level.get());
  if (IsWeaponEquiped()) OnDisableWeapon();
  if (myHealthManager && myHealthManager->HealthEnd() && !isKilled) Eliminate(bombOwner);
}

void SparringCombatant::Eliminate(Controller* bombOwner) {
  // Set before the calls below, so that anything they trigger already sees this combatant as dead.
  isKilled = true;
  // Drops a pending thaw, which would otherwise still run on the eliminated combatant.
  CancelInvoke("UnFreezeCharacter");
  // Ranking and the bot count are skipped when no GameManager exists, as in a scene without a
  // match; the attacker's health ability further down does not depend on it.
  if (auto gm = GameManager::Instance) {
    gm->SetPlayerRank(this);
    if (CompareTag("Bot"))
      if (auto* roster = gm->botHandler.get()) roster->OnBotKilled();
  }
  if (bombOwner) bombOwner->ApplyHealthAbility();
}

// The bullet flag is not used: bullets and bombs raise the same counter and hurt alike.
void SparringCombatant::OnExplosiveBombHit(float damage, bool bullet, Controller* bombOwner) {
  ++explosiveHits;
  Damage(damage, bombOwner);
}

void SparringCombatant::OnIceBombHit(float damage, float freezeTime, Controller* bombOwner) {
  ++iceHits;
  Damage(damage, bombOwner);
  // Runs after the damage so that a killing hit does not freeze the body. The base class gets the
  // same values and handles the freeze.
  if (!isKilled) Controller::OnIceBombHit(damage, freezeTime, bombOwner);
}

// Two flags change together here and in UnFreezeCharacter: frozen is what PlayerFire tests,
// isFreeze is set beside it. Setting just one would leave the combatant half frozen.
void SparringCombatant::FreezeCharacter() {
  frozen = true;
  isFreeze = true;
  if (iceCubeVfx) iceCubeVfx->SetPosAndScale(true);
}

void SparringCombatant::UnFreezeCharacter() {
  frozen = false;
  isFreeze = false;
  if (iceCubeVfx) iceCubeVfx->SetPosAndScale(false);
}

}  // namespace scenes
