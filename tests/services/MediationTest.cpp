/*
 * Tests the ad manager against the local ad network on the game clock: loading with growing waits,
 * showing, rewards, consent, banners and taps on a drawn ad. StartAds installs a network, a
 * manager and a consent object, and Run then lets seconds pass while the tests read the manager's
 * flags and the recorded analytics. Tests often clear the records after start-up, so what they
 * count belongs to the step at hand. The last tests need no runtime: they load settings and
 * consent records straight from files.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/input/Input.h"
#include "preferences/PreferenceHandler.h"
#include "services/AdsAnalyticsEvents.h"
#include "services/GameEvents.h"
#include "services/MediationAdsManager.h"
#include "services/MediationConsent.h"
#include "services/ServicesFixture.h"
#include "storage/TempDir.h"

namespace {

class MediationTest : public testutil::ServicesTest {
 protected:
  // Starts the service the way the splash does and activates the manager once it is up.
  MediationAdsManager* StartAds(services::AdsSettings s = QuickAds(), bool activateEarly = false) {
    InstallAds(s);
    auto* go = rt.CreateObject("ads");
    // Adding the manager to an inactive object puts off its activation, so the test can choose
    // whether that happens before or after the network is up.
    go->SetActive(false);
    manager = go->AddComponent<MediationAdsManager>();
    manager->androidAdUnitIds = {"inter", "rewarded", "banner"};
    // This object starts the network. Without it the wait for IsInitialized below would run out.
    rt.CreateObject("consent")->AddComponent<MediationConsent>();
    if (activateEarly) go->SetActive(true);
    rt.RunFrames(1);
    if (!activateEarly) {
      EXPECT_TRUE(rt.RunUntil([&] { return network->IsInitialized(); }, 2));
      go->SetActive(true);
    }
    return manager;
  }
  MediationAdsManager* manager = nullptr;
};

TEST(MediationNames, LifecycleTextsAndBackOff) {
  EXPECT_STREQ(AdsAnalyticsText(AdsAnalyticsEvents::LoadRewardedAd), "rAd:Request");
  EXPECT_STREQ(AdsAnalyticsText(AdsAnalyticsEvents::InterstitialAd_AtLoadingScreen_PaidEvent), "iAdOnLoading:PaidEvent");
  EXPECT_STREQ(AdsAnalyticsText(AdsAnalyticsEvents::iad_AlreadyRequestInProcess), "iAd:RequestFailed:AlreadyRequestInProcess");
  EXPECT_STREQ(AdsAnalyticsText(AdsAnalyticsEvents::iAdOnLoadingDisplayed), "iAdOnLoading:Displayed");
  // A value that has no text gives an empty string, not null.
  EXPECT_STREQ(AdsAnalyticsText(AdsAnalyticsEvents(72)), "");
  std::vector<float> waits;
  // The wait doubles with each attempt, 2 to the power n seconds, and stops growing at 64 from the
  // sixth attempt on.
  for (int n = 1; n <= 8; ++n) waits.push_back(MediationAdsManager::RetryDelay(n));
  EXPECT_EQ(waits, (std::vector<float>{2, 4, 8, 16, 32, 64, 64, 64}));
}

TEST_F(MediationTest, FailedInterstitialLoadsBackOffOnTheGameClock) {
  auto s = QuickAds();
  s.fillRate = 0;
  StartAds(s)->LoadInterstitial();
  // With half a second for each failing load, the requests fall at 0, 2.5, 7, 15.5, 32, 64.5, 129
  // and 193.5 s, so 200 s hold just the eight needed.
  Run(200);
  auto requests = TimesOf("AdNetwork:iAd:Request");
  ASSERT_GE(requests.size(), 8u);
  std::vector<int> waits;  // request to request, minus the 0.5 s load latency
  // Rounding to whole seconds absorbs the frame or so by which an event can come late.
  for (size_t i = 1; i < 8; ++i) waits.push_back(int(std::lround(requests[i] - requests[i - 1] - 0.5)));
  EXPECT_EQ(waits, (std::vector<int>{2, 4, 8, 16, 32, 64, 64}));
  // Each request must have failed, except one that may still be in flight when the clock stops.
  EXPECT_EQ(CountDesign("AdNetwork:iAd:NoInventory"), requests.size() - (manager->isIadRequestSent ? 1 : 0));
}

TEST_F(MediationTest, ASuccessfulLoadResetsTheBackOff) {
  auto s = QuickAds();
  s.fillRate = 0;
  StartAds(s)->LoadInterstitial();
  Run(8);  // failures at 0.5, 3 and 7.5 s
  EXPECT_EQ(manager->retryInterstitialAttempt, 3);
  // Changes the running network, so the retry already scheduled will find an ad. It goes out at
  // 15.5 s and fills at 16 s, and the test stops at 17 s.
  network->settings().fillRate = 1;
  Run(9);  // the retry 8 s after the third failure fills
  EXPECT_EQ(manager->retryInterstitialAttempt, 0);
  EXPECT_TRUE(manager->IsInterstitialAdReady());
}

TEST_F(MediationTest, NoAdsBlocksInterstitialsOnly) {
  StartAds();
  PreferenceHandler::NoAds = 1;
  analytics->Clear();
  manager->LoadInterstitial();
  manager->ShowInterstitial();
  Run(2);
  // No record at all means both calls turned back before they reported or requested anything.
  EXPECT_TRUE(analytics->records.empty());
  EXPECT_FALSE(manager->isIadRequestSent);

  manager->LoadRewardedVideo();
  Run(1);
  ASSERT_TRUE(manager->IsRewardedAdReady());
  manager->ShowRewardedVideo([] {});
  Run(1);
  EXPECT_TRUE(network->IsShowingAd());
  // Captured for as long as the ad is up; the interstitial test checks that closing it lets go
  // again.
  EXPECT_TRUE(engine::Input::Get().pointersCaptured());  // taps on the ad never reach the game's UI
  EXPECT_EQ(CountDesign("AdNetwork:rAd:Displayed"), 1u);
}

TEST_F(MediationTest, InterstitialRequestsAreGuarded) {
  StartAds();
  analytics->Clear();
  manager->ShowInterstitial();  // nothing loaded
  // The whole list is compared, so the failed show must leave this one event and start no request
  // of its own.
  EXPECT_EQ(analytics->DesignIds(), (std::vector<std::string>{"AdNetwork:iAd:RequestFailed:AlreadyRequestInProcess"}));
  manager->LoadInterstitial();
  Run(1);
  ASSERT_TRUE(manager->IsInterstitialAdReady());
  size_t before = analytics->records.size();
  manager->LoadInterstitial();  // already loaded
  EXPECT_EQ(analytics->records.size(), before);

  services::DeviceReachability::Set(services::NetworkReachability::NotReachable);
  // Without a connection the load stops before the network is asked: the request flag stays down
  // and nothing is recorded.
  manager->LoadRewardedVideo();
  EXPECT_FALSE(manager->isRadRequestSent);
  EXPECT_EQ(analytics->records.size(), before);
}

TEST_F(MediationTest, InterstitialPlaysAndReportsItsLife) {
  StartAds();
  manager->LoadInterstitial();
  Run(1);
  analytics->Clear();
  manager->ShowInterstitial();
  Run(3);  // longer than the ad: headless it closes itself
  EXPECT_FALSE(network->IsShowingAd());
  EXPECT_FALSE(engine::Input::Get().pointersCaptured());
  // Comparing the full list fixes the order too: the ad is announced before it is displayed, and
  // the payment is reported before the close.
  EXPECT_EQ(analytics->DesignIds(),
            (std::vector<std::string>{"AdNetwork:iAd:ShowCall", "AdNetwork:iAd:WillDisplay", "AdNetwork:iAd:Displayed",
                                      "AdNetwork:iAd:PaidEvent", "AdNetwork:iAd:Closed"}));
  auto rev = analytics->OfKind("revenue");
  ASSERT_EQ(rev.size(), 1u);
  EXPECT_EQ(rev[0]["network"], "AdNetwork");
  EXPECT_EQ(rev[0]["currency"], "USD");
  EXPECT_GT(rev[0]["revenue"].get<double>(), 0);
  EXPECT_FALSE(manager->isIadRequestSent);  // no automatic reload
  Run(3);
  // The records were cleared after the first load, so a request counted here could only be a
  // reload.
  EXPECT_EQ(CountDesign("AdNetwork:iAd:Request"), 0u);
}

TEST_F(MediationTest, RewardedClosedEarlyNeverRewardsAndIsRequestedAgain) {
  auto s = QuickAds();
  s.headlessRewardedWatched = false;
  StartAds(s)->LoadRewardedVideo();
  Run(1);
  ASSERT_TRUE(manager->IsRewardedAdReady());
  int rewarded = 0;
  manager->SetRewardedPlacement(RewardedPlacement::MatchReward2X);
  manager->ShowRewardedVideo([&] { ++rewarded; });
  // Drops the first request and its load, so the request found below is the one made after the ad
  // closed.
  analytics->Clear();
  Run(10);
  EXPECT_EQ(rewarded, 0);
  EXPECT_EQ(CountDesign("AdNetwork:rAd:Reward"), 0u);
  auto closed = TimesOf("AdNetwork:rAd:Closed");
  auto requests = TimesOf("AdNetwork:rAd:Request");
  ASSERT_EQ(closed.size(), 1u);
  ASSERT_GE(requests.size(), 1u);
  // The new request waits 2 s after the close; the tolerance is between three and four frames.
  EXPECT_NEAR(requests[0] - closed[0], 2.0, 0.06);
  for (auto& ad : analytics->OfKind("ad")) {
    // Requests are left out here; the other rewarded records must carry the placement that was set
    // before the show.
    if (ad["adType"] == "RewardedVideo" && ad["action"] != "Request") {
      EXPECT_EQ(ad["placement"], "MatchReward2X");
    }
  }
}

TEST_F(MediationTest, RewardedWatchedToTheEndRunsTheLatestActionOnce) {
  StartAds()->LoadRewardedVideo();
  Run(1);
  int first = 0, second = 0;
  manager->SetRewardedPlacement(RewardedPlacement::FreeGems);
  manager->ShowRewardedVideo([&] { ++first; });
  // Replaced while the ad is already playing, so the action given to the show call must not run at
  // all.
  manager->RewardAction = [&] { ++second; };  // the most recent action is the one that runs
  analytics->Clear();
  // The reward comes at 3.0 s and the action at 3.3 s: the check at 3.1 s falls between the two,
  // the one at 3.6 s after both.
  Run(3.1f);  // the reward arrives at 3 s; the action 0.3 s after it
  EXPECT_EQ(second, 0);
  Run(0.5f);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // Runs on well past the end of the ad to catch an action that is called a second time.
  Run(5);
  EXPECT_EQ(second, 1);
  auto rewards = analytics->OfKind("ad");
  bool sawReward = false;
  for (auto& r : rewards)
    if (r["action"] == "RewardReceived") sawReward = r["placement"] == "FreeGems";
  EXPECT_TRUE(sawReward);
  EXPECT_EQ(CountDesign("AdNetwork:rAd:PaidEvent"), 1u);
}

TEST_F(MediationTest, ShowingAnUnloadedRewardedAdFailsAndRetriesIn2Seconds) {
  StartAds();
  int rewarded = 0;
  manager->ShowRewardedVideo([&] { ++rewarded; });
  Run(1);
  EXPECT_EQ(CountDesign("AdNetwork:rAd:NoInventory"), 1u);
  auto failed = analytics->OfKind("ad");
  ASSERT_FALSE(failed.empty());
  EXPECT_EQ(failed.back()["noAdReason"], "NoFill");
  // 2.5 s after the failed show the retry, due after 2 s, must have gone out. It is the first
  // request, since the show itself did not make one.
  Run(1.5f);
  EXPECT_EQ(CountDesign("AdNetwork:rAd:Request"), 1u);
  EXPECT_EQ(rewarded, 0);
}

// A manager made active before the service is up subscribes as soon as it is.
TEST_F(MediationTest, EarlyActivationSubscribesOnceTheServiceStarts) {
  StartAds(QuickAds(), /*activateEarly=*/true);
  EXPECT_FALSE(manager->subscribed());
  ASSERT_TRUE(rt.RunUntil([&] { return network->IsInitialized(); }, 2));
  // The manager gets one more frame to notice that the network is up.
  rt.RunFrames(1);
  EXPECT_TRUE(manager->subscribed());
  // Subscribing late must neither lose the start-up event nor send it twice.
  EXPECT_EQ(CountDesign("AdNetwork:Initialized"), 1u);
  manager->LoadRewardedVideo();
  Run(1);
  EXPECT_TRUE(manager->IsRewardedAdReady());
  EXPECT_EQ(CountDesign("AdNetwork:rAd:Loaded"), 1u);
}

