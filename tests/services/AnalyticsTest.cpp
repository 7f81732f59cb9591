/*
 * Follows analytics from the static logging calls to what a service receives. The first half
 * records into memory and checks the content and order of records, the arrival of remote values
 * and the mapping of ad revenue to impression events. The second half writes real files with the
 * JSON Lines service in a temporary folder and checks when it writes, how it rotates and how it
 * copes with folders and settings it cannot use. The active service is global, so a test installs
 * its own before logging and tear-down removes it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "preferences/PreferenceHandler.h"
#include "services/AnalyticsHandler.h"
#include "services/AnalyticsPaidEvents.h"
#include "services/JsonlAnalyticsService.h"
#include "services/ServicesFixture.h"
#include "storage/TempDir.h"

using services::Record;

namespace {

class AnalyticsTest : public testutil::ServicesTest {};

TEST_F(AnalyticsTest, ProgressionSendsDesignEventThenProgressionEvent) {
  // One call makes two records: the design id joins level and status as Level12:Complete, while
  // the progression record keeps the two apart.
  AnalyticsHandler::LogProgressionEvent(ProgressionStatus::Complete, 12);
  ASSERT_EQ(analytics->records.size(), 2u);
  EXPECT_EQ(analytics->records[0]["kind"], "design");
  EXPECT_EQ(analytics->records[0]["id"], "Level12:Complete");
  EXPECT_EQ(analytics->records[1]["kind"], "progression");
  EXPECT_EQ(analytics->records[1]["status"], "Complete");
  EXPECT_EQ(analytics->records[1]["id"], "Level12");
}

TEST_F(AnalyticsTest, ResourceEventsDropZeroAmounts) {
  struct Case { ResourceFlowType flow; float amount; bool sent; };
  for (auto c : {Case{ResourceFlowType::Source, 0.f, false}, Case{ResourceFlowType::Sink, 0.f, false},
                 Case{ResourceFlowType::Sink, 15.f, true}, Case{ResourceFlowType::Source, 2.5f, true}}) {
    // The cases share one service, so what the previous one sent has to go before counting.
    analytics->Clear();
    AnalyticsHandler::LogResourceEvent(c.flow, "Coins", c.amount, "MatchReward", "Coins");
    ASSERT_EQ(analytics->records.size(), c.sent ? 1u : 0u) << c.amount;
    if (!c.sent) continue;
    auto& r = analytics->records[0];
    EXPECT_EQ(r["flow"], ToString(c.flow));
    // Both sent amounts, 15 and 2.5, are exact in a float, so the comparison with a double needs
    // no tolerance.
    EXPECT_EQ(r["amount"].get<double>(), c.amount);
    EXPECT_EQ(r["itemType"], "MatchReward");
  }
}

TEST_F(AnalyticsTest, AdEventsNameTheNetworkAndOptionalReason) {
  AnalyticsHandler::LogAdEvent(AdAction::Loaded, AdType::RewardedVideo, "MatchReward2X");
  AnalyticsHandler::LogAdEvent(AdAction::FailedShow, AdType::Interstitial, "Ad Mediation", AdError::NoFill);
  auto ads = analytics->OfKind("ad");
  ASSERT_EQ(ads.size(), 2u);
  EXPECT_EQ(ads[0]["network"], "AdNetwork");
  EXPECT_EQ(ads[0]["placement"], "MatchReward2X");
  // A reason that was not given leaves the key out altogether; it is not written as an empty text.
  EXPECT_FALSE(ads[0].contains("noAdReason"));
  EXPECT_EQ(ads[1]["noAdReason"], "NoFill");
  EXPECT_EQ(ads[1]["adType"], "Interstitial");
}

// Remote values arrive after start-up, never on the frame the service starts.
TEST_F(AnalyticsTest, RemoteConfigurationArrivesLaterAndFillsPreferences) {
  struct Case {
    std::map<std::string, std::string> remote;
    int adsDelay;
    bool ortho;
  };
  // Without a remote AdsDelay the preference becomes 20, while a text that is no number, like
  // "soon", leaves it at the 30 it had before. For the camera flag "1" means true and "2" does
  // not.
  for (auto& c : std::vector<Case>{{{}, 20, false},
                                   {{{"AdsDelay", "45"}, {"IsCameraOrtho", "1"}}, 45, true},
                                   {{{"IsCameraOrtho", "2"}}, 20, false},
                                   {{{"AdsDelay", "soon"}, {"IsCameraOrtho", "1"}}, 30, true}}) {
    // A fresh store for each case, otherwise the delay of 45 written by one would still be there
    // in the next.
    engine::Prefs::Exchange(engine::PrefStore::InMemory());
    auto svc = std::make_shared<services::MemoryAnalyticsService>();
    svc->remote = c.remote;
    services::SetAnalytics(svc);
    int raised = 0;
    BaseArchitecture::Events::EventHandler<void()> h([&] { ++raised; });
    AnalyticsHandler::OnRemoteConfigsLoaded_Event.Subscribe(h);
    engine::LogCapture log;
    rt.CreateObject("analytics")->AddComponent<AnalyticsHandler>();
    EXPECT_TRUE(log.Contains("Analytics:Init called"));
    EXPECT_EQ(PreferenceHandler::AdsDelay.Get(), 30);  // nothing delivered yet
    rt.RunFrames(2);
    // The event is static and the handler refers to a counter local to this round, so it must be
    // taken off before the round ends.
    AnalyticsHandler::OnRemoteConfigsLoaded_Event.Unsubscribe(h);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(PreferenceHandler::AdsDelay.Get(), c.adsDelay);
    EXPECT_EQ(PreferenceHandler::IsCameraOrtho.Get(), c.ortho);
  }
}

TEST_F(AnalyticsTest, EveryRevenuePaymentBecomesOneImpressionEvent) {
  InstallAds(QuickAds());
  rt.CreateObject("paid")->AddComponent<AnalyticsPaidEvents>();
  // One frame lets the component start and subscribe before revenue is raised.
  rt.RunFrames(1);
  services::AdInfo info{"unit-1", "BANNER", "AdNetwork Exchange", "", 0.25};
  // Each of the four formats raises one payment. A signal without a subscriber would give fewer
  // than four events, one subscribed twice would give more.
  services::Raise(network->Interstitial.OnAdRevenuePaidEvent, std::string("unit-1"), info);
  services::Raise(network->Rewarded.OnAdRevenuePaidEvent, std::string("unit-1"), info);
  services::Raise(network->Banner.OnAdRevenuePaidEvent, std::string("unit-1"), info);
  services::Raise(network->MRec.OnAdRevenuePaidEvent, std::string("unit-1"), info);
  auto ev = analytics->OfKind("event");
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0]["service"], "mobile");
  EXPECT_EQ(ev[0]["name"], "ad_impression");
  std::vector<std::string> keys;
  for (auto& [k, v] : ev[0]["params"].items()) keys.push_back(k);
  // The expected order is not alphabetical, so the record has to keep its keys in the order they
  // were written.
  EXPECT_EQ(keys, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value", "currency"}));
  EXPECT_EQ(ev[0]["params"]["ad_platform"], "AdNetwork");
  EXPECT_EQ(ev[0]["params"]["ad_source"], "AdNetwork Exchange");
  EXPECT_EQ(ev[0]["params"]["value"].get<double>(), 0.25);
  EXPECT_EQ(ev[0]["params"]["currency"], "USD");
}

// --- the JSON Lines service --------------------------------------------------------------------

std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
  // A file that does not exist reads as no lines. A broken line fails the test but is still added,
  // so the size of the result remains the number of lines.
  std::ifstream in(file);
  std::vector<nlohmann::json> out;
  std::string line;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
    out.push_back(j);
  }
  return out;
}

class JsonlTest : public ::testing::Test {
 protected:
  void TearDown() override { services::SetAnalytics(nullptr); }
  // Fills in just the folders the caller left empty, then makes the new service the active one. A
  // second call replaces the first service for later log calls.
  std::shared_ptr<services::JsonlAnalyticsService> Make(services::JsonlAnalyticsService::Options o = {}) {
    if (o.dataDir.empty()) o.dataDir = dir.path();
    if (o.assetRoot.empty()) o.assetRoot = rt.assets().root();
    auto s = std::make_shared<services::JsonlAnalyticsService>(o);
    services::SetAnalytics(s);
    return s;
  }
  testutil::TempDir dir;
  engine::Runtime rt;
};

TEST_F(JsonlTest, HeadlessRunWritesWellFormedLinesOnSceneChangeAndOnTheClock) {
  auto svc = Make();
  // With this system in place the test calls neither Tick nor Flush itself: the writes come from
  // the scene change and from time passing.
  rt.AddSystem<services::ServicesSystem>(rt);
  engine::SceneDefinition empty;
  empty.build = [](engine::Runtime&) {};
  rt.scenes().Register("A", empty);
  rt.scenes().Register("B", empty);
  rt.scenes().LoadSceneNow("A");
  AnalyticsHandler::LogDesignEvent("Level7:Complete");
  AnalyticsHandler::LogProgressionEvent(ProgressionStatus::Complete, 7);
  AnalyticsHandler::LogResourceEvent(ResourceFlowType::Source, "Coins", 350, "MatchReward", "Coins");
  AnalyticsHandler::LogAdEvent(AdAction::Loaded, AdType::RewardedVideo, "MatchReward2X");
  rt.RunFrames(3);
  EXPECT_FALSE(std::filesystem::exists(svc->file())) << "written on a frame path";
  rt.scenes().LoadScene("B");
  rt.RunFrames(1);
  auto lines = ReadLines(svc->file());
  // Four calls make five lines, because the progression call also sends a design event. The order
  // is design, design, progression, resource, ad.
  ASSERT_EQ(lines.size(), 5u);
  for (auto& l : lines) {
    EXPECT_TRUE(l["ts"].is_number_integer());
    EXPECT_EQ(l["session"], svc->session());
  }
  // The exact text other tools read.
  std::ifstream in(svc->file());
  std::string first, resource;
  std::getline(in, first);
  // The first line is already read, so three more reads leave the fourth, the resource event, in
  // the variable.
  for (int i = 0; i < 3; ++i) std::getline(in, resource);
  // Cuts off the time stamp and the session, which change from run to run, so the rest can be
  // compared letter by letter.
  auto tail = [](const std::string& s) { return s.substr(s.find("\"kind\"")); };
  EXPECT_EQ(tail(first), "\"kind\":\"design\",\"id\":\"Level7:Complete\"}");
  EXPECT_EQ(tail(resource),
            "\"kind\":\"resource\",\"flow\":\"Source\",\"currency\":\"Coins\",\"amount\":350,"
            "\"itemType\":\"MatchReward\",\"itemId\":\"Coins\"}");
  EXPECT_EQ(lines[4]["kind"], "ad");
  EXPECT_EQ(lines[4]["network"], "AdNetwork");

  AnalyticsHandler::LogDesignEvent("MainMenu:Show");
  rt.RunFrames(70);  // more than a second of (simulated) time
  EXPECT_EQ(ReadLines(svc->file()).size(), 6u);
}

TEST_F(JsonlTest, RotatesWhenTheFileWouldPassItsLimit) {
  services::JsonlAnalyticsService::Options o;
  o.rotateBytes = 400;
  auto svc = Make(o);
  // From "kind" to the closing brace a line has 33 characters, so twenty lines come to at least
  // 660 bytes and cannot fit into 400.
  for (int i = 0; i < 20; ++i) AnalyticsHandler::LogDesignEvent("Shop:Open");
  svc->Flush();
  auto rotated = dir.path() / "analytics" / "events.1.jsonl";
  ASSERT_TRUE(std::filesystem::exists(rotated));
  EXPECT_LE(std::filesystem::file_size(svc->file()), 400u);
  size_t total = 0;
  // Adds up the lines of the current and the rotated files together.
  for (auto& e : std::filesystem::directory_iterator(dir.path() / "analytics")) total += ReadLines(e.path()).size();
  EXPECT_EQ(total, 20u);  // rotation loses nothing within the kept files
}

TEST_F(JsonlTest, UnwritableFolderIsReportedOnceAndEventsStayInMemory) {
  // A plain file at this path stops any folder from being made there, without depending on access
  // rights.
  std::ofstream(dir.path() / "blocker") << "a file where the folder should be";
  services::JsonlAnalyticsService::Options o;
  o.dataDir = dir.path() / "blocker";
  o.memoryLimit = 5;
  auto svc = Make(o);
  engine::LogCapture log;
  // Three flushes fail in turn, yet the log must have the message once and all three events must
  // remain.
  for (int i = 0; i < 3; ++i) {
    AnalyticsHandler::LogDesignEvent("Shop:Open");
    svc->Flush();
  }
  EXPECT_EQ(log.Count("cannot write"), 1u);
  EXPECT_FALSE(svc->writable());
  EXPECT_EQ(svc->keptInMemory().size(), 3u);
  // Three kept events and five new ones make eight against a limit of five, so three have to go,
  // with a single warning for them.
  for (int i = 0; i < 5; ++i) AnalyticsHandler::LogDesignEvent("Shop:Close");
  svc->Flush();
  EXPECT_EQ(svc->keptInMemory().size(), 5u);  // bounded
  EXPECT_EQ(log.Count("oldest are being dropped"), 1u);
}

TEST_F(JsonlTest, UnreadableRemoteConfigIsReportedAndAuthoredDefaultsUsed) {
  std::ofstream(dir.path() / "remote_config.json") << "{ not json";
  auto svc = Make();
  engine::LogCapture log;
  svc->Initialize();
  // Remote values come on a frame after the one the service started on. No runtime loop drives it
  // here, so the test passes in a later frame number by hand.
  svc->Tick(rt.time().frameCount + 1, 0);
  EXPECT_TRUE(log.Contains((dir.path() / "remote_config.json").string()));
  // The fallback "x" would come back if the key were found nowhere, so "20" shows that the shipped
  // file was read.
  EXPECT_EQ(svc->GetRemoteConfigsValueAsString("AdsDelay", "x"), "20");  // assets/data/RemoteConfig.json
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "remote_config.json"));  // left for the player to mend

  std::ofstream(dir.path() / "remote_config.json", std::ios::trunc) << R"({"AdsDelay": 12, "IsCameraOrtho": "1"})";
  auto fresh = Make();
  fresh->Initialize();
  fresh->Tick(rt.time().frameCount + 1, 0);
  // A JSON number is handed out as text, just like the value that was written in quotes.
  EXPECT_EQ(fresh->GetRemoteConfigsValueAsString("AdsDelay", "x"), "12");
  EXPECT_EQ(fresh->GetRemoteConfigsValueAsString("IsCameraOrtho", "x"), "1");
}

}  // namespace
