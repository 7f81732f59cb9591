#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "architecture/db/DBInt.h"
#include "architecture/variables/Int.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/storage/Prefs.h"
#include "progression/GameEndHandler.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/ResultScene.h"
#include "services/AnalyticsService.h"
#include "services/LocalAdNetwork.h"
#include "services/MediationHandler.h"

namespace rewardstest {

// An ad service that answers as told and keeps the rewarded ad's completion for the test to run.
class FakeAds : public MediationHandler {
 public:
  bool interstitialReady = false, rewardedReady = false;
  int rewardedLoads = 0, interstitialLoads = 0, rewardedShows = 0;
  std::vector<float> interstitialShownAt;
  // Empty until a rewarded ad is shown. The fake does not run it, so a test decides when the ad
  // pays, or that it does not.
  std::function<void()> reward;
  RewardedPlacement placement = RewardedPlacement::FreeCoins;
  bool IsInterstitialAdReady() override { return interstitialReady; }
  bool IsRewardedAdReady() override { return rewardedReady; }
  void LoadInterstitial() override { ++interstitialLoads; }
  void LoadRewardedVideo() override { ++rewardedLoads; }
  void ShowInterstitial() override { interstitialShownAt.push_back(engine::Time::time()); }
  void ShowRewardedVideo(std::function<void()> done) override {
    ++rewardedShows;
    reward = std::move(done);
  }
  void SetRewardedPlacement(RewardedPlacement p) override { placement = p; }
  void RemoveBannerAds() override {}
};

// The result scene on the real assets, an in-memory preference store and in-memory analytics; the
// next scenes only count their loads.
class ResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    analytics = std::make_shared<services::MemoryAnalyticsService>();
    services::SetAnalytics(analytics);
    scenes::RegisterResultScene(rt);
    rt.scenes().Register("Blastara", {[this](engine::Runtime&) { ++nextMatchLoads; }, {}});
    profile = rt.assets().Get<PlayerInventoryManager>("StartingProfile");
  }
  void TearDown() override { services::SetAnalytics(nullptr); }

  FakeAds* AddFakeAds() { return rt.CreateObject("Ads")->AddComponent<FakeAds>(); }

  // Rank and level are written before the load so that the scene starts with them. The one frame
  // afterwards lets its objects start, so a test takes over one frame into the scene.
  GameEndHandler* Show(int rank, int level = 1) {
    rt.assets().Get<BaseArchitecture::Variables::Int>("Variables/playerRank")->Value = rank;
    rt.assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/currentLevel")->Value = level;
    rt.scenes().LoadSceneNow("WinFailScene");
    rt.RunFrames(1);
    return rt.FindObjectOfType<GameEndHandler>();
  }
  bool Left(float seconds = 6) {
    // Compares with the count at the time of the call, so it works again in each round of a loop;
    // a load that happened before the call is not noticed.
    int before = nextMatchLoads;
    return rt.RunUntil([&] { return nextMatchLoads > before; }, seconds);
  }
  size_t CountDesign(const std::string& id) const {
    auto ids = analytics->DesignIds();
    return size_t(std::count(ids.begin(), ids.end(), id));
  }

  // Members are destroyed from the last to the first, so the runtime goes while the network, the
  // analytics and the preference store are still alive.
  engine::ScopedPrefStore prefs;
  std::shared_ptr<services::MemoryAnalyticsService> analytics;
  std::shared_ptr<services::LocalAdNetwork> network;  // outlives the runtime's ad facade
  engine::Runtime rt;
  std::shared_ptr<PlayerInventoryManager> profile;
  int nextMatchLoads = 0;
};

}  // namespace rewardstest