TEST_F(MediationTest, ConsentStartsTheServiceRevealsTheSplashAndReopensTheDialog) {
  InstallAds(QuickAds());
  auto* splash = rt.CreateObject("gdpr");
  splash->SetActive(false);
  auto* consent = rt.CreateObject("consent")->AddComponent<MediationConsent>();
  consent->gdpr = splash;
  rt.RunFrames(1);
  // Consent is set within the first frame, while the splash stays hidden until later.
  EXPECT_TRUE(network->HasUserConsent());
  EXPECT_FALSE(splash->activeSelf());
  ASSERT_TRUE(rt.RunUntil([&] { return splash->activeSelf(); }, 2));
  GameEvents::OnUpdateGameConsent();
  EXPECT_TRUE(network->consentDialogOpen());
  network->AnswerConsentDialog(false);
  // Having consent on record and having said yes are separate facts: a refusal changes this one.
  EXPECT_FALSE(network->IsUserConsentGiven());

  // The manager turns the answer into the service's flags.
  engine::LogCapture log;
  auto* go = rt.CreateObject("ads");
  go->AddComponent<MediationAdsManager>();
  EXPECT_TRUE(log.Contains("Ads >> SetUserConsent NOT-AUTHORIZED"));
  EXPECT_TRUE(network->IsDoNotSell());
}

