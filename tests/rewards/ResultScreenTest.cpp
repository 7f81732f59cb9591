/*
 * Plays the result scene frame by frame and checks what a finished match pays, when it pays and
 * when the player leaves. A typical test sets rank and level through Show, presses a button by
 * invoking its onClick, waits with Left for the next match scene and compares the profile with
 * figures read before. Differences are compared, not totals, since one profile lives through all
 * rounds of a loop. The first tests use no ad service or a fake whose reward the test runs by
 * hand; later ones put the real facade over the local network, so ad timing counts too.
 */
#include <gtest/gtest.h>

#include "engine/ui/Ui.h"
#include "frontend/Toast.h"
#include "progression/GameEndUiAnimation.h"
#include "services/AdService.h"
#include "services/LocalAdNetwork.h"
#include "services/ServicesSystem.h"
#include "tests/rewards/RewardsFixture.h"

using namespace rewardstest;

namespace {

struct Balances {
  int coins, gems, trophies;
};
// Copies the three numbers, so a snapshot taken before a press stays put while the profile
// changes.
Balances Of(const PlayerInventoryManager& p) { return {p.GetCoins(), p.GetGems(), p.GetTrophies()}; }

TEST_F(ResultTest, RankDecidesTheRewardAndTheHomeButtonPaysItWhenTheFlyInLands) {
  struct Case {
    int rank;
    bool victory;
    int coins, gems, trophies;
  };
  // Ranks 1 to 3 win, with 350, 300 and 250 coins, and only rank 2 brings trophies. Zero, a
  // negative rank and ranks past 3 share the losing 100 coins without gems.
  for (auto c : {Case{1, true, 350, 15, 0}, Case{2, true, 300, 10, 30}, Case{3, true, 250, 5, 0},
                 Case{0, false, 100, 0, 0}, Case{-1, false, 100, 0, 0}, Case{4, false, 100, 0, 0},
                 Case{9, false, 100, 0, 0}}) {
    SCOPED_TRACE(c.rank);
    // Has to come before Show: the trophies are added while the scene starts, so a later snapshot
    // would already contain them.
    Balances before = Of(*profile);
    GameEndHandler* h = Show(c.rank);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->coins, c.coins);
    EXPECT_EQ(h->gems, c.gems);
    EXPECT_EQ(h->victoryUiHeader->activeSelf(), c.victory);
    EXPECT_EQ(h->failedUiHeader->activeSelf(), !c.victory);
    EXPECT_EQ(h->rank->gameObject().activeSelf(), c.victory);
    EXPECT_EQ(profile->GetTrophies(), before.trophies + c.trophies);  // at once, before any button
    // The count shows 0 for two seconds, then reaches the reward 0.8 s later.
    rt.RunFrames(60);
    EXPECT_EQ(h->CoinsShow->text, "0");
    // Together with the first 60 frames this is 2.5 s, inside the count that runs from 2.0 to 2.8
    // s. The 30 frames after it reach 3.0 s, past its end.
    rt.RunFrames(90);
    EXPECT_NE(h->CoinsShow->text, std::to_string(c.coins));  // still counting at 2.5 s
    rt.RunFrames(30);
    EXPECT_EQ(h->CoinsShow->text, std::to_string(c.coins));
    EXPECT_EQ(h->GemsShow->text, std::to_string(c.gems));

    h->homeButton->onClick.Invoke();
    // One press locks both buttons, so the same result can be neither paid twice nor doubled while
    // its icons are in flight.
    EXPECT_FALSE(h->homeButton->interactable);
    EXPECT_FALSE(h->doubleReward->interactable);
    EXPECT_EQ(profile->GetCoins(), before.coins);  // nothing lands before the icons do
    ASSERT_TRUE(Left());
    Balances after = Of(*profile);
    EXPECT_EQ(after.coins - before.coins, c.coins);
    EXPECT_EQ(after.gems - before.gems, c.gems);
    EXPECT_EQ(after.trophies - before.trophies, c.trophies);
  }
  // The analytics records pile up over the whole loop: seven cases, one event of each kind per
  // case.
  EXPECT_EQ(CountDesign("LevelEnd:Show"), 7u);
  EXPECT_EQ(CountDesign("LevelEnd:Home:Clicked"), 7u);
}

