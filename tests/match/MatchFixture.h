/*
 * Gives match tests a GameManager with its shared variables, level table, analytics and
 * combatants, and no scene to load. A test calls Match, which sets the level, wires the controller
 * and fills human and botList; it then runs frames, raises onGameStart and reports falls. Results
 * are read from the shared variables and from the analytics kept in memory. The ad service is
 * optional and has to be added before Match if its calls are to be counted.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "architecture/variables/Int.h"
#include "combatants/Controller.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "match/GameManager.h"
#include "match/LevelData.h"
#include "services/AnalyticsService.h"
#include "services/MediationHandler.h"

namespace matchtest {

// The smallest combatant: it only has to be told apart and marked killed.
class FixtureCombatant : public Controller {
 public:
  // The overrides are empty, so hits, pickups and freezing leave no trace on a combatant.
  void OnHealthCollected(int) override {}
  void OnWeaponEquiped(BombTypes) override {}
  void OnExplosiveBombHit(float, bool, Controller*) override {}
  void OnDisableWeapon() override {}
  void FreezeCharacter() override {}
  void UnFreezeCharacter() override {}
};

// Records what the match asks of the ad service.
class CountingMediation : public MediationHandler {
 public:
  // The ready flags are the answers a test chooses before the match is built, and the counters
  // hold what was asked for.
  bool interstitialReady = false, rewardedReady = false;
  int interstitialLoads = 0, rewardedLoads = 0;
  bool IsInterstitialAdReady() override { return interstitialReady; }
  bool IsRewardedAdReady() override { return rewardedReady; }
  void LoadInterstitial() override { ++interstitialLoads; }
  void LoadRewardedVideo() override { ++rewardedLoads; }
  void ShowInterstitial() override {}
  // The callback is dropped, so no reward is ever granted here.
  void ShowRewardedVideo(std::function<void()>) override {}
  void SetRewardedPlacement(RewardedPlacement) override {}
  void RemoveBannerAds() override {}
};

// Levels are numbered from 1 and are all alike, with brain 0 for every bot and 4 regular bombs.
// The bot count here is separate from the one given to Match, which registers its own.
inline std::shared_ptr<LevelData> Table(int levels, int botsPerLevel = 3) {
  auto t = std::make_shared<LevelData>();
  for (int i = 0; i < levels; ++i) {
    LevelInformation l;
    l.level = i + 1;
    l.TypeOfAiToSpawn.assign(size_t(botsPerLevel), 0);
    l.bombSpawningData.push_back({BombTypes::Regular, 4});
    t->levelInfo.push_back(l);
  }
  return t;
}

// A match controller with its shared assets, memory analytics and a recording ad service.
class MatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The instance is static and may still refer to a controller from an earlier test.
    GameManager::Instance.reset();
    analytics = std::make_shared<services::MemoryAnalyticsService>();
    services::SetAnalytics(analytics);
    rt.AddSystem<engine::tween::TweenSystem>();
    currentLevel = std::make_shared<BaseArchitecture::Variables::DBInt>();
    // The key has to be set before Match calls SetValue, since the level is stored under it.
    currentLevel->Key = "currentLevel";
    currentLevel->name = "currentLevel";
    playerRank = std::make_shared<BaseArchitecture::Variables::Int>();
    cacheAbilityCurrency = std::make_shared<BaseArchitecture::Variables::Int>();
    onGameStart = std::make_shared<BaseArchitecture::Events::GameEvent>();
    levels = Table(12);
  }
  // The analytics service is set globally, so it is taken out again when the test ends.
  void TearDown() override { services::SetAnalytics(nullptr); }

  CountingMediation* AddMediation() {
    engine::ConstructionScope scope(rt);
    return rt.CreateObject("Ads")->AddComponent<CountingMediation>();
  }

  // A match at `level` with the human and `bots` bots registered.
  GameManager* Match(int level, int bots) {
    // The level is set before the controller exists, so the controller finds the right one as it
    // starts.
    currentLevel->SetValue(level);
    // The scope lasts until the method returns, so the controller's fields and its players are
    // filled in while it is open.
    engine::ConstructionScope scope(rt);
    auto* go = rt.CreateObject("GameManager");
    auto* gm = go->AddComponent<GameManager>();
    gm->currentLevel = currentLevel;
    gm->levelData = levels;
    gm->playerRank = playerRank;
    gm->cacheAbilityCurrency = cacheAbilityCurrency;
    gm->OnGameStart = onGameStart;
    human = rt.CreateObject("Player")->AddComponent<FixtureCombatant>();
    gm->mainPlayer = human;
    // A second call starts a new list, so botList and human refer to the latest match.
    botList.clear();
    for (int i = 0; i < bots; ++i) {
      botList.push_back(rt.CreateObject("Bot" + std::to_string(i))->AddComponent<FixtureCombatant>());
      gm->players.push_back({botList.back(), 0});
    }
    // The human comes after the bots, so players[i] is botList[i] and the last entry is the human.
    gm->players.push_back({human, 0});
    return gm;
  }
  // Adding 0.5 rounds to the nearest frame, so a quotient that comes out just under a whole number
  // loses none: 65 s at 0.05 is 1300 frames.
  void Run(float seconds, float dt = 1.f / 30.f) { rt.RunFrames(int(seconds / dt + 0.5f), dt); }
  size_t CountDesign(const std::string& id) const {
    size_t n = 0;
    // Adds 1 for an id that is equal in full; a shared beginning does not count.
    for (auto& d : analytics->DesignIds()) n += d == id;
    return n;
  }

  engine::Runtime rt;
  std::shared_ptr<services::MemoryAnalyticsService> analytics;
  std::shared_ptr<BaseArchitecture::Variables::DBInt> currentLevel;
  std::shared_ptr<BaseArchitecture::Variables::Int> playerRank, cacheAbilityCurrency;
  std::shared_ptr<BaseArchitecture::Events::GameEvent> onGameStart;
  std::shared_ptr<LevelData> levels;
  // These point at components that belong to rt's objects, so they must not be used after those
  // objects are destroyed.
  FixtureCombatant* human = nullptr;
  std::vector<FixtureCombatant*> botList;
};

}  // namespace matchtest
