/*
 * Each test gets a new runtime whose outcome can be read back from memory. SetUp clears the
 * process-wide singletons, then wires analytics, audio and scenes into the runtime. Load picks the
 * tutorial level and starts the scene, HitWithPlayersBomb drives the script on, and Tutorial and
 * the level variable show what it did.
 */
#pragma once
// The tutorial scene in a quiet runtime of its own: no sound card, an in-memory preference store,
// analytics recorded in memory, the result scene stood in by an empty one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "architecture/db/DBInt.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/storage/Prefs.h"
#include "frontend/PopupsManager.h"
#include "match/GameManager.h"
#include "onboarding/NPCTutorialController.h"
#include "onboarding/OnBoardingManager.h"
#include "onboarding/OnBoardingUiManager.h"
#include "scenes/OnBoardingScene.h"
#include "services/AnalyticsHandler.h"
#include "services/AnalyticsService.h"

class OnBoardingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Statics outlive a test, so a manager left by the previous one is dropped before this scene
    // builds its own.
    GameManager::Instance.reset();
    PlayerOnBoardingLink::Instance = nullptr;
    OnBoardingManager::Instance.reset();
    engine::Input::Get().Reset();
    analytics = std::make_shared<services::MemoryAnalyticsService>();
    services::SetAnalytics(analytics);
    engine::audio::AudioSystem::Options quiet;
    quiet.openDevice = false;
    rt.AddSystem<engine::audio::AudioSystem>(quiet);
    scenes::RegisterOnBoardingScene(rt);
    rt.scenes().Register("WinFailScene", {[](engine::Runtime&) {}, {}});
    rt.random().Seed(7);
    level = rt.assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/onBoardingLevel");
  }
  void TearDown() override {
    engine::Input::Get().Reset();
    services::SetAnalytics(nullptr);
  }

  OnBoardingManager* Load(int onboardingLevel) {
    // Set before the scene loads, since the scene starts on the level stored here.
    level->SetValue(onboardingLevel);
    rt.scenes().LoadSceneNow("BlastaraOnBoarding");
    rt.RunFrames(2);
    // A later scene load replaces the manager, so fetch this pointer again after one.
    return OnBoardingManager::Instance.get();
  }
  std::vector<std::string> Tutorial() const {
    std::vector<std::string> out;
    // rfind from position 0 matches only at the start, making this a prefix test.
    for (auto& id : analytics->DesignIds())
      if (id.rfind("Tutorial:", 0) == 0) out.push_back(id);
    return out;
  }
  // A bomb from the player lands on the bot.
  void HitWithPlayersBomb(NPCTutorialController& bot) {
    OnBoardingManager* m = OnBoardingManager::Instance.get();
    bot.OnExplosiveBombHit(10, false, m ? m->mainPlayer.get() : nullptr);
  }

  // Members are destroyed in reverse order, so the preference store outlives the runtime.
  engine::ScopedPrefStore prefs;
  std::shared_ptr<services::MemoryAnalyticsService> analytics;
  engine::Runtime rt;
  std::shared_ptr<BaseArchitecture::Variables::DBInt> level;
};