TEST_F(ResultTest, DoubleRewardReplacesTheNormalOneAndSkipsTheInterstitial) {
  struct Case {
    int rank, coins, gems, trophies;
  };
  FakeAds* ads = AddFakeAds();
  // Both kinds of ad are ready and level 5 is high enough for an interstitial, so its absence at
  // the end comes from the doubled path, not from a lack of ads.
  ads->rewardedReady = ads->interstitialReady = true;
  // Rank 2 normally pays 300 coins and 10 gems, here 600 and 20, with its 30 trophies unchanged. A
  // lost match doubles as well, from 100 to 200.
  for (auto c : {Case{2, 600, 20, 30}, Case{5, 200, 0, 0}}) {
    SCOPED_TRACE(c.rank);
    Balances before = Of(*profile);
    GameEndHandler* h = Show(c.rank, /*level=*/5);
    h->doubleReward->onClick.Invoke();
    EXPECT_EQ(ads->placement, RewardedPlacement::MatchReward2X);
    EXPECT_FALSE(h->homeButton->interactable);
    ASSERT_TRUE(ads->reward);
    rt.RunFrames(30);
    EXPECT_EQ(profile->GetCoins(), before.coins);  // the ad has not paid yet
    // Empties the stored completion before running it, so the check for one in the next round can
    // pass only if that round's press delivered a new one.
    std::exchange(ads->reward, nullptr)();
    EXPECT_FALSE(h->doubleReward->gameObject().activeSelf());
    // For rank 2 this is 600 / 2 = 300. The first count-up had not even begun after half a second,
    // so the text jumps to the normal reward.
    EXPECT_EQ(h->CoinsShow->text, std::to_string(c.coins / 2));  // the doubling counts up from here
    rt.RunFrames(54);
    EXPECT_EQ(h->CoinsShow->text, std::to_string(c.coins));
    ASSERT_TRUE(Left());
    Balances after = Of(*profile);
    EXPECT_EQ(after.coins - before.coins, c.coins);
    EXPECT_EQ(after.gems - before.gems, c.gems);
    EXPECT_EQ(after.trophies - before.trophies, c.trophies);  // never doubled
  }
  EXPECT_TRUE(ads->interstitialShownAt.empty());
  EXPECT_EQ(CountDesign("LevelEnd:DoubleReward:Clicked:AdLoaded"), 2u);
}

TEST_F(ResultTest, InterstitialOnTheWayHomeOnlyFromLevelThreeAndWhenReady) {
  struct Case {
    int level;
    bool ready;
    bool shown;
  };
  FakeAds* ads = AddFakeAds();
  // Levels 1 and 2 get no ad although one is ready, level 3 is the first that does, and level 3
  // without a ready ad must still reach the next scene.
  for (auto c : {Case{1, true, false}, Case{2, true, false}, Case{3, true, true}, Case{8, true, true},
                 Case{3, false, false}}) {
    SCOPED_TRACE(c.level);
    ads->interstitialReady = c.ready;
    // One fake serves all the rounds; without this the shows of earlier rounds would be counted
    // again.
    ads->interstitialShownAt.clear();
    GameEndHandler* h = Show(1, c.level);
    float pressed = engine::Time::time();
    h->homeButton->onClick.Invoke();
    ASSERT_TRUE(Left());
    ASSERT_EQ(ads->interstitialShownAt.size(), c.shown ? 1u : 0u);
    if (c.shown) {
      // The ad is due 1.5 s after the press. The lower bound gives way by a millisecond for float
      // rounding, the upper one leaves about six frames.
      EXPECT_GE(ads->interstitialShownAt[0] - pressed, 1.5f - 1e-3f);
      EXPECT_LT(ads->interstitialShownAt[0] - pressed, 1.6f);
      EXPECT_GE(engine::Time::time() - ads->interstitialShownAt[0], 0.5f - 1e-3f);  // then the half second
    }
  }
}

TEST_F(ResultTest, NoRewardedAdTellsThePlayerAndKeepsBothButtons) {
  FakeAds* ads = AddFakeAds();
  GameEndHandler* h = Show(1);
  // Read after Show, so loads requested while the scene starts are left out and the press must
  // account for exactly one more.
  int loads = ads->rewardedLoads;
  h->doubleReward->onClick.Invoke();
  EXPECT_EQ(ads->rewardedShows, 0);
  EXPECT_EQ(ads->rewardedLoads, loads + 1);
  EXPECT_TRUE(h->doubleReward->interactable);
  EXPECT_TRUE(h->homeButton->interactable);
  EXPECT_EQ(CountDesign("LevelEnd:DoubleReward:Clicked:NoAds"), 1u);
  auto* toast = rt.FindObjectOfType<Toast>();
  ASSERT_NE(toast, nullptr);
  rt.RunFrames(60);
  EXPECT_EQ(toast->NoAdsText->text, "Ad Not Available");
  EXPECT_NEAR(toast->NoAdsText->color.a, 1.f, 0.05f);
  // Now 160 frames, about 2.7 s, have passed since the press.
  rt.RunFrames(100);  // gone 2.5 s after the message
  EXPECT_EQ(toast->NoAdsText->color.a, 0.f);
  // The normal reward is still there.
  int coins = profile->GetCoins();
  h->homeButton->onClick.Invoke();
  ASSERT_TRUE(Left());
  EXPECT_EQ(profile->GetCoins(), coins + 350);
}