TEST_F(MediationTest, ShownAdIsDrawnAndItsCloseButtonWorks) {
  auto s = QuickAds();
  s.interactive = true;  // someone is watching: the ad waits for the close button
  StartAds(s)->LoadInterstitial();
  Run(1);
  manager->ShowInterstitial();
  Run(0.1f);
  ASSERT_TRUE(network->IsShowingAd());
  engine::imgui::BuildFrame(1.f / 60.f, {1280, 720});
  ImDrawData* dd = engine::imgui::DrawData();
  ASSERT_NE(dd, nullptr);
  EXPECT_GT(dd->TotalVtxCount, 100);

  auto& in = engine::Input::Get();
  // Input is shared by the whole process, so it is reset here and again at the end to keep presses
  // from leaking between tests.
  in.Reset();
  // The screen size has to match the one given to LayoutFor, or the computed points would not lie
  // on the close button and the card.
  in.SetScreenSize({1280, 720});
  auto layout = network->LayoutFor({1280, 720});
  engine::Vec2 close = (layout.close.min + layout.close.max) * 0.5f;
  // Press and release go into separate frames, each opened with BeginFrame, so the ad sees a
  // complete tap.
  auto tap = [&](engine::Vec2 p) {
    in.BeginFrame();
    in.PointerDown(1, p);
    rt.RunFrames(1);
    in.BeginFrame();
    in.PointerUp(1, p);
    rt.RunFrames(1);
  };
  tap(close);  // not offered before 1 s
  EXPECT_TRUE(network->IsShowingAd());
  // A tap on the middle of the card counts as a click and leaves the ad open, as the wait after it
  // shows.
  tap((layout.card.min + layout.card.max) * 0.5f);
  EXPECT_EQ(CountDesign("AdNetwork:iAd:Clicked"), 1u);
  Run(5);
  EXPECT_TRUE(network->IsShowingAd());  // still waiting for the person
  tap(close);
  EXPECT_FALSE(network->IsShowingAd());
  EXPECT_EQ(CountDesign("AdNetwork:iAd:Closed"), 1u);
  in.Reset();
}

