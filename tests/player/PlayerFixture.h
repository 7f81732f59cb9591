/*
 * Shared setup for the player tests: a tutorial double that records calls, and a gtest fixture
 * that owns one engine runtime per test. SetUp clears the process-wide match, tutorial link and
 * input, installs an in-memory analytics service, then adds the physics, tween and animation
 * systems and registers the combat templates, so a test body can build a player straight away.
 * TearDown clears those globals again because they live longer than the fixture.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "architecture/db/DBInt.h"
#include "combatants/PlayerController.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "match/GameManager.h"
#include "scenes/arena/GameLayers.h"
#include "scenes/templates/CombatTemplates.h"
#include "scenes/templates/PlayerTemplate.h"
#include "services/AnalyticsService.h"
#include "support/TestArena.h"

namespace playertest {

// A scripted onboarding that records what the player asked of it.
class FakeOnBoarding : public PlayerOnBoardingLink {
 public:
  int step = 0;
  std::vector<std::string> calls;
  std::vector<engine::Vec3> kits{{3, 0, 3}, {-3, 0, 3}};
  int Steps() const override { return step; }
  void FireBtnInteraction(bool on) override { calls.push_back(on ? "FireBtnOn" : "FireBtnOff"); }
  void LevelOneStepThree() override { calls.push_back("LevelOneStepThree"); }
  void LevelTwoStepTwo() override { calls.push_back("LevelTwoStepTwo"); }
  void LevelTwoStepThree() override { calls.push_back("LevelTwoStepThree"); }
  void LevelTwoStepFour() override { calls.push_back("LevelTwoStepFour"); }
  std::vector<engine::Vec3> HealingKitPositions() const override { return kits; }
};

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::Instance.reset();
    PlayerOnBoardingLink::Instance = nullptr;
    engine::Input::Get().Reset();
    analytics = std::make_shared<services::MemoryAnalyticsService>();
    // The fixture keeps its own pointer to the installed service, so a test can read back the
    // events the player sent.
    services::SetAnalytics(analytics);
    // A fixed step of 0.02 s equals the default frame length of Run.
    rt.time().fixedDeltaTime = 1.f / 50.f;
    physics = rt.AddSystem<engine::PhysicsWorld>();
    scenes::NameGameLayers();
    scenes::ConfigureLayerCollisions(*physics);
    rt.AddSystem<engine::tween::TweenSystem>();
    rt.AddSystem<engine::animation::AnimationSystem>();
    scenes::RegisterCombatTemplates();
    onBoarding = Persisted("onBoardingLevel");
    level = Persisted("currentLevel");
    // A test that needs an earlier tutorial level overwrites this value before it calls Player().
    onBoarding->Value = 5;
    level->Value = 4;
  }
  void TearDown() override {
    // Tests point this at a FakeOnBoarding local to their body, which is already destroyed here,
    // so the pointer must not reach the next test.
    PlayerOnBoardingLink::Instance = nullptr;
    engine::Input::Get().Reset();
    services::SetAnalytics(nullptr);
    GameManager::Instance.reset();
  }

  std::shared_ptr<BaseArchitecture::Variables::DBInt> Persisted(const std::string& name) {
    return rt.assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/" + name);
  }

  engine::GameObject* Ground() { return testsupport::FlatGround(rt); }

  GameManager* Match() { return testsupport::MatchController(rt); }

  // The player template on the ground, started (its first frame has run).
  PlayerController* Player(engine::Vec3 at = engine::Vec3(0, 0.05f, 0)) {
    PlayerController* p = scenes::BuildPlayer(rt, at);
    rt.RunFrames(2);
    return p;
  }

  // Adding 0.5 rounds to the nearest whole frame: 1.1 s at 0.02 s is 55 frames, even if the float
  // division lands just under 55.
  void Run(float seconds, float dt = 1.f / 50.f) { rt.RunFrames(int(seconds / dt + 0.5f), dt); }

  engine::Runtime rt;
  engine::PhysicsWorld* physics = nullptr;
  std::shared_ptr<services::MemoryAnalyticsService> analytics;
  std::shared_ptr<BaseArchitecture::Variables::DBInt> onBoarding, level;
};

}  // namespace playertest
