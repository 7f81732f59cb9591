/*
 * Stages a fight that runs by itself, with no input read. Build sets up the arena, the fighters
 * and the statue, then hands them to one director component. From then on the director's Update
 * does the work: it revives, aims, arms and fires for each pair, renews the freeze, and moves the
 * runner the statue shoots at. All timing is kept as absolute values of Time::time(), and the
 * director holds Refs, so a fighter that is gone is skipped.
 */
#include "scenes/demos/CombatDemo.h"

#include <cmath>
#include <vector>

#include "bombs/BombCollection.h"
#include "bombs/CannonInterface.h"
#include "bombs/ShootingGun.h"
#include "bombs/WeaponController.h"
#include "combatants/HealthManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/tween/Tween.h"
#include "scenes/arena/Arena.h"
#include "scenes/templates/CombatTemplates.h"

namespace scenes {
using namespace engine;

namespace {

// One thrower and its target. period is the pause in seconds from a throw to the next arming, and
// phase is the clock time of the first arming, which staggers the pairs.
struct Duel {
  Ref<SparringCombatant> thrower, target;
  BombTypes kind;
  float period, phase;
};

// Keeps the show going: arms each thrower in turn, aims at its target and throws; heals whoever
// fell; keeps one combatant frozen; sends the statue's bullets at a runner.
class CombatDirector : public Component {
 public:
  std::vector<Duel> duels;
  Ref<SparringCombatant> frozen;
  Ref<ShootingGun> statue;
  Ref<GameObject> runner;
  float nextShot = 1.f;
  // Runs parallel to duels: entry i is the time at which duel i may arm next.
  std::vector<float> nextThrow;