// The tap that opens an ad ends on the spot where the ad's card appears: that press began before
// the ad and never counts as a tap on it, whether it was let go in the same frame or later. A new
// tap does count.
TEST_F(MediationTest, ThePressThatOpensAnAdIsNoTapOnIt) {
  auto s = QuickAds();
  s.interactive = true;
  StartAds(s)->LoadRewardedVideo();
  auto& in = engine::Input::Get();
  in.Reset();
  in.SetScreenSize({1280, 720});
  auto layout = network->LayoutFor({1280, 720});
  const engine::Vec2 card = (layout.card.min + layout.card.max) * 0.5f;
  // Input is fed after BeginFrame and before the frame runs, so the game sees it in that same
  // frame.
  auto frame = [&](auto&& feed) {
    in.BeginFrame();
    feed();
    rt.RunFrames(1);
  };
  for (bool releasedInTheSameFrame : {true, false}) {
    SCOPED_TRACE(releasedInTheSameFrame);
    // In the second round this waits for the ad that is loaded again after the first one closed.
    ASSERT_TRUE(rt.RunUntil([&] { return manager->IsRewardedAdReady(); }, 5));
    // Each round ends with one real click, so clicks are compared with the count at its start.
    size_t clicks = CountDesign("AdNetwork:rAd:Clicked");
    frame([&] { in.PointerDown(1, card); });
    frame([&] {
      if (releasedInTheSameFrame) in.PointerUp(1, card);
      manager->ShowRewardedVideo([] {});  // what the button under the finger does
    });
    ASSERT_TRUE(network->IsShowingAd());
    // The late release comes a frame after the ad opened, so here only the press is older than the
    // ad.
    if (!releasedInTheSameFrame) frame([&] { in.PointerUp(1, card); });
    // An empty frame gives a wrongly counted click time to show up before the check.
    frame([] {});
    // Displays add up over the rounds: one after the first, two after the second.
    EXPECT_EQ(CountDesign("AdNetwork:rAd:Displayed"), releasedInTheSameFrame ? 1u : 2u);
    EXPECT_EQ(CountDesign("AdNetwork:rAd:Clicked"), clicks);
    frame([&] { in.PointerDown(1, card); });
    frame([&] { in.PointerUp(1, card); });
    EXPECT_EQ(CountDesign("AdNetwork:rAd:Clicked"), clicks + 1);
    // The ad has to be gone before the next round can show another.
    ASSERT_TRUE(network->CloseAd());
    frame([] {});
  }
  in.Reset();
}

