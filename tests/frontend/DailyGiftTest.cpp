/*
 * Checks the daily gift from its bare rules up to the menu button that opens it. The ladder tests
 * pass a record from claim to claim by hand, the claim tests let DailyGiftProgress load and store
 * it along with the player's balances, and the screen tests press the real popup's buttons on a
 * clock they set themselves. Preferences, analytics and the clock source are shared by the whole
 * process, so each is replaced before the code under test runs. The fixtures put analytics and the
 * clock back in TearDown, while the store is held by a scoped object.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Ui.h"
#include "frontend/DailyGiftHandler.h"
#include "frontend/DailyGiftTutorial.h"
#include "frontend/MainMenuHandler.h"
#include "frontend/PopupsManager.h"
#include "preferences/PreferenceHandler.h"
#include "progression/DailyGiftClock.h"
#include "progression/DailyGiftLadder.h"
#include "progression/DailyGiftMeta.h"
#include "progression/DailyGiftProgress.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/FrontEndScenes.h"
#include "scenes/PlatformSystems.h"
#include "scenes/templates/Popups.h"
#include "scenes/templates/DailyRewardPopup.h"
#include "services/AnalyticsService.h"
#include "tests/rewards/RewardsFixture.h"
#include "tests/storage/TempDir.h"

using namespace engine;

namespace {

// The rule tests pass this length in directly and load no ladder. The claim tests use three days
// of their own, and the screen tests take the authored ladder's length.
constexpr int kTiles = 7;
constexpr int64_t D = 20000;  // some day

// --- the ladder's rules over sequences of clock readings ------------------------------------------

enum class Act { Today, Early };
// One attempt to claim. A refused attempt leaves the record alone, so the next step is judged
// against the last day that was paid, not against the last clock reading.
struct Step {
  int64_t day;  // the local calendar day the clock reads
  Act act;
  int pays;     // the tile paid, -1 for nothing
};
struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

// Each row begins with an empty record. In TomorrowEarlyOnlyOnceTodaysIsTaken the early claim on D
// is refused until tile 0 is taken, then pays tile 1 for D + 1. On D + 1 today's claim is
// therefore refused, and an early one pays tile 2 for D + 2. On D + 3 tile 3 follows, because D +
// 2 counts as taken and no day was missed.
const Sequence kSequences[] = {
    {"ADayAtATime", {{D, Act::Today, 0}, {D + 1, Act::Today, 1}, {D + 2, Act::Today, 2}, {D + 3, Act::Today, 3}}},
    {"OneClaimPerDay", {{D, Act::Today, 0}, {D, Act::Today, -1}, {D + 1, Act::Today, 1}, {D + 1, Act::Today, -1}}},
    {"AMissedDayStartsOver", {{D, Act::Today, 0}, {D + 1, Act::Today, 1}, {D + 3, Act::Today, 0}, {D + 4, Act::Today, 1}}},
    {"TheLastTileStartsOver",
     {{D, Act::Today, 0}, {D + 1, Act::Today, 1}, {D + 2, Act::Today, 2}, {D + 3, Act::Today, 3}, {D + 4, Act::Today, 4},
      {D + 5, Act::Today, 5}, {D + 6, Act::Today, 6}, {D + 7, Act::Today, 0}}},
    {"TomorrowEarlyOnlyOnceTodaysIsTaken",
     {{D, Act::Early, -1}, {D, Act::Today, 0}, {D, Act::Early, 1}, {D, Act::Early, -1}, {D, Act::Today, -1},
      {D + 1, Act::Today, -1}, {D + 1, Act::Early, 2}, {D + 3, Act::Today, 3}}},
    {"AClockSetBackPaysNothing",
     {{D, Act::Today, 0}, {D + 1, Act::Today, 1}, {D - 3, Act::Today, -1}, {D - 3, Act::Early, -1}, {D, Act::Today, -1},
      {D + 1, Act::Today, -1}, {D + 2, Act::Today, 2}}},
    {"ForwardsAndBackNeverPaysADayTwice",
     {{D, Act::Today, 0}, {D + 1, Act::Today, 1}, {D, Act::Today, -1}, {D, Act::Early, -1}, {D + 1, Act::Today, -1},
      {D + 1, Act::Early, 2}, {D + 2, Act::Today, -1}, {D + 3, Act::Today, 3}}},
    {"FarForwardsThenBackWaitsForTheRealDate",
     {{D, Act::Today, 0}, {D + 30, Act::Today, 0}, {D + 1, Act::Today, -1}, {D + 29, Act::Early, -1},
      {D + 30, Act::Today, -1}, {D + 31, Act::Today, 1}}},
    {"AnEarlyClaimAfterTheLastTileStartsTheNextRun",
     {{D, Act::Today, 0}, {D + 1, Act::Today, 1}, {D + 2, Act::Today, 2}, {D + 3, Act::Today, 3}, {D + 4, Act::Today, 4},
      {D + 5, Act::Today, 5}, {D + 6, Act::Today, 6}, {D + 6, Act::Early, 0}, {D + 8, Act::Today, 1}}},
};

TEST(DailyGiftLadderTest, ClockSequencesPayEachDayAtMostOnce) {
  for (const Sequence& seq : kSequences) {
    SCOPED_TRACE(seq.name);
    DailyGiftRecord record;
    std::set<int64_t> paidDays;
    for (size_t i = 0; i < seq.steps.size(); ++i) {
      const Step& s = seq.steps[i];
      // ClaimToday pays for the day on the clock and ClaimNext for the day after it. Both leave
      // the record passed in as it is and hand back a new one inside the claim.
      auto claim = s.act == Act::Today ? DailyGiftLadder::ClaimToday(record, s.day, kTiles)
                                       : DailyGiftLadder::ClaimNext(record, s.day, kTiles);
      EXPECT_EQ(claim ? claim->tile : -1, s.pays) << "step " << i << " (day " << s.day - D << ")";
      if (!claim) continue;
      // The set outlives changes of the record, so a day paid twice shows up even if the record
      // has since started over at tile 0.
      EXPECT_TRUE(paidDays.insert(claim->paidDay).second) << "day " << claim->paidDay - D << " paid twice";
      EXPECT_EQ(claim->paidDay, s.act == Act::Today ? s.day : s.day + 1);
      // Without this the following steps would all be judged as a new player's.
      record = claim->record;
    }
  }
}

// Any walk of the clock, jumps back included: the days paid for only ever grow, one claim each.
TEST(DailyGiftLadderTest, NoWalkOfTheClockPaysADayTwice) {
  // A fixed seed repeats the same walks on each run with a given standard library, so the run and
  // step in a failure message can be reproduced.
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> jump(-6, 6), act(0, 2);
  for (int run = 0; run < 300; ++run) {
    DailyGiftRecord record;
    // Lower than any day the walk can reach, so the first claim of a run passes the check for
    // growth.
    int64_t day = D, lastPaid = INT64_MIN;
    for (int step = 0; step < 60; ++step) {
      // A first draw of 4 to 6, three cases in 13, moves the clock by a second draw times ten, up
      // to 60 days either way. Otherwise a fresh draw divided by 3 gives -2 to 2 days, and 0 for
      // draws from -2 to 2. The small moves let streaks build up, the big ones break them.
      day += jump(gen) > 3 ? jump(gen) * 10 : jump(gen) / 3;  // now and then a big jump
      auto claim = act(gen) == 0 ? DailyGiftLadder::ClaimNext(record, day, kTiles) : DailyGiftLadder::ClaimToday(record, day, kTiles);
      if (!claim) continue;
      ASSERT_GT(claim->paidDay, lastPaid) << "run " << run << " step " << step;
      // An early claim may run one day ahead of the clock and no further, even when earlier claims
      // were made on later dates.
      ASSERT_LE(claim->paidDay, day + 1);
      ASSERT_GE(claim->tile, 0);
      ASSERT_LT(claim->tile, kTiles);
      lastPaid = claim->paidDay;
      record = claim->record;
    }
  }
}

TEST(DailyGiftLadderTest, TilesShowTakenOpenAndLocked) {
  using S = DailyGiftTileState;
  // One letter a tile lets each row below read as the strip of tiles on the screen.
  const S C = S::Claimed, U = S::Unlocked, L = S::Locked;
  // The record holds the last paid day and how many tiles of the run are taken. {D - 1, 2} was
  // paid yesterday, so the third tile is open, while {D - 2, 4} missed a day and falls back to the
  // first. A finished run stays fully claimed until its day is over. An early claim is on offer
  // only when the last paid day is today, so {D + 1, 3} has none.
  struct Case {
    const char* name;
    DailyGiftRecord record;
    int64_t today;
    std::vector<S> tiles;
    bool early;
  } cases[] = {
      {"New", {}, D, {U, L, L, L, L, L, L}, false},
      {"TwoTakenThirdOpen", {D - 1, 2}, D, {C, C, U, L, L, L, L}, false},
      {"TakenToday", {D, 2}, D, {C, C, L, L, L, L, L}, true},
      {"PaidForTomorrow", {D + 1, 3}, D, {C, C, C, L, L, L, L}, false},
      {"MissedADay", {D - 2, 4}, D, {U, L, L, L, L, L, L}, false},
      {"RunFinishedToday", {D, 7}, D, {C, C, C, C, C, C, C}, true},
      {"RunFinishedYesterday", {D - 1, 7}, D, {U, L, L, L, L, L, L}, false},
      {"MoreTakenThanTheLadderHas", {D - 1, 9}, D, {U, L, L, L, L, L, L}, false},
  };
  for (auto& c : cases) {
    DailyGiftStatus s = DailyGiftLadder::Evaluate(c.record, c.today, kTiles);
    EXPECT_EQ(s.tiles, c.tiles) << c.name;
    EXPECT_EQ(s.earlyClaimable, c.early) << c.name;
  }
}

TEST(DailyGiftClockTest, TheLocalDayTurnsAtLocalMidnight) {
  // 2026-12-25 23:30 local, an hour east of UTC (22:30 UTC), and half an hour later.
  const int64_t day = *ParseDailyGiftDate("2026-12-25");
  // 22:30 UTC is 81000 seconds into the day. The offset of 3600 makes it 84600 local, which leaves
  // 1800 to midnight.
  LocalClockReading t{day * 86400 + 22 * 3600 + 1800, 3600};
  EXPECT_EQ(DailyGiftClock::LocalDay(t), day);
  EXPECT_EQ(DailyGiftClock::SecondsToLocalMidnight(t), 1800);
  t.utcSeconds += 1800;
  EXPECT_EQ(DailyGiftClock::LocalDay(t), day + 1);
  // On the stroke of midnight the wait is a whole day, not 0, because the new day has already
  // begun.
  EXPECT_EQ(DailyGiftClock::SecondsToLocalMidnight(t), 86400);
  // West of UTC the same instant is still the day before.
  EXPECT_EQ(DailyGiftClock::LocalDay({t.utcSeconds, -5 * 3600}), day);
  // Plain integer division would give -1 / 86400 = 0 and put this second into the first day of
  // 1970.
  EXPECT_EQ(DailyGiftClock::LocalDay({-1, 0}), -1);  // before 1970 rounds down, not towards zero
}

TEST(DailyGiftRecordTest, ReadsItsOwnTextAndRefusesOthersWithAReason) {
  DailyGiftRecord r{*ParseDailyGiftDate("2026-02-28"), 3};
  EXPECT_EQ(r.ToText(), R"({"lastDay":"2026-02-28","claimed":3})");
  EXPECT_EQ(DailyGiftRecord::FromText(r.ToText()), r);
  EXPECT_EQ(DailyGiftRecord::FromText(""), DailyGiftRecord{});
  // Only a fragment of the reason is compared, so the wording around it may change. The date
  // 2026-02-30 has the right form but is not in the calendar, and "26-2-3" fails on its form. A
  // count written as a string is refused, not converted.
  struct Bad {
    const char* text;
    const char* why;
  } bad[] = {
      {"nonsense", "not a JSON object"},
      {R"({"claimed":2})", "lastDay"},
      {R"({"lastDay":"2026-02-30","claimed":2})", "not a date"},
      {R"({"lastDay":"26-2-3","claimed":2})", "not a date"},
      {R"({"lastDay":"2026-02-03","claimed":0})", "1 to"},
      {R"({"lastDay":"2026-02-03","claimed":"2"})", "whole number"},
  };
  for (auto& b : bad) {
    std::string why;
    EXPECT_FALSE(DailyGiftRecord::FromText(b.text, &why)) << b.text;
    EXPECT_NE(why.find(b.why), std::string::npos) << b.text << ": " << why;
  }
}

TEST(DailyGiftRewardsTest, RejectsALadderThatDoesNotGrowNamingTheField) {
  Runtime rt;
  auto day = [](int coins, int gems) { return nlohmann::json{{"coins", coins}, {"gems", gems}}; };
  // Neither currency may drop from one day to the next, and at least one must rise. From (75, 1)
  // to (75, 2) is accepted because the gems grow, while (50, 1) twice is refused although nothing
  // drops.
  struct Case {
    const char* name;
    nlohmann::json days;
    const char* message;  // null: loads
  } cases[] = {
      {"Growing", nlohmann::json::array({day(50, 0), day(75, 1), day(75, 2)}), nullptr},
      {"OneDay", nlohmann::json::array({day(50, 0)}), "2 to 31"},
      {"FewerCoins", nlohmann::json::array({day(50, 0), day(40, 1)}), "days[1]': field 'coins' is less"},
      {"FewerGems", nlohmann::json::array({day(50, 2), day(60, 1)}), "days[1]': field 'gems' is less"},
      {"TheSameAgain", nlohmann::json::array({day(50, 1), day(50, 1)}), "each day must give more"},
      {"Nothing", nlohmann::json::array({day(0, 0), day(10, 0)}), "must give something"},
      {"Negative", nlohmann::json::array({day(-5, 0), day(10, 0)}), "must be 0 to"},
      {"NotANumber", nlohmann::json::array({nlohmann::json{{"coins", "ten"}, {"gems", 0}}, day(10, 0)}), "days[0]': field 'coins' has the wrong type"},
  };
  for (auto& c : cases) {
    nlohmann::json doc{{"days", c.days}};
    AssetReader r(rt.assets(), doc, "DailyGiftRewards.json", "DailyGiftRewards");
    DailyGiftRewards table;
    if (!c.message) {
      EXPECT_NO_THROW(table.Deserialize(r)) << c.name;
      continue;
    }
    // Caught by hand instead of with EXPECT_THROW because the text matters too: it has to name
    // both the file and the faulty field to be of use to whoever edits the ladder.
    try {
      table.Deserialize(r);
      ADD_FAILURE() << c.name << " loaded";
    } catch (const AssetError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
      EXPECT_NE(what.find("DailyGiftRewards.json"), std::string::npos) << c.name << ": " << what;
    }
  }
}

TEST(DailyGiftRewardsTest, TheAuthoredLadderAndPicturesLoad) {
  Runtime rt;
  auto table = rt.assets().Get<DailyGiftRewards>("DailyGiftRewards");
  EXPECT_GE(table->days.size(), 2u);
  auto meta = rt.assets().Get<DailyGiftMeta>("DailyGiftMeta");
  for (const char* f : {"unlockedClaimedBg", "unlockedClaimedTag", "unlockedBg", "lockedBg", "unlockedTag", "lockedTag"}) {
    auto s = meta->Sprite(f);
    // These two checks stop the test, since the lines below read through the sprite and its
    // pixels.
    ASSERT_TRUE(s) << f;
    ASSERT_TRUE(s->pixels) << f;
    // Drawn: an opaque middle and see-through corners.
    const ImageData& img = *s->pixels;
    // Pixels lie row by row with four bytes each, and the fourth is alpha. For a picture 10 wide,
    // (2, 1) is pixel 12 and its alpha is byte 51.
    auto alpha = [&](int x, int y) { return img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4 + 3]; };
    EXPECT_EQ(alpha(img.width / 2, img.height / 2), 255) << f;
    EXPECT_EQ(alpha(0, 0), 0) << f;
  }
  EXPECT_NE(meta->Sprite("unlockedBg"), meta->Sprite("lockedBg"));
  EXPECT_EQ(meta->Sprite("lockedBg"), meta->Sprite("lockedBg"));  // drawn once
}

// --- the stored record and the claim --------------------------------------------------------------

class DailyGiftClaimTest : public ::testing::Test {
 protected:
  // Analytics must be in place before the first claim, which reports what it paid. The short
  // ladder has a first day without gems and a second day with both currencies, so the tests can
  // tell the reported amounts apart.
  void SetUp() override {
    analytics = std::make_shared<services::MemoryAnalyticsService>();
    services::SetAnalytics(analytics);
    rewards.days = {{50, 0}, {75, 1}, {100, 2}};
  }
  void TearDown() override { services::SetAnalytics(nullptr); }
  // Gives the reported payments in order as "type:amount". A currency that pays 0 is not reported:
  // day one, 50 coins and no gems, yields the single entry "DailyReward:50". A missing field turns
  // into an empty name or a 0, so it shows up as a mismatch in the comparison.
  std::vector<std::string> ResourceItemTypes() const {
    std::vector<std::string> out;
    for (auto& r : analytics->OfKind("resource")) out.push_back(r.value("itemType", "") + ":" + std::to_string(int(r.value("amount", 0.0))));
    return out;
  }

  std::shared_ptr<services::MemoryAnalyticsService> analytics;
  DailyGiftRewards rewards;
};

TEST_F(DailyGiftClaimTest, PaysTheTileAndRemembersItInOneGoWithItsPlacement) {
  // Declared before the runtime, so the store is in place when the profile is loaded and is still
  // there when the runtime is torn down.
  ScopedPrefStore prefs;
  Runtime rt;
  auto profile = rt.assets().Get<PlayerInventoryManager>("StartingProfile");
  const int coins = profile->GetCoins(), gems = profile->GetGems();
  auto first = DailyGiftProgress::Claim(*profile, rewards, D, false);
  EXPECT_EQ(first.result, DailyGiftProgress::Result::Paid);
  EXPECT_EQ(first.tile, 0);
  EXPECT_EQ(profile->GetCoins(), coins + 50);
  EXPECT_EQ(DailyGiftProgress::Load(), (DailyGiftRecord{D, 1}));
  EXPECT_EQ(DailyGiftProgress::Claim(*profile, rewards, D, false).result, DailyGiftProgress::Result::NotOpen);
  // The clock still reads D, but this pays for D + 1, the second tile: 75 coins and 1 gem.
  // Together with the first 50 coins that makes the 125 checked below.
  auto early = DailyGiftProgress::Claim(*profile, rewards, D, true);
  EXPECT_EQ(early.result, DailyGiftProgress::Result::Paid);
  EXPECT_EQ(early.tile, 1);
  EXPECT_EQ(profile->GetCoins(), coins + 125);
  EXPECT_EQ(profile->GetGems(), gems + 1);
  // A paid claim is already written when Claim returns and does not wait for a later flush.
  EXPECT_EQ(prefs.store().unflushedCount(), 0u);
  EXPECT_NE(PreferenceHandler::PlayerProgress.Get().find("\"coins\":" + std::to_string(coins + 125)), std::string::npos);
  EXPECT_EQ(ResourceItemTypes(), (std::vector<std::string>{"DailyReward:50", "DailyRewardClaimNext:75", "DailyRewardClaimNext:1"}));
}

// The store cannot write (a full disk): the claim pays nothing and remembers nothing, in memory and
// on disk, and once the disk works again neither half turns up.
TEST_F(DailyGiftClaimTest, AClaimThatCannotBeSavedLeavesBalancesAndRecordAsTheyWere) {
  // Declared first and so destroyed last: the folder has to outlive the store that keeps its
  // database there.
  testutil::TempDir dir;
  ScopedPrefStore prefs(PrefStore::Open(dir.path()));
  Runtime rt;
  auto profile = rt.assets().Get<PlayerInventoryManager>("StartingProfile");
  // One successful claim first, so that there is a record and a balance on disk which the failed
  // one could damage.
  ASSERT_EQ(DailyGiftProgress::Claim(*profile, rewards, D, false).result, DailyGiftProgress::Result::Paid);
  const int coins = profile->GetCoins(), gems = profile->GetGems();
  const std::string stored = PreferenceHandler::PlayerProgress.Get();
  sqlite3* db = prefs.store().connection();
  // SQLite keeps this limit per connection, so it is set on the store's own one. A limit below the
  // present size is raised to that size, which means the file can no longer grow.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA max_page_count = 3", nullptr, nullptr, nullptr), SQLITE_OK);
  // About 100,000 bytes of filler use up the free room left in the existing pages. Without them
  // the small claim might still fit and be saved.
  for (int i = 0; i < 50; ++i) prefs.store().SetString("filler" + std::to_string(i), std::string(2000, 'x'));
  int currencyEvents = 0;
  // Counts change events during the failed claim. None may be sent, or a listener would show a
  // balance that the player does not have.
  profile->updateCurrency->Handler.Subscribe([&] { ++currencyEvents; });
  {
    LogCapture log;
    auto out = DailyGiftProgress::Claim(*profile, rewards, D + 1, false);
    EXPECT_EQ(out.result, DailyGiftProgress::Result::NotSaved);
    EXPECT_TRUE(log.Contains("nothing was paid"));
  }
  EXPECT_EQ(profile->GetCoins(), coins);
  EXPECT_EQ(profile->GetGems(), gems);
  EXPECT_EQ(currencyEvents, 0);
  EXPECT_EQ(DailyGiftProgress::Load(), (DailyGiftRecord{D, 1}));
  EXPECT_EQ(ResourceItemTypes(), (std::vector<std::string>{"DailyReward:50"}));
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA max_page_count = 100000", nullptr, nullptr, nullptr), SQLITE_OK);
  // Writes out what is still waiting, the filler included. Had half of the refused claim been left
  // in the queue, it would reach the disk here and fail the comparisons below.
  ASSERT_TRUE(prefs.store().Flush());
  testutil::RawDb file(dir.db());
  EXPECT_EQ(file.ValueOf(DailyGiftProgress::kKey), DailyGiftRecord({D, 1}).ToText());
  EXPECT_EQ(file.ValueOf(PreferenceHandler::PlayerProgress.key), stored);
  // And the day is still there to take.
  EXPECT_EQ(DailyGiftProgress::Claim(*profile, rewards, D + 1, false).result, DailyGiftProgress::Result::Paid);
}

TEST_F(DailyGiftClaimTest, AnUnreadableRecordIsKeptAsideAndTheLadderStartsOver) {
  ScopedPrefStore prefs;
  Runtime rt;
  auto profile = rt.assets().Get<PlayerInventoryManager>("StartingProfile");
  prefs.store().SetString(DailyGiftProgress::kKey, "{\"lastDay\":\"yesterday\"}");
  // The backup key is occupied beforehand, so the unreadable text has to go under the same key
  // with a "2" added and the older copy survives.
  prefs.store().SetString(DailyGiftProgress::kBackupKey, "an older copy");
  LogCapture log;
  EXPECT_EQ(DailyGiftProgress::Load(), DailyGiftRecord{});
  EXPECT_TRUE(log.Contains("\"DailyGift\"", LogLevel::Error));
  EXPECT_TRUE(log.Contains("not a date"));
  EXPECT_EQ(PreferenceHandler::GetString(DailyGiftProgress::kBackupKey), "an older copy");
  EXPECT_EQ(PreferenceHandler::GetString(std::string(DailyGiftProgress::kBackupKey) + "2"), "{\"lastDay\":\"yesterday\"}");
  EXPECT_EQ(PreferenceHandler::GetString(DailyGiftProgress::kKey), "{\"lastDay\":\"yesterday\"}");  // untouched until a claim
  EXPECT_EQ(DailyGiftProgress::Claim(*profile, rewards, D, false).tile, 0);
}

}  // namespace

namespace {

// --- the screen ---------------------------------------------------------------------------------

constexpr float kDt = 1.f / 60.f;

// The real popup on an in-memory store, the authored ladder, and a clock the test moves.
class DailyGiftScreenTest : public ::testing::Test {
 protected:
  // The clock is replaced before the popup exists, so its first look at the date already gives D.
  // At 20:00 with no offset four hours remain to midnight, which the countdown checks rely on.
  // Setting the tutorial preference to 1 keeps the new player's hint from switching off the
  // buttons.
  void SetUp() override {
    analytics = std::make_shared<services::MemoryAnalyticsService>();
    services::SetAnalytics(analytics);
    clock = {D * 86400 + 20 * 3600, 0};  // 20:00 on day D
    DailyGiftClock::SetSource([this] { return clock; });
    scenes::EnsurePlatformSystems(rt);
    scenes::RegisterDailyRewardPopup();
    profile = rt.assets().Get<PlayerInventoryManager>("StartingProfile");
    PreferenceHandler::DailyGiftTutorial = 1;
  }
  void TearDown() override {
    // The source captured this fixture, so it has to be dropped before the fixture is destroyed.
    DailyGiftClock::SetSource({});
    services::SetAnalytics(nullptr);
  }
  // Opens the popup on a new canvas and steps one frame, so callers see the screen after its first
  // update. The handler is gone one step after Close, and the pointer must not be used after that.
  DailyGiftHandler* Open() {
    GameObject* canvas;
    {
      ConstructionScope scope(rt);
      canvas = ui::CreateUiObject(rt, "Canvas");
      canvas->AddComponent<ui::Canvas>();
    }
    GameObject* go = Templates::Instantiate(scenes::daily_gift_paths::Popup, &canvas->transform());
    rt.Step(kDt);
    return go->GetComponent<DailyGiftHandler>();
  }
  // Reads the states from the marks the player sees instead of asking the ladder again, so a
  // screen that was not refreshed is noticed. The claimed mark is looked at first, and a tile with
  // neither mark counts as open.
  static std::vector<DailyGiftTileState> Shown(DailyGiftHandler* h) {
    std::vector<DailyGiftTileState> out;
    for (auto& t : h->tiles)
      out.push_back(t.claimedMark->activeSelf() ? DailyGiftTileState::Claimed
                    : t.lockMark->activeSelf()  ? DailyGiftTileState::Locked
                                                : DailyGiftTileState::Unlocked);
    return out;
  }
  static bool Active(const Ref<ui::Button>& b) { return b.get() && b->gameObject().activeSelf(); }
  std::string ToastText() { return rt.Find("Toast")->GetComponent<ui::Text>()->text; }

  // The order of these members matters: the store is set up before the runtime and destroyed after
  // it, and the profile, which came from the runtime's assets, is released first of all.
  ScopedPrefStore prefs;
  std::shared_ptr<services::MemoryAnalyticsService> analytics;
  LocalClockReading clock;
  Runtime rt;
  std::shared_ptr<PlayerInventoryManager> profile;
};

TEST_F(DailyGiftScreenTest, TakingTodaysGiftPaysItAndTheNextTileOpensAtLocalMidnight) {
  using S = DailyGiftTileState;
  // Copies the list of days, so it stays valid after the temporary pointer to the table is gone.
  auto days = rt.assets().Get<DailyGiftRewards>("DailyGiftRewards")->days;
  const int coins = profile->GetCoins(), gems = profile->GetGems();
  DailyGiftHandler* h = Open();
  ASSERT_EQ(h->tiles.size(), days.size());
  EXPECT_EQ(h->tiles[1].coins->text, std::to_string(days[1].coins));
  EXPECT_EQ(Shown(h)[0], S::Unlocked);
  EXPECT_EQ(Shown(h)[1], S::Locked);
  EXPECT_TRUE(Active(h->claimButton));
  EXPECT_FALSE(Active(h->claimNextButton));
  EXPECT_FALSE(h->countdown->gameObject().activeSelf());

  h->claimButton->onClick.Invoke();
  EXPECT_EQ(profile->GetCoins(), coins + days[0].coins);
  EXPECT_EQ(profile->GetGems(), gems + days[0].gems);
  // The profile is paid at once, but the label keeps the old amount until the coins have landed.
  // The two are expected to differ here.
  EXPECT_EQ(h->coinsBalance->text, std::to_string(coins)) << "shown once the coins have flown in";
  EXPECT_GT(h->currencyHandler->running(), 0);
  EXPECT_EQ(Shown(h)[0], S::Claimed);
  EXPECT_EQ(Shown(h)[1], S::Locked);
  EXPECT_FALSE(Active(h->claimButton));
  EXPECT_TRUE(Active(h->claimNextButton));
  rt.Step(kDt);
  EXPECT_EQ(h->countdown->text, "NEXT GIFT IN 04:00:00");
  // Frames do not move the test's clock, so the countdown stands still while the animations play.
  // These 60 frames and the 40 further down come to about 1.7 seconds, by which time the fly-in
  // has ended.
  rt.RunFrames(60, kDt);
  EXPECT_NEAR(h->tiles[0].root->transform().localScale().x, 1.f, 1e-3) << "a taken tile stops pulsing";
  rt.RunFrames(40, kDt);
  EXPECT_EQ(h->currencyHandler->running(), 0);
  EXPECT_EQ(h->coinsBalance->text, std::to_string(coins + days[0].coins));
  EXPECT_EQ(profile->GetCoins(), coins + days[0].coins) << "the fly-in pays nothing more";
  h->tiles[0].button->onClick.Invoke();  // a second tap pays nothing
  EXPECT_EQ(profile->GetCoins(), coins + days[0].coins);

  // Local midnight passes with the screen up.
  clock.utcSeconds += 4 * 3600 - 1;
  rt.Step(kDt);
  EXPECT_EQ(h->countdown->text, "NEXT GIFT IN 00:00:01");
  EXPECT_EQ(Shown(h)[1], S::Locked);
  // The last second before midnight still shows a locked tile, and the very next one opens it
  // without the screen being reopened.
  clock.utcSeconds += 1;
  rt.Step(kDt);
  EXPECT_EQ(Shown(h)[1], S::Unlocked);
  EXPECT_TRUE(Active(h->claimButton));
  h->tiles[1].button->onClick.Invoke();
  EXPECT_EQ(profile->GetCoins(), coins + days[0].coins + days[1].coins);
  EXPECT_EQ((std::vector<S>{Shown(h)[0], Shown(h)[1], Shown(h)[2]}), (std::vector<S>{S::Claimed, S::Claimed, S::Locked}));
}

TEST_F(DailyGiftScreenTest, TomorrowsGiftForAnAdAndNothingWithoutOne) {
  auto days = rt.assets().Get<DailyGiftRewards>("DailyGiftRewards")->days;
  DailyGiftHandler* h = Open();
  h->Claim();
  const int coins = profile->GetCoins();
  // The ads object appears only after the screen was opened and has no ad ready yet. The first
  // press therefore shows the message, asks for one load and pays nothing.
  auto* ads = rt.CreateObject("Ads")->AddComponent<rewardstest::FakeAds>();
  h->claimNextButton->onClick.Invoke();
  rt.RunFrames(5, kDt);
  EXPECT_EQ(ToastText(), "Ad Not Available");
  EXPECT_EQ(ads->rewardedLoads, 1);
  EXPECT_EQ(profile->GetCoins(), coins);

  ads->rewardedReady = true;
  h->claimNextButton->onClick.Invoke();
  EXPECT_EQ(ads->placement, RewardedPlacement::DailyRewardClaimNext);
  EXPECT_EQ(profile->GetCoins(), coins);  // not before the ad has paid
  ads->reward();
  EXPECT_EQ(profile->GetCoins(), coins + days[1].coins);
  EXPECT_EQ(Shown(h)[1], DailyGiftTileState::Claimed);
  EXPECT_FALSE(Active(h->claimNextButton));
  rt.Step(kDt);
  EXPECT_EQ(h->countdown->text, "NEXT GIFT IN 1D 04:00:00");  // the day after tomorrow
  // The record already holds D + 1 while the clock still reads D, so there is no further day that
  // an early claim could pay for.
  ads->reward();  // a reward delivered twice pays once
  EXPECT_EQ(profile->GetCoins(), coins + days[1].coins);
}

TEST_F(DailyGiftScreenTest, APaymentThatCannotBeSavedTellsThePlayer) {
  testutil::TempDir dir;
  // Stands in for the fixture's in-memory store within this test, because only a database file can
  // be made to run full.
  ScopedPrefStore file(PrefStore::Open(dir.path()));
  const int coins = profile->GetCoins();
  DailyGiftHandler* h = Open();
  ASSERT_EQ(sqlite3_exec(file.store().connection(), "PRAGMA max_page_count = 3", nullptr, nullptr, nullptr), SQLITE_OK);
  for (int i = 0; i < 50; ++i) file.store().SetString("filler" + std::to_string(i), std::string(2000, 'x'));
  LogCapture log;
  h->claimButton->onClick.Invoke();
  rt.RunFrames(5, kDt);
  EXPECT_EQ(ToastText(), DailyGiftHandler::kNotSavedMessage);
  EXPECT_EQ(profile->GetCoins(), coins);
  EXPECT_EQ(Shown(h)[0], DailyGiftTileState::Unlocked);
  EXPECT_TRUE(Active(h->claimButton));
  ASSERT_EQ(sqlite3_exec(file.store().connection(), "PRAGMA max_page_count = 100000", nullptr, nullptr, nullptr), SQLITE_OK);
}

// The hint for a new player: only today's claim responds until it is taken, the heading draws on
// a canvas of its own above the dimmed screen; once the hint was followed nothing is switched off.
TEST_F(DailyGiftScreenTest, TheHintLeavesOnlyTodaysClaimAndLetsGoOnceItIsTaken) {
  struct Case {
    const char* name;
    int pref;
    bool takenAlready;
    bool locks;
  } cases[] = {{"NewPlayer", 0, false, true}, {"HintFollowed", 1, false, false}, {"NothingToTake", 0, true, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets its own record, since the first one takes a gift and would otherwise leave it
    // behind for the next.
    prefs.store().SetString(DailyGiftProgress::kKey, c.takenAlready ? DailyGiftRecord{D, 1}.ToText() : "");
    PreferenceHandler::DailyGiftTutorial = c.pref;
    DailyGiftHandler* h = Open();
    auto* hint = h->GetComponent<DailyGiftTutorial>();
    ASSERT_NE(hint, nullptr);
    // The lookup gives null when the heading has no canvas of its own, and that is how the cases
    // without a hint are told apart.
    ui::Canvas* heading = rt.Find("Heading")->GetComponent<ui::Canvas>();
    EXPECT_EQ(hint->tutorialHand->activeSelf(), c.locks);
    EXPECT_EQ(h->closeButton->enabled(), !c.locks);
    EXPECT_EQ(h->claimNextButton->enabled(), !c.locks);
    EXPECT_EQ(h->tiles[3].button->enabled(), !c.locks);
    EXPECT_TRUE(h->claimButton->enabled());
    EXPECT_EQ(heading != nullptr, c.locks);
    if (heading) {
      EXPECT_TRUE(heading->overrideSorting);
      EXPECT_EQ(heading->sortingOrder, 2);
    }
    if (c.locks) {
      h->claimButton->onClick.Invoke();
      EXPECT_FALSE(hint->tutorialHand->activeSelf());
      EXPECT_TRUE(h->closeButton->enabled());
      EXPECT_EQ(PreferenceHandler::DailyGiftTutorial.Get(), 0);  // the character screen's hint sets it
    }
    h->Close();
    // The popup goes away during this step. If it stayed, the next case could find the old heading
    // by name and check the wrong screen.
    rt.Step(kDt);
    EXPECT_EQ(rt.FindObjectOfType<DailyGiftHandler>(), nullptr);
  }
}

}  // namespace

namespace {

// The menu's gift button, as a player finds it: it opens the gift screen, and its dot says when a
// gift waits (gone once taken, back after local midnight).
TEST_F(DailyGiftScreenTest, TheMenusGiftButtonOpensTheScreenAndItsDotShowsAWaitingGift) {
  scenes::RegisterFrontEndScenes(rt);
  scenes::RegisterPopupTemplates();
  rt.scenes().LoadSceneNow("MainMenu");
  rt.RunFrames(2, kDt);
  GameObject* button = rt.Find("DailyReward");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->activeInHierarchy()) << "the button shows once the gift screen exists";
  GameObject* dot = button->transform().Find("Dot") ? &button->transform().Find("Dot")->gameObject() : nullptr;
  ASSERT_NE(dot, nullptr);
  EXPECT_TRUE(dot->activeSelf());
  button->GetComponent<ui::Button>()->onClick.Invoke();
  rt.Step(kDt);
  DailyGiftHandler* h = rt.FindObjectOfType<DailyGiftHandler>();
  ASSERT_NE(h, nullptr);
  h->Claim();
  h->Close();
  // A little over a second of frames, enough for the menu to look again whether a gift is waiting.
  // The same wait follows the move to midnight.
  rt.RunFrames(70, kDt);
  EXPECT_FALSE(dot->activeSelf());
  clock.utcSeconds += 4 * 3600;
  rt.RunFrames(70, kDt);
  EXPECT_TRUE(dot->activeSelf());
}

}  // namespace
