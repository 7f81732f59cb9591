/*
 * Gives tests a runtime stepped by hand, with recorded analytics and, on request, simulated ads.
 * The services are set through global setters before the system is added to the runtime, and
 * cleared again afterwards, so neither carries over to the next test. Ads are installed by a
 * separate call, which lets a test choose its own settings first. Simulated time then advances
 * frame by frame, and the recorded events are read back by id.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/Runtime.h"
#include "services/AdService.h"
#include "services/AnalyticsService.h"
#include "services/DeviceReachability.h"
#include "services/LocalAdNetwork.h"
#include "services/MediationHandler.h"
#include "services/ServicesSystem.h"

namespace testutil {

// A runtime with in-memory analytics and a local ad network with quick, predictable timings.
class ServicesTest : public ::testing::Test {
 protected:
  static services::AdsSettings QuickAds() {
    services::AdsSettings s;
    s.initDelay = 0.1f;
    s.loadLatencyMin = s.loadLatencyMax = 0.5f;
    s.fillRate = 1;
    s.interstitialLength = 2;
    s.interstitialClosableAfter = 1;
    s.rewardedLength = 3;
    s.headlessCloseEarlyAfter = 1;
    return s;
  }
  void SetUp() override {
    analytics = std::make_shared<services::MemoryAnalyticsService>();
    services::SetAnalytics(analytics);
    services::DeviceReachability::Set(services::NetworkReachability::ReachableViaLocalAreaNetwork);
    rt.AddSystem<services::ServicesSystem>(rt);
  }
  void InstallAds(services::AdsSettings s) {
    network = std::make_shared<services::LocalAdNetwork>(s);
    services::SetAds(network);
  }
  void TearDown() override {
    services::SetAds(nullptr);
    services::SetAnalytics(nullptr);
    services::DeviceReachability::Set(services::NetworkReachability::ReachableViaLocalAreaNetwork);
  }
  // Adding 0.5 rounds to the nearest frame count: 1 second at the default step is 20 frames, even
  // if the division lands just under 20.
  void Run(float seconds, float dt = 1.f / 20.f) { rt.RunFrames(int(seconds / dt + 0.5f), dt); }
  size_t CountDesign(const std::string& id) const {
    auto ids = analytics->DesignIds();
    return size_t(std::count(ids.begin(), ids.end(), id));
  }
  // Game times at which a design event was sent.
  std::vector<double> TimesOf(const std::string& id) const {
    std::vector<double> out;
    // Record i and game time i belong to the same event, so the two lists must stay equally long.
    for (size_t i = 0; i < analytics->records.size(); ++i)
      if (analytics->records[i]["kind"] == "design" && analytics->records[i]["id"] == id)
        out.push_back(analytics->gameTimes[i]);
    return out;
  }

  // The runtime goes first, so components let go of the services before those are freed.
  std::shared_ptr<services::MemoryAnalyticsService> analytics;
  std::shared_ptr<services::LocalAdNetwork> network;
  engine::Runtime rt;
};

}  // namespace testutil