TEST_F(MediationTest, BannerSitsAtTheBottomAndReportsRevenue) {
  StartAds()->InitializeBannerAds();
  Run(1);
  EXPECT_TRUE(network->BannerVisible("banner"));
  EXPECT_EQ(CountDesign("AdNetwork:Banner:Loaded"), 1u);
  EXPECT_EQ(CountDesign("AdNetwork:Banner:PaidEvent"), 1u);
  auto l = network->LayoutFor({1280, 720});
  EXPECT_FLOAT_EQ(l.banner.max.y, 720);
  // The centre of a screen 1280 wide is 640, and the check above puts the lower edge at the full
  // height of 720.
  EXPECT_FLOAT_EQ((l.banner.min.x + l.banner.max.x) * 0.5f, 640);
  manager->RemoveBannerAds();
  EXPECT_FALSE(network->BannerVisible("banner"));
}

TEST_F(MediationTest, OffAndNoFillModesServeNothing) {
  for (auto mode : {services::AdsMode::NoFill, services::AdsMode::Off}) {
    auto s = QuickAds();
    s.mode = mode;
    InstallAds(s);
    network->Initialize();
    Run(0.5f);
    ASSERT_TRUE(network->IsInitialized());  // the game's start-up does not wait on ads
    int failed = 0;
    services::AdSignal<std::string, services::AdErrorInfo>::Handler h(
        [&](std::string, services::AdErrorInfo) { ++failed; });
    network->Rewarded.OnAdLoadFailedEvent.Subscribe(h);
    network->LoadRewardedAd("r");
    // In both modes the load is answered with one failure through the signal, so whoever asked is
    // told and is not left waiting.
    Run(1);
    EXPECT_EQ(failed, 1) << ToString(mode);
    EXPECT_FALSE(network->IsRewardedAdReady("r"));
  }
}

