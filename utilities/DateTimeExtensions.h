#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "utilities/CustomUtilities.h"

namespace CustomUtilities {

// Date comparisons, elapsed and countdown texts, and rounding to intervals. All in UTC.
class DateTimeExtensions {
 public:
  using Span = std::chrono::system_clock::duration;

  // Rounding intervals. Yearly and Monthly follow the calendar, Weekly starts on Monday; the rest
  // are fixed lengths counted from midnight.
  enum class TimeInterval {
    Yearly, Monthly, Weekly, Daily, TwelveHours, SixHours, FourHours, ThreeHours, TwoHours, Hourly,
    ThirtyMinutes, FifteenMinutes, TenMinutes, FiveMinutes, Minute, ThirtySeconds, FifteenSeconds,
    TenSeconds, FiveSeconds, Second, HalfSecond, TenthSecond, HundredthSecond, ThousandthSecond
  };

  static bool IsInRange(DateTime current, DateTime begin, DateTime end) { return begin <= current && current <= end; }
  static bool IsLessThan(DateTime current, DateTime reference) { return current <= reference; }
  static bool IsGreaterThan(DateTime current, DateTime reference) { return current >= reference; }
  // "YYYY-MM-DD", optionally followed by " HH:MM[:SS]" or "THH:MM[:SS]" and "Z"; none otherwise.
  static std::optional<DateTime> ToDateTime(std::string_view s);
  static Span Elapsed(DateTime input) { return Now() - input; }
  static Span TimeElapsed(DateTime date) { return Now() - date; }
  static double ElapsedSeconds(DateTime input) { return std::chrono::duration<double>(Elapsed(input)).count(); }
  static DateTime AddTime(DateTime date, int hour, int minutes) {
    return date + std::chrono::hours(hour) + std::chrono::minutes(minutes);
  }
  static int64_t ToEpoch(DateTime dateTime) { return Utilities::ConvertDateToEpoch(dateTime); }
  // Same day and same hour; minutes and below do not count.
  static bool CompareWithoutMinutes(DateTime source, DateTime toCompare);

  // "12s", "5m", "3h", "2d": the largest whole unit of the span, seconds under a minute.
  static std::string LengthOfTimeShort(DateTime date);      // since date
  static std::string LengthOfTimeTillShort(DateTime date);  // until date
  // "{d}D {h}H:{m}M" with whole days left, else "{h}H {m}M:{s}S"; a passed date reads zero.
  static std::string LengthOfTimeTill(DateTime date);
  // "{d}D {h}H", "{h}H {m}M" or "{m}M {s}S" until endTime; a passed end reads zero. `date` is not used.
  static std::string GetRemainingTime(DateTime date, DateTime endTime);

  static DateTime DateTimeFloor(DateTime dt, TimeInterval interval);
  // The first boundary at or after dt.
  static DateTime DateTimeCeiling(DateTime dt, TimeInterval interval);
  // The first boundary strictly after dt.
  static DateTime DateTimeCeilingUnbounded(DateTime dt, TimeInterval interval);
  // Halfway between the boundaries around dt.
  static DateTime DateTimeMidpoint(DateTime dt, TimeInterval interval);
  // The nearer boundary; the midpoint itself rounds up.
  static DateTime DateTimeRound(DateTime dt, TimeInterval interval);

  // The clock "now" reads (system clock by default; tests fix it). Empty restores the default.
  static void SetClock(std::function<DateTime()> clock);
  static DateTime Now();
};

}  // namespace CustomUtilities
