#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/storage/Prefs.h"
#include "preferences/PreferenceHandler.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventoryManager.h"
#include "services/AnalyticsService.h"

namespace testutil {

// An in-memory preference store, in-memory analytics and a runtime on the real assets.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    analytics = std::make_shared<services::MemoryAnalyticsService>();
    services::SetAnalytics(analytics);
  }
  void TearDown() override { services::SetAnalytics(nullptr); }

  std::shared_ptr<PlayerInventoryManager> Profile(engine::Runtime& r) {
    return r.assets().Get<PlayerInventoryManager>("StartingProfile");
  }
  std::shared_ptr<PlayerInventoryManager> Profile() { return Profile(rt); }
  std::string Stored() const { return PreferenceHandler::PlayerProgress.Get(); }
  std::vector<services::Record> Resources() const { return analytics->OfKind("resource"); }

  // The store outlives the runtime, so the profile's last save on unload lands in it.
  engine::ScopedPrefStore prefs;
  std::shared_ptr<services::MemoryAnalyticsService> analytics;
  engine::Runtime rt;
};

}  // namespace testutil
