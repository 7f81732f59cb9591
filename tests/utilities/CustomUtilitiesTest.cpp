/*
 * Checks the utility helpers: text and number parsing, epoch conversion, the device id, delayed
 * routines and counters, and date arithmetic. The helpers keep static hooks for preferences, the
 * platform id and the clock; fixtures install lambdas there in SetUp and must clear them in
 * TearDown, because the lambdas point into the fixture. Routine tests step a Runtime by 0.1 s per
 * frame, so ten frames make one real second and timeScale decides how much game time that is. Date
 * tests freeze the clock at a fixed moment, so relative texts come out the same on every run.
 */
#include <gtest/gtest.h>

#include "preferences/PreferenceHandler.h"

#include <map>
#include <stdexcept>

#include "engine/core/Runtime.h"
#include "utilities/CustomUtilities.h"
#include "utilities/DateTimeExtensions.h"
#include "utilities/RoutineStatic.h"
#include "utilities/TimeCounter.h"

using namespace engine;
using namespace CustomUtilities;
using CU = CustomUtilities::Utilities;
using DTE = DateTimeExtensions;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

namespace {

// Dereferences the parse result without a check, so it may only be given text that is known to
// parse.
DateTime At(const char* text) { return *DTE::ToDateTime(text); }

TEST(CustomUtilitiesTest, FormatsAndParsesText) {
  EXPECT_EQ(CU::TimeFromSeconds(75), "01:15");
  EXPECT_EQ(CU::TimeFromSeconds(3599), "59:59");
  EXPECT_EQ(CU::TimeFromSeconds(0), "00:00");
  // Minutes don't roll over into hours: 3600 / 60 is shown as 60.
  EXPECT_EQ(CU::TimeFromSeconds(3600), "60:00");

  EXPECT_EQ(CU::ToInt("12.7"), 12);
  // The fraction is cut towards zero; rounding down would give -5. An empty string or a lone minus
  // counts as 0, while other text that is no number throws.
  EXPECT_EQ(CU::ToInt("-4.9"), -4);
  EXPECT_EQ(CU::ToInt(""), 0);
  EXPECT_EQ(CU::ToInt("-"), 0);
  EXPECT_DOUBLE_EQ(CU::ToDouble("3.25"), 3.25);
  EXPECT_FLOAT_EQ(CU::ToFloat(" -0.5 "), -0.5f);
  EXPECT_EQ(CU::ToFloat("-"), 0.f);
  EXPECT_THROW(CU::ToInt("abc"), std::invalid_argument);
  EXPECT_THROW(CU::ToDouble("1,5"), std::invalid_argument);  // invariant format only

  EXPECT_TRUE(CU::ToBool("true"));
  EXPECT_TRUE(CU::ToBool("TrUe"));
  EXPECT_TRUE(CU::ToBool("1"));
  EXPECT_FALSE(CU::ToBool("yes"));
  EXPECT_FALSE(CU::ToBool(""));

  // Spaces vanish and the colon becomes an underscore.
  EXPECT_EQ(CU::ParseImageName("Level 1: Desert Map"), "Level1_DesertMap");
  // Each byte pair C3 96 turns into a comma and the outer whitespace is trimmed. In the literal,
  // the space after \x96 also ends the hex escape, which would otherwise swallow following hex
  // digits.
  EXPECT_EQ(CU::ParseDialogues("  Hello\xC3\x96 world\xC3\x96 \n"), "Hello, world,");
}

TEST(CustomUtilitiesTest, EpochRoundTripsInUtc) {
  // One day plus 3661 s, which is 1 h 1 min 1 s. On the way back the extra 999 ms are dropped, not
  // rounded up.
  DateTime t = CU::TryParseDateTime(86400 + 3661);
  EXPECT_EQ(t, At("1970-01-02 01:01:01"));
  EXPECT_EQ(CU::ConvertDateToEpoch(t + std::chrono::milliseconds(999)), 90061);
  // A signed 32-bit count ends at 2147483647, so this value needs a wider type.
  EXPECT_EQ(DTE::ToEpoch(At("2040-01-01")), 2208988800);  // past 2038
}

struct DeviceIdTest : ::testing::Test {
  std::map<std::string, std::string> prefs;
  std::string platform = "machine-abc";
  void SetUp() override {
    // Replaces the preference store with the map, so a test can read, change or wipe what was
    // saved. Both lambdas capture this and live in static state.
    CU::SetPreferenceAccess(
        [this](const std::string& k) -> std::optional<std::string> {
          auto it = prefs.find(k);
          if (it == prefs.end()) return std::nullopt;
          return it->second;
        },
        [this](const std::string& k, const std::string& v) { prefs[k] = v; });
    CU::SetPlatformIdSource([this] { return platform; });
  }
  // Has to run before the map and the platform string die, or the static hooks would keep dangling
  // pointers. Null brings back the default store.
  void TearDown() override {
    CU::SetPreferenceAccess(nullptr, nullptr);
    CU::SetPlatformIdSource(nullptr);
  }
};

TEST_F(DeviceIdTest, StoredOnceAndStableWhenThePlatformChanges) {
  std::string id = CU::GetDeviceId();
  EXPECT_EQ(prefs.at("deviceid"), id);
  EXPECT_EQ(id.find("machine-abc"), std::string::npos);  // never the raw identifier
  EXPECT_EQ(id.size(), 32u);
  platform = "another-machine";
  // The saved id is read first, so a changed platform string no longer matters.
  EXPECT_EQ(CU::GetDeviceId(), id);

  // A stored value wins; without any platform identifier a random one is made and kept.
  prefs["deviceid"] = "kept";
  EXPECT_EQ(CU::GetDeviceId(), "kept");
  prefs.clear();
  // With no saved value and no platform text there is nothing to hash, so the id is random. The
  // second call can only match because the first one saved it.
  platform.clear();
  std::string random = CU::GetDeviceId();
  EXPECT_EQ(random.size(), 32u);
  EXPECT_EQ(CU::GetDeviceId(), random);
}

TEST_F(DeviceIdTest, SameMachineGivesTheSameHash) {
  std::string first = CU::GetDeviceId();
  // Wiping the store forces a new computation; an equal result shows that the id comes from the
  // platform text alone.
  prefs.clear();
  EXPECT_EQ(CU::GetDeviceId(), first);
}

TEST(DeviceIdStoreTest, ByDefaultTheIdIsKeptInThePreferenceStore) {
  // Preference access is left alone here, so the id goes through the default path into
  // PreferenceHandler.
  CU::SetPlatformIdSource([] { return std::string("machine-xyz"); });
  std::string id = CU::GetDeviceId();
  EXPECT_EQ(PreferenceHandler::GetString("deviceid"), id);
  CU::SetPlatformIdSource(nullptr);
}

// An empty component that only serves as the owner of routines.
struct Host : Component {};

struct RoutineHelpersTest : ::testing::Test {
  Runtime rt;
  Host* host = rt.CreateObject("host")->AddComponent<Host>();
};

TEST_F(RoutineHelpersTest, AfterWaitRunsOnTheChosenClockAndStopsWithItsObject) {
  int game = 0, real = 0, cond = 0;
  bool go = false;
  rt.time().timeScale = 0.5f;
  RoutineStatic::AfterWait(host, [&] { ++game; }, 1.f);
  // The last argument picks real time. After 1.1 s at half speed this wait is over, while the game
  // clock has reached only 0.55 s; ten more frames bring that to 1.05 s.
  RoutineStatic::AfterWait(host, [&] { ++real; }, 1.f, true);
  RoutineStatic::AfterWait(host, [&] { ++cond; }, [&] { return go; });
  rt.RunFrames(11, 0.1f);  // 1.1 s real, 0.55 s game
  EXPECT_EQ(real, 1);
  EXPECT_EQ(game, 0);
  EXPECT_EQ(cond, 0);
  go = true;
  rt.RunFrames(10, 0.1f);
  EXPECT_EQ(game, 1);
  EXPECT_EQ(cond, 1);
  EXPECT_FALSE(RoutineStatic::AfterWait(nullptr, [] {}, 1.f));

  int late = 0;
  RoutineStatic::AfterWait(host, [&] { ++late; }, 0.5f);
  host->gameObject().SetActive(false);
  // Two real seconds are one game second, well past the 0.5 s wait, so only the inactive host can
  // explain that nothing ran.
  rt.RunFrames(20, 0.1f);
  EXPECT_EQ(late, 0);
}

TEST_F(RoutineHelpersTest, CounterCompletesAfterItsStepsAndFormatsItsCount) {
  int done = 0;
  TimeCounter counter([&] { ++done; }, 3, 0, false);
  counter.Start(true, host);
  rt.RunFrames(10, 0.1f);  // one step
  EXPECT_EQ(counter.incr, 1);
  // minsecs and milesecesInverse give different numbers for the same count, 2 and 1 here, so they
  // can't be swapped. Output also leaves its text in resultString.
  EXPECT_EQ(counter.Output(TimeCounter::Format::minsecs), "00 : 02");
  EXPECT_EQ(counter.resultString, "00 : 02");
  EXPECT_EQ(counter.Output(TimeCounter::Format::milesecesInverse), "00 : 01");
  EXPECT_EQ(counter.Output(TimeCounter::Format::secs), "01");
  EXPECT_EQ(counter.Output(TimeCounter::Format::milisces), "000");

  // A pause holds the count before the next step; the step under way still finishes.
  counter.Pause();
  rt.RunFrames(30, 0.1f);
  // Three seconds pass but only the step under way is added. Plus then moves the target from 3 to
  // 4, so reaching 3 below doesn't complete the counter.
  EXPECT_EQ(counter.incr, 2);
  counter.Play();
  counter.Plus(1);  // now counts to 4
  rt.RunFrames(15, 0.1f);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(counter.incr, 3);
  rt.RunFrames(10, 0.1f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(counter.incr, 4);
  EXPECT_EQ(counter.Output(TimeCounter::Format::milesecesInverse), "00 : 00");
}

TEST_F(RoutineHelpersTest, CounterStopsAndRunsFasterAtHigherSpeed) {
  int done = 0;
  {
    TimeCounter counter([&] { ++done; }, 2, 5, true);
    // Counts 2 steps from a start of 5, so the target is 7. At speed 2 a step takes 0.5 s, and
    // both fit into 1.1 s.
    EXPECT_FLOAT_EQ(counter.seconds, 7);
    counter.Speed(2);
    counter.Start(true);  // on the scheduler, no host
    rt.RunFrames(11, 0.1f);
    EXPECT_EQ(counter.incr, 7);
    EXPECT_EQ(done, 1);

    counter.Start(true);
    // 0.3 s is less than one step, so the counter is stopped midway. It had already completed
    // once, which shows that Start can be used again.
    rt.RunFrames(3, 0.1f);
    counter.Stop();
    rt.RunFrames(20, 0.1f);
    EXPECT_EQ(done, 1);
    counter.Start(true);
  }  // destroying a running counter stops its routine
  rt.RunFrames(20, 0.1f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(rt.scheduler().RunningCount(), 0u);
}

TEST_F(RoutineHelpersTest, SequenceRunsStepsInOrderOnOneClock) {
  int first = 0, second = 0;
  auto a = std::make_shared<TimeCounter>([&] { first = int(Time::frameCount()); }, 1, 0, false);
  auto b = std::make_shared<TimeCounter>([&] { second = int(Time::frameCount()); }, 1, 0, false);
  rt.time().timeScale = 0;  // game time stands still; the sequence asked for real time
  RoutineStatic::AfterWait(host, true, {a, b});
  rt.RunFrames(25, 0.1f);
  // Each counter takes one step of ten frames. The second begins only when the first is done,
  // hence frame 20 and not 10.
  EXPECT_EQ(first, 10);
  EXPECT_EQ(second, 20);
}

struct DateTimeTest : ::testing::Test {
  DateTime now = At("2024-03-10 12:00:00");
  // The lambda reads now at each call, so a test could move the time by assigning to it.
  void SetUp() override { DTE::SetClock([this] { return now; }); }
  void TearDown() override { DTE::SetClock(nullptr); }
};

TEST_F(DateTimeTest, ParsesComparesAndMeasures) {
  EXPECT_EQ(DTE::ToDateTime("2024-03-10T12:00Z"), now);
  // 2024 is a leap year, but February still has no 30th; the date is refused and not carried over
  // into March.
  EXPECT_FALSE(DTE::ToDateTime("2024-02-30"));
  EXPECT_FALSE(DTE::ToDateTime("yesterday"));
  EXPECT_FALSE(DTE::ToDateTime("2024-03-10 25:00:00"));
  // The start of the range belongs to it. The two comparisons below also accept equal times,
  // despite their names.
  EXPECT_TRUE(DTE::IsInRange(now, now, now + hours(1)));
  EXPECT_FALSE(DTE::IsInRange(now - seconds(1), now, now + hours(1)));
  EXPECT_TRUE(DTE::IsLessThan(now, now));
  EXPECT_TRUE(DTE::IsGreaterThan(now, now));
  EXPECT_DOUBLE_EQ(DTE::ElapsedSeconds(now - minutes(2)), 120);
  EXPECT_EQ(DTE::AddTime(now, 1, 30), At("2024-03-10 13:30:00"));
  // Minutes and seconds are ignored, but hour and date still have to match.
  EXPECT_TRUE(DTE::CompareWithoutMinutes(At("2024-03-10 12:59:59"), now));
  EXPECT_FALSE(DTE::CompareWithoutMinutes(At("2024-03-11 12:00:00"), now));
}

TEST_F(DateTimeTest, ShortAndCountdownTexts) {
  EXPECT_EQ(DTE::LengthOfTimeShort(now - seconds(12)), "12s");
  EXPECT_EQ(DTE::LengthOfTimeShort(now - minutes(5) - seconds(3)), "5m");
  EXPECT_EQ(DTE::LengthOfTimeShort(now - hours(3) - minutes(1)), "3h");
  EXPECT_EQ(DTE::LengthOfTimeShort(now - hours(2) - seconds(5)), "2h");  // whole minutes at 0
  // Only the largest unit is shown and the rest is cut: 50 h is 2 days, and the 2 h left over
  // disappear.
  EXPECT_EQ(DTE::LengthOfTimeShort(now - hours(50)), "2d");
  EXPECT_EQ(DTE::LengthOfTimeTillShort(now + minutes(7)), "7m");

  // From one day up the text shows days, hours and minutes; below that, hours, minutes and
  // seconds. A moment already past gives zeros, not negative numbers.
  EXPECT_EQ(DTE::LengthOfTimeTill(now + hours(26) + minutes(5)), "1D 2H:5M");
  EXPECT_EQ(DTE::LengthOfTimeTill(now + hours(2) + minutes(3) + seconds(4)), "2H 3M:4S");
  EXPECT_EQ(DTE::LengthOfTimeTill(now - hours(1)), "0H 0M:0S");
  // Shows the two largest units only: 49 h is 2 days and 1 hour.
  EXPECT_EQ(DTE::GetRemainingTime(now, now + hours(49)), "2D 1H");
  EXPECT_EQ(DTE::GetRemainingTime(now, now + hours(1) + minutes(2)), "1H 2M");
  EXPECT_EQ(DTE::GetRemainingTime(now, now + minutes(4) + seconds(9)), "4M 9S");
}

TEST_F(DateTimeTest, RoundsToIntervals) {
  using TI = DTE::TimeInterval;
  DateTime t = At("2024-03-13 10:40:00");  // a Wednesday
  EXPECT_EQ(DTE::DateTimeFloor(t, TI::Hourly), At("2024-03-13 10:00:00"));
  EXPECT_EQ(DTE::DateTimeCeiling(t, TI::Hourly), At("2024-03-13 11:00:00"));
  EXPECT_EQ(DTE::DateTimeRound(t, TI::Hourly), At("2024-03-13 11:00:00"));
  EXPECT_EQ(DTE::DateTimeRound(t, TI::FifteenMinutes), At("2024-03-13 10:45:00"));
  EXPECT_EQ(DTE::DateTimeMidpoint(t, TI::Hourly), At("2024-03-13 10:30:00"));
  // Exactly halfway rounds up. The 10:40 above also goes up, since the middle of its hour is
  // 10:30.
  EXPECT_EQ(DTE::DateTimeRound(At("2024-03-13 10:30:00"), TI::Hourly), At("2024-03-13 11:00:00"));

  DateTime onBoundary = At("2024-03-13 10:00:00");
  EXPECT_EQ(DTE::DateTimeCeiling(onBoundary, TI::Hourly), onBoundary);
  // On a boundary the plain ceiling returns the time itself, while the unbounded one moves on to
  // the next boundary.
  EXPECT_EQ(DTE::DateTimeCeilingUnbounded(onBoundary, TI::Hourly), At("2024-03-13 11:00:00"));

  // Weeks begin on Monday, so Wednesday the 13th goes back to the 11th.
  EXPECT_EQ(DTE::DateTimeFloor(t, TI::Weekly), At("2024-03-11"));
  EXPECT_EQ(DTE::DateTimeFloor(t, TI::Monthly), At("2024-03-01"));
  EXPECT_EQ(DTE::DateTimeCeiling(t, TI::Monthly), At("2024-04-01"));
  EXPECT_EQ(DTE::DateTimeFloor(t, TI::Yearly), At("2024-01-01"));
  EXPECT_EQ(DTE::DateTimeCeiling(At("2024-12-31 23:00:00"), TI::Yearly), At("2025-01-01"));
  // 1.234 s is cut to 1.2 s, the last full tenth.
  EXPECT_EQ(DTE::DateTimeFloor(t + std::chrono::milliseconds(1234), TI::TenthSecond),
            t + std::chrono::milliseconds(1200));
}

}  // namespace