// --- settings, command line and the consent record ---------------------------------------------

TEST(AdsSettingsTest, UserOverrideAppliesAndBadFilesAreReportedWithTheirPath) {
  testutil::TempDir dir;
  std::filesystem::path assets = BLASTARA_ASSET_DIR;
  std::ofstream(dir.path() / "ads_settings.json") << R"({"fillRate": 0.25, "rewardedLength": 4})";
  auto s = services::AdsSettings::Load(assets, dir.path());
  // The user's file names two settings and changes those; the ad unit id and the products still
  // come from the shipped file.
  EXPECT_FLOAT_EQ(s.fillRate, 0.25f);
  EXPECT_FLOAT_EQ(s.rewardedLength, 4);
  EXPECT_EQ(s.android.rewarded, "local-rewarded-android");  // from assets/data/Ads.json
  EXPECT_GE(s.products.size(), 2u);

  // A fill rate of 3 is out of range. It spoils the whole file, so the valid length of 4 beside it
  // is dropped too and the default of 10 returns.
  std::ofstream(dir.path() / "ads_settings.json", std::ios::trunc) << R"({"fillRate": 3, "rewardedLength": 4})";
  engine::LogCapture log;
  s = services::AdsSettings::Load(assets, dir.path());
  EXPECT_TRUE(log.Contains((dir.path() / "ads_settings.json").string()));
  EXPECT_TRUE(log.Contains("fillRate"));
  EXPECT_FLOAT_EQ(s.rewardedLength, 10);  // nothing of the bad file applied
}

TEST(AdsSettingsTest, AdsModeValues) {
  // An empty result means the value is accepted, otherwise the text says what is wrong. Capitals
  // and an empty value are refused.
  for (auto* ok : {"local", "nofill", "off"}) EXPECT_EQ(services::CheckAdsMode(ok), "") << ok;
  for (auto* bad : {"", "LOCAL", "none"}) EXPECT_NE(services::CheckAdsMode(bad), "") << bad;
}

TEST(ConsentRecordTest, SurvivesARestartAndAnUnreadableOneIsKeptAside) {
  testutil::TempDir dir;
  auto file = dir.path() / "ads_consent.json";
  {
    // The inner block ends this network's life before the next one is built, so the answer can
    // reach it only through the file.
    services::LocalAdNetwork net(services::AdsSettings{}, file);
    net.SetHasUserConsent(true);
    // Opens the dialog, so that there is a question for the answer below to close.
    net.ShowConsentFlowForExistingUser();
    net.AnswerConsentDialog(false);
  }
  services::LocalAdNetwork again(services::AdsSettings{}, file);
  EXPECT_TRUE(again.HasUserConsent());
  EXPECT_FALSE(again.IsUserConsentGiven());

  std::ofstream(file, std::ios::trunc) << "[1, 2";
  engine::LogCapture log;
  services::LocalAdNetwork broken(services::AdsSettings{}, file);
  EXPECT_TRUE(log.Contains(file.string()));
  // An unreadable record counts as no answer, neither a yes nor a no.
  EXPECT_FALSE(broken.consent().answer.has_value());
  std::ifstream copy(file.string() + ".bad");
  std::string text((std::istreambuf_iterator<char>(copy)), {});
  // The copy holds the damaged text letter for letter, so nothing of the old record is lost.
  EXPECT_EQ(text, "[1, 2");
}

}  // namespace
