/*
 * Checks the ad demo twice: once inside the test process, where the rewarded ad must appear, be
 * drawn and pay after it has played, and once by running the built program and reading the
 * analytics file it leaves behind. The first looks at live objects and in-memory records, the
 * second only at the exit code and the files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/imgui/ImGuiLayer.h"
#include "scenes/demos/AdsDemo.h"
#include "services/MediationAdsManager.h"
#include "services/ServicesFixture.h"
#include "storage/TempDir.h"

namespace {

class AdsDemoTest : public testutil::ServicesTest {};

TEST_F(AdsDemoTest, RewardedAdPlaysOnScreenAndPaysOnlyAfterTheEnd) {
  InstallAds(QuickAds());
  scenes::RegisterAdsDemo(rt);
  rt.scenes().LoadSceneNow("AdsDemo");
  scenes::AdsDemoPanel* panel = nullptr;
  // The condition also stores what it finds, so panel is set once the wait succeeds.
  ASSERT_TRUE(rt.RunUntil([&] { return (panel = rt.FindObjectOfType<scenes::AdsDemoPanel>()) != nullptr; }, 2));
  ASSERT_TRUE(rt.RunUntil([&] { return network->IsShowingAd(); }, 10));  // nobody taps: it plays by itself
  EXPECT_TRUE(network->ShowingRewarded());
  // Instance has the base type; the ad unit id is on the concrete manager, and the cast gives null
  // if another handler is installed.
  auto* m = dynamic_cast<MediationAdsManager*>(MediationHandler::Instance);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->rewardedAdId, "local-rewarded-android");  // authored in assets/data/Ads.json
  EXPECT_EQ(network->ShowingAdUnit(), m->rewardedAdId);
  rt.RunFrames(2);
  // Builds the draw lists so that they can be counted: more than 200 vertices mean something was
  // really drawn.
  engine::imgui::BuildFrame(1.f / 60.f, {1280, 720});
  ASSERT_NE(engine::imgui::DrawData(), nullptr);
  EXPECT_GT(engine::imgui::DrawData()->TotalVtxCount, 200);
  EXPECT_EQ(panel->coins, 0);
  ASSERT_TRUE(rt.RunUntil([&] { return panel->coins > 0; }, 5));
  EXPECT_EQ(panel->coins, 50);
  EXPECT_EQ(CountDesign("AdNetwork:rAd:Reward"), 1u);
  auto ads = analytics->OfKind("ad");
  bool rewardedPlacement = false;
  for (auto& a : ads) rewardedPlacement |= a["action"] == "RewardReceived" && a["placement"] == "FreeCoins";
  EXPECT_TRUE(rewardedPlacement);
}

// The real program, headless, leaves a file of JSON lines in the data folder.
TEST(HeadlessRunTest, WritesWellFormedAnalyticsLines) {
  testutil::TempDir dir;
  // The paths are quoted so that spaces in them survive the shell, and both output streams go to a
  // file in the temporary folder.
  std::string cmd = std::string("\"") + BLASTARA_BINARY + "\" --headless --scene AdsDemo --frames 1200 --data-dir \"" +
                    dir.path().string() + "\" > \"" + (dir.path() / "out.txt").string() + "\" 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(dir.path() / "analytics" / "events.jsonl");
  ASSERT_TRUE(in) << "no events.jsonl";
  std::string line;
  size_t n = 0;
  std::set<std::string> kinds, ids;
  while (std::getline(in, line)) {
    // The last argument turns exceptions off; a broken line gives a discarded value, and the
    // assertion can print it.
    auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << line;
    ASSERT_TRUE(j.is_object());
    EXPECT_TRUE(j["ts"].is_number_integer());
    EXPECT_TRUE(j["session"].is_string());
    kinds.insert(j["kind"].get<std::string>());
    if (j["kind"] == "design") ids.insert(j["id"].get<std::string>());
    ++n;
  }
  // The loop passes on an empty file too, so the number of lines is checked as well.
  EXPECT_GT(n, 10u);
  EXPECT_TRUE(kinds.count("design") && kinds.count("ad") && kinds.count("event") && kinds.count("revenue"));
  EXPECT_TRUE(ids.count("AdNetwork:Initialized"));
  EXPECT_TRUE(ids.count("AdNetwork:rAd:Displayed"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "ads_consent.json"));
}

}  // namespace