  void Update() override {
    float t = Time::time();
    // Filled on the first Update, since duels is assigned after the component is added. The list
    // must keep its length afterwards.
    if (nextThrow.size() != duels.size())
      for (auto& d : duels) nextThrow.push_back(d.phase);
    for (size_t i = 0; i < duels.size(); ++i) {
      Duel& d = duels[i];
      SparringCombatant* a = d.thrower.get();
      SparringCombatant* b = d.target.get();
      if (!a || !b) continue;
      // Both fighters are topped up below 25 health, not just after a fall, so neither stays out
      // of the show.
      for (SparringCombatant* c : {a, b})
        if (c->isKilled || c->myHealthManager->PlayerHealth < 25) {
          c->isKilled = false;
          c->myHealthManager->HealPlayer(100);
        }
      // Aim a little short so regular and ice bombs land and blast, stingers settle and chase.
      Vec3 aim = b->transform().position() + glm::normalize(a->transform().position() - b->transform().position()) * 0.8f;
      // The cursor follows the target every frame, armed or not. For red at x -7 and blue at x
      // -1.5 the aim lies at x -2.3, which is 0.8 towards the thrower.
      if (auto* ci = a->myWeaponController->cannonInterface->GetComponent<BotCannonInterface>())
        ci->targetCursorMove->SetPosition(aim);
      // Arming and firing are separate steps at least 0.4 seconds apart. Red arms at 0.3, fires at
      // about 0.7, and is then due again at 0.7 + 2.6 = 3.3, so its shots come about 3 seconds
      // apart.
      if (t >= nextThrow[i] && !a->IsWeaponEquiped()) {
        a->OnWeaponEquiped(d.kind);
        a->myWeaponController->SetTargetWithAngle(aim, 45);
      } else if (t >= nextThrow[i] + 0.4f && a->IsWeaponEquiped()) {
        a->PlayerFire();
        nextThrow[i] = t + d.period;
      }
    }
    // Polled each frame, so the freeze is applied again as soon as it has worn off.
    if (auto* f = frozen.get())
      if (!f->frozen) f->OnIceBombHit(0, 6.f, nullptr);
    if (auto* r = runner.get()) {
      // A circle of radius 3 around (6, 0, -6) at 0.6 radians a second, about 10.5 seconds a lap.
      float s = t * 0.6f;
      r->transform().SetPosition({6.f + std::cos(s) * 3.f, 0, -6.f + std::sin(s) * 3.f});
      if (auto* g = statue.get(); g && t > nextShot) {
        g->ShootBullet(&r->transform());
        nextShot = t + 2.2f;
      }
    }
  }
};

// Creates a fighter on the given spot, facing yaw degrees. Health is written last, once the rig is
// attached.
SparringCombatant* Fighter(Runtime& rt, const char* name, Vec3 at, float yaw, Color c) {
  ConstructionScope scope(rt);
  GameObject* go = rt.CreateObject(name);
  go->transform().SetPosition(at);
  go->transform().SetEulerAngles({0, yaw, 0});
  auto* f = go->AddComponent<SparringCombatant>();
  AttachCombatantRig(*go, c);
  f->myHealthManager->PlayerHealth = 100;
  return f;
}

void Build(Runtime& rt) {
  // Has to come before the first Instantiate below, which looks pads and statue up by path.
  RegisterCombatTemplates();
  // Added only if absent, so building the scene again does not add a second one.
  if (!rt.GetSystem<tween::TweenSystem>()) rt.AddSystem<tween::TweenSystem>();
  RenderSettings::Reset();
  RenderSettings::ambientLight = {0.42f, 0.46f, 0.54f, 1.f};
  GameObject* sun = rt.CreateObject("Sun");
  sun->transform().SetEulerAngles({50, -30, 0});
  auto* light = sun->AddComponent<Light>();
  light->intensity = 1.05f;
  light->shadowDistance = 40.f;
  BuildArena(rt);

  // Pads of the three kinds along the front.
  const char* pads[] = {combat_paths::RegularPad, combat_paths::IcePad, combat_paths::StingerPad};
  for (int i = 0; i < 3; ++i) Templates::Instantiate(pads[i], Placement{{-3.f + 3.f * i, 0, 3.f}, {}});

  auto* director = rt.CreateObject("CombatDirector")->AddComponent<CombatDirector>();
  auto* red = Fighter(rt, "RedThrower", {-7, 0, -2}, 90, {0.9f, 0.25f, 0.2f});
  auto* blue = Fighter(rt, "BlueTarget", {-1.5f, 0, -2}, -90, {0.2f, 0.45f, 0.95f});
  auto* green = Fighter(rt, "GreenThrower", {-6, 0, -9}, 60, {0.25f, 0.8f, 0.3f});
  auto* pink = Fighter(rt, "PinkTarget", {-1, 0, -8}, -120, {0.95f, 0.45f, 0.7f});
  auto* yellow = Fighter(rt, "YellowThrower", {4, 0, 2}, 200, {0.95f, 0.8f, 0.2f});
  // Plays two parts: the director keeps this fighter frozen, and it is also the target of the
  // stinger throws.
  auto* frozen = Fighter(rt, "FrozenOne", {1.5f, 0, -4}, 180, {0.6f, 0.4f, 0.9f});
  director->duels = {{red, blue, BombTypes::Regular, 2.6f, 0.3f},
                     {green, pink, BombTypes::Ice, 3.1f, 1.0f},
                     {yellow, frozen, BombTypes::Stinger, 6.f, 0.6f}};
  director->frozen = frozen;

  GameObject* statue = Templates::Instantiate(combat_paths::StatueGun, Placement{{6, 0, 2}, math::Euler(0, 180, 0)});
  director->statue = statue->GetComponent<ShootingGun>();
  director->runner = &Fighter(rt, "Runner", {6, 0, -6}, 0, {0.9f, 0.55f, 0.15f})->gameObject();

  GameObject* cam = rt.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  auto* c = cam->AddComponent<Camera>();
  c->fieldOfView = 55.f;
  c->farClipPlane = 300.f;
  cam->transform().SetPosition({-1, 10.5f, 10.5f});
  cam->transform().LookAt({-0.5f, 0, -3.5f});
}

}  // namespace

void RegisterCombatDemo(Runtime& rt) { rt.scenes().Register("CombatDemo", {Build, {}}); }

}  // namespace scenes