TEST_F(ResultTest, GoesToTheMainMenuOnceItExists) {
  int menuLoads = 0;
  // Once a scene of this name is registered the way home leads there, and the next match scene
  // that the other tests wait for stays unloaded.
  rt.scenes().Register("MainMenu", {[&](engine::Runtime&) { ++menuLoads; }, {}});
  GameEndHandler* h = Show(3);
  h->homeButton->onClick.Invoke();
  EXPECT_TRUE(rt.RunUntil([&] { return menuLoads == 1; }, 4));
  EXPECT_EQ(nextMatchLoads, 0);
}

}  // namespace

namespace {

// The real ad facade over the local network, as the game runs it.
class ResultWithAdsTest : public ResultTest {
 protected:
  void InstallAds(bool watchToTheEnd, bool someoneWatching = false) {
    services::AdsSettings s;
    s.interactive = someoneWatching;
    s.initDelay = 0.1f;
    // Equal limits leave no spread in the load time, and a fill rate of 1 lets no load fail, so
    // the waits in these tests do not depend on chance.
    s.loadLatencyMin = s.loadLatencyMax = 0.5f;
    s.fillRate = 1;
    s.rewardedLength = 3;
    s.headlessCloseEarlyAfter = 1;
    s.headlessRewardedWatched = watchToTheEnd;
    network = std::make_shared<services::LocalAdNetwork>(s);
    services::SetAds(network);
    rt.AddSystem<services::ServicesSystem>(rt);
  }
  void TearDown() override {
    // The ad service is global, so it is cleared here or a later test would find this network
    // still installed.
    services::SetAds(nullptr);
    ResultTest::TearDown();
  }
};

class RewardedAdEnding : public ResultWithAdsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RewardedAdEnding, PaysDoubleOnlyWhenWatchedAndAClosedOneGivesTheButtonsBack) {
  {
    const bool watched = GetParam();
    InstallAds(watched);
    int coins = profile->GetCoins();
    GameEndHandler* h = Show(1);
    // The handler may not exist in the first frames, so Instance is checked before it is used.
    // Start-up takes 0.1 s and a load 0.5 s, well within the 5 s.
    ASSERT_TRUE(rt.RunUntil([&] { return MediationHandler::Instance && MediationHandler::Instance->IsRewardedAdReady(); }, 5));
    h->doubleReward->onClick.Invoke();
    ASSERT_TRUE(rt.RunUntil([&] { return network->IsShowingAd(); }, 2));
    EXPECT_FALSE(h->homeButton->interactable);
    // Covers both endings: a watched ad lasts 3 s, an abandoned one closes after 1 s.
    ASSERT_TRUE(rt.RunUntil([&] { return !network->IsShowingAd(); }, 5));
    if (!watched) {
      rt.RunFrames(30);
      EXPECT_TRUE(h->homeButton->interactable);
      EXPECT_TRUE(h->doubleReward->interactable);
      EXPECT_EQ(profile->GetCoins(), coins);
      h->homeButton->onClick.Invoke();
      ASSERT_TRUE(Left());
      EXPECT_EQ(profile->GetCoins(), coins + 350);
    } else {
      ASSERT_TRUE(Left());
      EXPECT_EQ(profile->GetCoins(), coins + 700);
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Watched, RewardedAdEnding, ::testing::Bool());

// Someone watches the whole rewarded ad and then takes their time closing it. Everything below the
// ad waits meanwhile: nothing is paid, nothing counts, the screen stays. Once the ad is gone the
// doubled amount counts up, the coins fly in, and only when they have landed does the menu load.
TEST_F(ResultWithAdsTest, TheDoubledRewardPlaysOutAfterTheAdClosesAndOnlyThenTheScreenMovesOn) {
  InstallAds(true, /*someoneWatching=*/true);
  int menuLoads = 0, coinsAtMenu = -1;
  // The balance is read inside the scene's build callback, at the very moment the menu loads; read
  // after the loop it could include coins that landed too late.
  rt.scenes().Register("MainMenu", {[&](engine::Runtime&) {
                                      ++menuLoads;
                                      coinsAtMenu = profile->GetCoins();
                                    },
                                    {}});
  const int coins = profile->GetCoins();
  // A Ref can tell whether the handler still exists. The loop below runs across the scene change,
  // where a raw pointer could be left dangling.
  engine::Ref<GameEndHandler> h = Show(1);
  ASSERT_TRUE(h);
  ASSERT_TRUE(rt.RunUntil([&] { return MediationHandler::Instance && MediationHandler::Instance->IsRewardedAdReady(); }, 5));
  // With the text resting at 350, a number above it later on can come only from the doubling.
  rt.RunFrames(200);  // the first count-up is over
  ASSERT_EQ(h->CoinsShow->text, "350");
  h->doubleReward->onClick.Invoke();
  ASSERT_TRUE(rt.RunUntil([&] { return network->IsShowingAd(); }, 2));
  rt.RunFrames(8 * 60);  // the ad has paid out long ago; its close button waits
  ASSERT_TRUE(network->IsShowingAd());
  EXPECT_EQ(profile->GetCoins(), coins);
  ASSERT_EQ(menuLoads, 0) << "the screen moved on under the ad";
  ASSERT_TRUE(h);
  EXPECT_EQ(h->CoinsShow->text, "350");
  EXPECT_EQ(h->currencyHandler->running(), 0);

  ASSERT_TRUE(network->CloseAd());
  bool counted = false, flew = false;
  // Goes one frame at a time because counting and flying are passing states that a look at the end
  // would miss. It gives up after 480 frames.
  for (int f = 0; f < 8 * 60 && menuLoads == 0; ++f) {
    rt.RunFrames(1);
    if (GameEndHandler* g = h.get()) {
      int shown = std::stoi(g->CoinsShow->text);
      // Both bounds are strict: 350 is where the text rested and 700 where it ends, so only a
      // number in between proves that it counted.
      counted |= shown > 350 && shown < 700;
      flew |= g->currencyHandler && g->currencyHandler->running() > 0;
    }
  }
  EXPECT_TRUE(counted) << "the doubling never counted up";
  EXPECT_TRUE(flew) << "no fly-in after the ad";
  ASSERT_EQ(menuLoads, 1);
  EXPECT_EQ(coinsAtMenu, coins + 700);  // landed before the screen moved on
}

}  // namespace

namespace {

TEST_F(ResultTest, CardBouncesInThenItsRowsThenTheButtons) {
  GameEndHandler* h = Show(1);
  auto* a = rt.FindObjectOfType<GameEndUiAnimation>();
  ASSERT_NE(a, nullptr);
  engine::GameObject* card = a->rewardContainer.get();
  EXPECT_LT(card->transform().localScale().x, 0.9f);
  EXPECT_FALSE(h->buttonsParent->activeSelf());
  EXPECT_FALSE(a->coinLabel->gameObject().activeSelf());
  rt.RunFrames(21);  // 0.25 s bounce + 0.1 s pause
  EXPECT_FLOAT_EQ(card->transform().localScale().x, a->containerEndScale);
  EXPECT_TRUE(a->coinLabel->gameObject().activeSelf());
  EXPECT_TRUE(h->buttonsParent->activeSelf());
  // The buttons are switched on together with the rows but still wait at their starting height, as
  // they move last.
  EXPECT_FLOAT_EQ(a->buttonsParent->anchoredPosition.y, a->buttonsStartY);
  rt.RunFrames(48);  // the six steps take 0.8 s
  EXPECT_FLOAT_EQ(a->coinLabel->anchoredPosition.x, a->labelEndX);
  EXPECT_FLOAT_EQ(a->gemAmount->anchoredPosition.x, a->amountEndX);
  EXPECT_FLOAT_EQ(a->gemIcon->transform().localScale().x, 1.f);
  EXPECT_FLOAT_EQ(a->buttonsParent->anchoredPosition.y, a->buttonsStartY);  // half a second's rest
  // A little over a second, enough for the rest of half a second and the slide that follows it.
  rt.RunFrames(62);
  EXPECT_TRUE(a->finished());
  EXPECT_FLOAT_EQ(a->buttonsParent->anchoredPosition.y, a->buttonsEndY);
}

}  // namespace
