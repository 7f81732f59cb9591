/*
 * Plays currency fly-ins frame by frame and checks when the coins are credited, in what shares,
 * and that the counter ends on the new balance. The fixture builds a small canvas and a handler
 * for coins only, then listens to the profile's update event and records each change as it lands.
 * Tests start an animation, run a number of frames at 60 to the second, and compare the record and
 * the balance. The profile carries over between cases in a loop, so each case measures from its
 * own starting balance.
 */
#include <gtest/gtest.h>

#include "architecture/events/GameEvent.h"
#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
#include "progression/CurrencyAnimationHandler.h"
#include "scenes/PlatformSystems.h"
#include "tests/rewards/RewardsFixture.h"

using namespace rewardstest;
using engine::ui::Text;

namespace {

// A canvas with one pile of icons and a balance counter (icon first, then the number), and the
// coins' changes as they land.
class FlyInTest : public ResultTest {
 protected:
  // Builds the canvas and a handler wired to it, and starts recording credits. It replaces counter
  // and last but leaves landed alone, so a caller looping over cases clears that itself.
  CurrencyAnimationHandler* Handler(int icons) {
    scenes::EnsurePlatformSystems(rt);
    engine::ConstructionScope scope(rt);
    engine::GameObject* canvas = engine::ui::CreateUiObject(rt, "Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    engine::GameObject* pile = engine::ui::CreateUiObject(rt, "Pile", &canvas->transform());
    for (int i = 0; i < icons; ++i) engine::ui::CreateUiObject(rt, "Icon", &pile->transform())->AddComponent<engine::ui::Image>();
    engine::GameObject* group = engine::ui::CreateUiObject(rt, "Balance", &canvas->transform());
    engine::ui::CreateUiObject(rt, "Icon", &group->transform())->AddComponent<engine::ui::Image>();
    counter = engine::ui::CreateUiObject(rt, "Count", &group->transform())->AddComponent<Text>();
    auto* h = rt.CreateObject("Fx")->AddComponent<CurrencyAnimationHandler>();
    h->playerInventoryManager = profile;
    CurrencySettings s;
    s.currencyType = CurrencyType::Coins;
    s.pileOfCurrency = pile;
    s.counter = counter;
    h->currencySettingsList = {s};
    last = profile->GetCoins();
    // The method runs once per case, and a listener left from the case before would record too: a
    // credit of 17 would appear as 17 and then 0, since the first listener has already moved last
    // on.
    profile->updateCurrency->Handler.Clear();
    profile->updateCurrency->Handler.Subscribe([this] {
      landed.push_back(profile->GetCoins() - last);
      last = profile->GetCoins();
    });
    return h;
  }
  void TearDown() override {
    // The listener captures this, so it is dropped before the fixture goes away.
    profile->updateCurrency->Handler.Clear();
    ResultTest::TearDown();
  }
  // Spells out the expected shares: n equal ones, then the odd last one. Repeat(19, 17, {27}) is
  // 19 * 17 + 27 = 350.
  std::vector<int> Repeat(int n, int v, std::vector<int> tail = {}) {
    std::vector<int> out(size_t(n), v);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  }

  Text* counter = nullptr;
  std::vector<int> landed;
  // The balance at the latest event, from which the next change is worked out.
  int last = 0;
};

TEST_F(FlyInTest, GrantsLandInSharesThatAddUpToTheAmount) {
  struct Case {
    CurrencyAnimationType type;
    int icons, amount;
    std::vector<int> landed;
    float endsWithin;
    float unchangedUntil;  // the balance holds until then (0: not checked)
  };
  // Whole division sets the share and the last one takes the rest: 350 over 20 icons is 17 each
  // with 10 left, so the last lands 27. Fewer coins than icons give shares of 1, so 3 coins land
  // three times. Text only has no icons to wait for, and its 100 coins come in 12 steps: 11 * 8 +
  // 12.
  const std::vector<Case> cases = {
      {CurrencyAnimationType::Original, 20, 350, Repeat(19, 17, {27}), 1.45f, 0.45f},
      {CurrencyAnimationType::Original, 20, 3, Repeat(3, 1), 1.45f, 0.45f},
      {CurrencyAnimationType::AnimateTextOnly, 20, 5, Repeat(5, 1), 0.6f, 0},
      {CurrencyAnimationType::AnimateTextOnly, 20, 100, Repeat(11, 8, {12}), 1.6f, 0},
      {CurrencyAnimationType(42), 4, 10, Repeat(3, 2, {4}), 1.45f, 0.45f},  // unknown styles play the original
      // The other styles pay the whole amount at once, at the end.
      {CurrencyAnimationType::CircularBounce, 12, 350, {350}, 2.55f, 2.45f},
      {CurrencyAnimationType::SequentialFadeScale, 12, 350, {350}, 3.05f, 2.95f},
      {CurrencyAnimationType::BounceShake, 12, 350, {350}, 2.55f, 2.45f},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    landed.clear();
    // The scene stays registered for the whole test, so only the first case adds it.
    if (!rt.scenes().Has("Empty")) rt.scenes().Register("Empty", {[](engine::Runtime&) {}, {}});
    rt.scenes().LoadSceneNow("Empty");
    auto* h = Handler(c.icons);
    int start = profile->GetCoins();
    h->AnimateCurrency(CurrencyType::Coins, {100, 100}, {600, 40}, c.amount, CurrencyPlacement::MatchReward, false, c.type);
    EXPECT_EQ(profile->GetCoins(), start);  // only reported so far
    EXPECT_EQ(h->running(), 1);
    int frames = 0;
    if (c.unchangedUntil > 0) {
      frames = int(c.unchangedUntil * 60);
      rt.RunFrames(frames);
      EXPECT_EQ(profile->GetCoins(), start);
    }
    // Takes off the frames already run and adds three to spare: for 1.45 s that is 87 + 3 - 27 =
    // 63 more.
    rt.RunFrames(int(c.endsWithin * 60) + 3 - frames);
    EXPECT_EQ(h->running(), 0);
    EXPECT_EQ(landed, c.landed);
    EXPECT_EQ(profile->GetCoins(), start + c.amount);
    EXPECT_EQ(counter->text, std::to_string(start + c.amount));
  }
  // One resource event per fly-in, sent as it starts.
  EXPECT_EQ(analytics->OfKind("resource").size(), cases.size());
}

TEST_F(FlyInTest, OriginalCreditsOnlyAsTheIconsArrive) {
  auto* h = Handler(20);
  int start = profile->GetCoins();
  h->AnimateCurrency(CurrencyType::Coins, {100, 100}, {600, 40}, 350, CurrencyPlacement::MatchReward, false,
                     CurrencyAnimationType::Original);
  rt.RunFrames(24);  // the first icon is still popping out or flying (0.1 s + 0.4 s)
  EXPECT_EQ(profile->GetCoins(), start);
  // That makes 36 frames, or 0.6 s: past the first arrival at 0.5 s but well before the last, so
  // the balance must lie strictly between start and the full amount.
  rt.RunFrames(12);
  EXPECT_GT(profile->GetCoins(), start);
  EXPECT_LT(profile->GetCoins(), start + 350);
}

TEST_F(FlyInTest, BounceShakeShakesTheCameraFromFifty) {
  // The two amounts sit on either side of the limit: 50 shakes, 49 does not.
  for (auto [amount, shakes] : {std::pair{50, true}, std::pair{49, false}}) {
    SCOPED_TRACE(amount);
    if (!rt.scenes().Has("Empty")) rt.scenes().Register("Empty", {[](engine::Runtime&) {}, {}});
    rt.scenes().LoadSceneNow("Empty");
    auto* h = Handler(6);
    engine::GameObject* cam = rt.CreateObject("Main Camera");
    // The tag is enough for the shake to find its target; the object has no Camera component.
    cam->SetTag("MainCamera");
    h->AnimateCurrency(CurrencyType::Coins, {100, 100}, {600, 40}, amount, CurrencyPlacement::MatchReward, false,
                       CurrencyAnimationType::BounceShake);
    rt.RunFrames(6);
    EXPECT_EQ(engine::tween::Tweens::IsTweening(cam), shakes);
    rt.RunFrames(40);  // half a second
    EXPECT_FALSE(engine::tween::Tweens::IsTweening(cam));
    // The object was created at the origin, so the shake must put it back exactly there and leave
    // no offset.
    EXPECT_EQ(cam->transform().position(), engine::Vec3(0));
  }
}

TEST_F(FlyInTest, ChargeNeverShowsANegativeBalance) {
  auto* h = Handler(10);
  int start = profile->GetCoins();
  // Charges 500 more than the player owns: from a balance of 200 it would ask for 700, and both
  // the profile and the counter must stop at 0. The positions are swapped because coins now leave
  // the balance.
  h->AnimateCurrency(CurrencyType::Coins, {600, 40}, {100, 100}, start + 500, CurrencyPlacement::UpgradePowerUp, true,
                     CurrencyAnimationType::AnimateTextOnly);
  rt.RunFrames(120);
  EXPECT_EQ(profile->GetCoins(), 0);
  EXPECT_EQ(counter->text, "0");
}

TEST_F(FlyInTest, UnknownCurrencyIsOnlyLogged) {
  auto* h = Handler(5);
  engine::LogCapture log;
  // The fixture's settings list holds coins only, so gems have no pile or counter to animate.
  h->AnimateCurrency(CurrencyType::Gems, {0, 0}, {1, 1}, 10, CurrencyPlacement::MatchReward, false,
                     CurrencyAnimationType::Original);
  // Two seconds outlast an original fly-in, so one started by mistake would have had time to act.
  rt.RunFrames(120);
  EXPECT_TRUE(log.Contains("Currency type Gems not found in settings."));
  EXPECT_EQ(h->running(), 0);
}

}  // namespace
