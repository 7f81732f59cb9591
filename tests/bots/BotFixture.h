/*
 * Builds the world that bot tests run in: templates, animation, navigation, a floor and a match
 * already past the onboarding. Tests create a bot, set its decision percentages by hand and arm
 * it, then call the brain directly or let time run.
 */
#pragma once
#include <gtest/gtest.h>

#include "bombs/WeaponController.h"
#include "bots/BotHandler.h"
#include "bots/DetectPlayers.h"
#include "bots/NPCBrain.h"
#include "bots/NPCMovement.h"
#include "bots/NpcController.h"
#include "combatants/HealthManager.h"
#include "engine/animation/Animator.h"
#include "engine/navigation/Navigation.h"
#include "engine/storage/Prefs.h"
#include "match/EnvironmentHandler.h"
#include "scenes/templates/BotsTemplates.h"
#include "tests/combat/CombatFixture.h"

namespace bottest {

// Bots from the real template on a flat floor (physics, no navigation mesh), with a match.
class BotTest : public combattest::CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    scenes::RegisterBotTemplates();
    // A fixed seed makes the chance-based decisions repeat from run to run.
    rt.random().Seed(1234);
    rt.AddSystem<engine::animation::AnimationSystem>();
    nav = rt.AddSystem<engine::NavigationSystem>();
    engine::NavMeshGeometry g;
    g.AddBox({0, -0.5f, 0}, {30, 0.5f, 30}, engine::Quat(1, 0, 0, 0), true);
    nav->Build(g);
    Ground();
    gm = Match();
    gm->currentLevel = Persisted("currentLevel");
    gm->currentLevel->SetValue(5);
    Persisted("onBoardingLevel")->SetValue(4);  // past the onboarding
  }
  NpcController* Bot(engine::Vec3 at = engine::Vec3(0), int brain = -1) {
    engine::GameObject* go = engine::Templates::Instantiate(scenes::bot_paths::NpcBot, engine::Placement{at, {1, 0, 0, 0}});
    auto* npc = go->GetComponent<NpcController>();
    // The default of -1 leaves the brain unset, with zero for its percentages.
    if (brain >= 0) npc->SetupBrain(brain);
    return npc;
  }
  // Profile values set by hand, the rest 0.
  static void Values(NpcController* b, float pickup, float chase, float kit, float dodge, float fov, float sprint = 0,
                     float hit = 0) {
    // Written over in place: the chase time and the current state keep what they had.
    auto& v = b->myAiBrain->myBrainValues;
    v.cannonBallPickup = pickup;
    v.moveTowardsPlayer = chase;
    v.chaseHealingKit = kit;
    v.playerDodgeProbability = dodge;
    v.fovDetectProbability = fov;
    v.sprintProbability = sprint;
    v.hit = hit;
  }
  void Arm(NpcController* b) { b->OnWeaponEquiped(BombTypes::Regular); }

  // Constructed together with the fixture, so it is in place before SetUp sets the persisted
  // values.
  engine::ScopedPrefStore prefs;
  GameManager* gm = nullptr;
  engine::NavigationSystem* nav = nullptr;
};

}  // namespace bottest
