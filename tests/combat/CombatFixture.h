/*
 * Shared ground for the combat tests: a Runtime with physics, tweens, game layers and combat
 * templates, plus an analytics service that keeps its events in memory. Tests place combatants
 * with Combatant, advance time with Run and read the outcome from the objects or from
 * CountingCombatant's tallies. SetUp and TearDown both clear the global GameManager, so no match
 * leaks from one test into another.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "architecture/db/DBInt.h"
#include "bombs/WeaponController.h"
#include "combatants/Controller.h"
#include "combatants/HealthManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "match/GameManager.h"
#include "scenes/arena/GameLayers.h"
#include "scenes/templates/CombatTemplates.h"
#include "services/AnalyticsService.h"
#include "support/TestArena.h"

namespace combattest {

// Counts what reaches the hit entry points and freezes through the base body.
class CountingCombatant : public Controller {
 public:
  int healed = 0, equipped = 0, explosive = 0, ice = 0, disarms = 0, freezes = 0, unfreezes = 0;
  float lastDamage = 0;
  bool lastBullet = false;
  Controller* lastOwner = nullptr;
  BombTypes lastKind = BombTypes::Regular;
  void OnHealthCollected(int amount) override { healed += amount; }
  // Arms the weapon as well as counting, because the pickup tests depend on the combatant really
  // being armed afterwards.
  void OnWeaponEquiped(BombTypes k) override {
    ++equipped;
    lastKind = k;
    if (myWeaponController) myWeaponController->EnableFire(k);
  }
  // Records the hit without calling the base, so this override takes no health away.
  void OnExplosiveBombHit(float d, bool bullet, Controller* owner) override {
    ++explosive;
    lastDamage = d;
    lastBullet = bullet;
    lastOwner = owner;
  }
  void OnIceBombHit(float d, float freezeTime, Controller* owner) override {
    ++ice;
    lastDamage = d;
    lastOwner = owner;
    // The base runs the freeze and calls back into OnDisableWeapon, FreezeCharacter and
    // UnFreezeCharacter below, which is how those counters move after an ice hit.
    Controller::OnIceBombHit(d, freezeTime, owner);
  }
  void OnDisableWeapon() override {
    ++disarms;
    if (myWeaponController) myWeaponController->DisableFire();
    casheBombsEquip = 0;
  }
  void FreezeCharacter() override {
    ++freezes;
    isFreeze = true;
  }
  void UnFreezeCharacter() override {
    ++unfreezes;
    isFreeze = false;
  }
};

class CombatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::Instance.reset();
    analytics = std::make_shared<services::MemoryAnalyticsService>();
    services::SetAnalytics(analytics);
    // Equal to the default dt of Run, so a frame there is as long as a physics step.
    rt.time().fixedDeltaTime = 1.f / 50.f;
    physics = rt.AddSystem<engine::PhysicsWorld>();
    scenes::NameGameLayers();
    scenes::ConfigureLayerCollisions(*physics);
    rt.AddSystem<engine::tween::TweenSystem>();
    scenes::RegisterCombatTemplates();
  }
  void TearDown() override {
    services::SetAnalytics(nullptr);
    GameManager::Instance.reset();
  }

  // Returns the Runtime's shared asset, so a value written through it is seen by game code that
  // reads the same asset.
  std::shared_ptr<BaseArchitecture::Variables::DBInt> Persisted(const std::string& name) {
    return rt.assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/" + name);
  }

  // A fully rigged combatant of type T standing at `at`.
  template <class T = scenes::SparringCombatant>
  T* Combatant(const std::string& name, engine::Vec3 at, bool human = false) {
    // Stays open until the return, so position, component and rig are all in place before it
    // closes.
    engine::ConstructionScope scope(rt);
    auto* go = rt.CreateObject(name);
    go->transform().SetPosition(at);
    auto* c = go->AddComponent<T>();
    scenes::AttachCombatantRig(*go, {0.3f, 0.5f, 0.9f}, human);
    return c;
  }

  engine::GameObject* Ground() { return testsupport::FlatGround(rt); }

  GameManager* Match() { return testsupport::MatchController(rt); }

  // The added 0.5 rounds to the nearest frame: 2.9 s at 0.02 s is 145 frames even if the float
  // division lands just under it.
  void Run(float seconds, float dt = 1.f / 50.f) { rt.RunFrames(int(seconds / dt + 0.5f), dt); }

  engine::Runtime rt;
  engine::PhysicsWorld* physics = nullptr;
  std::shared_ptr<services::MemoryAnalyticsService> analytics;
};

}  // namespace combattest
