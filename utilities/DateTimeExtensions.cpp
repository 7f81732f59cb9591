/*
 * Parses dates, words elapsed and remaining time, and rounds times to interval boundaries. Text
 * about time relative to the present goes through Now, which uses a replaceable clock. Rounding
 * rests on two steps: DateTimeFloor finds the boundary at or before a time, and NextBoundary moves
 * from that boundary to the following one. Ceiling, midpoint and nearest rounding combine these,
 * so a new interval must be handled by both steps.
 */
#include "utilities/DateTimeExtensions.h"

#include <cstdio>

#include <fmt/format.h>

namespace CustomUtilities {

using namespace std::chrono;
using Span = DateTimeExtensions::Span;
using TI = DateTimeExtensions::TimeInterval;

namespace {

// An empty function stands for the system clock. Being a local static, it is constructed on first
// use, whichever code asks first.
std::function<DateTime()>& clockFn() {
  static std::function<DateTime()> fn;
  return fn;
}

struct Parts {
  long long days, hours, minutes, seconds;
};
// Expects a span that is not negative, as Countdown provides. 90061 seconds split into 1 day, 1
// hour, 1 minute and 1 second.
Parts Split(Span span) {
  auto s = duration_cast<seconds>(span).count();
  return {s / 86400, (s / 3600) % 24, (s / 60) % 60, s % 60};
}

std::string Short(Span span) {
  auto total = duration_cast<seconds>(span).count();
  // The magnitude picks the unit while the signed total is printed, so -90 seconds reads "-1m".
  auto magnitude = total < 0 ? -total : total;
  if (magnitude < 60) return fmt::format("{}s", total);
  if (magnitude < 3600) return fmt::format("{}m", total / 60);
  if (magnitude >= 86400) return fmt::format("{}d", total / 86400);
  return fmt::format("{}h", total / 3600);
}

Span Countdown(DateTime until) { return std::max(Span::zero(), until - DateTimeExtensions::Now()); }

// Each fixed length divides 24 hours evenly, so midnight is a boundary for all of them. Yearly,
// Monthly and Weekly get zero here and must be handled by the callers first, since DateTimeFloor
// divides by this value.
Span FixedLength(TI interval) {
  switch (interval) {
    case TI::Daily: return hours(24);
    case TI::TwelveHours: return hours(12);
    case TI::SixHours: return hours(6);
    case TI::FourHours: return hours(4);
    case TI::ThreeHours: return hours(3);
    case TI::TwoHours: return hours(2);
    case TI::Hourly: return hours(1);
    case TI::ThirtyMinutes: return minutes(30);
    case TI::FifteenMinutes: return minutes(15);
    case TI::TenMinutes: return minutes(10);
    case TI::FiveMinutes: return minutes(5);
    case TI::Minute: return minutes(1);
    case TI::ThirtySeconds: return seconds(30);
    case TI::FifteenSeconds: return seconds(15);
    case TI::TenSeconds: return seconds(10);
    case TI::FiveSeconds: return seconds(5);
    case TI::Second: return seconds(1);
    case TI::HalfSecond: return milliseconds(500);
    case TI::TenthSecond: return milliseconds(100);
    case TI::HundredthSecond: return milliseconds(10);
    case TI::ThousandthSecond: return milliseconds(1);
    default: return Span::zero();
  }
}

// The boundary after `floor` (which is itself a boundary).
DateTime NextBoundary(DateTime floor, TI interval) {
  // Qualified because the parameter named floor hides the chrono function.
  auto day = std::chrono::floor<days>(floor);
  switch (interval) {
    case TI::Yearly: {
      year_month_day ymd{day};
      return sys_days{year_month_day{ymd.year() + years(1), January, std::chrono::day(1)}};
    }
    case TI::Monthly: {
      year_month_day ymd{day};
      // Adding a month to day 1 gives a valid date whatever the month lengths, and December rolls
      // over into January of the next year.
      return sys_days{year_month_day{ymd.year(), ymd.month(), std::chrono::day(1)} + months(1)};
    }
    case TI::Weekly: return floor + days(7);
    default: return floor + FixedLength(interval);
  }
}

}  // namespace

std::optional<DateTime> DateTimeExtensions::ToDateTime(std::string_view s) {
  std::string text(s);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, used = 0;
  // %n stores how many characters were read. Requiring 10 insists on full-width fields, so
  // "2024-1-05", which reads 9, is refused.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) != 3 || used != 10) return std::nullopt;
  std::string_view rest = std::string_view(text).substr(size_t(used));
  if (!rest.empty()) {
    if (rest[0] != ' ' && rest[0] != 'T') return std::nullopt;
    std::string time(rest.substr(1));
    int n = 0;
    // The form with seconds is tried first and must cover 8 characters. If it fails, it may
    // already have written sec and n, so both are cleared before the shorter form is tried.
    if (std::sscanf(time.c_str(), "%2d:%2d:%2d%n", &h, &mi, &sec, &n) == 3 && n == 8) {
    } else if (sec = 0, n = 0; std::sscanf(time.c_str(), "%2d:%2d%n", &h, &mi, &n) == 2 && n == 5) {
    } else {
      return std::nullopt;
    }
    // Only a closing "Z" may follow the time, so an offset such as "+02:00" is refused.
    std::string_view tail = std::string_view(time).substr(size_t(n));
    if (!(tail.empty() || tail == "Z")) return std::nullopt;
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59) return std::nullopt;
  }
  year_month_day ymd{year(y), month(unsigned(mo)), day(unsigned(d))};
  // ok() checks against the calendar and refuses, for example, 2023-02-29. The sign tests look at
  // the original ints, as the unsigned conversion loses a minus.
  if (!ymd.ok() || mo <= 0 || d <= 0) return std::nullopt;
  return DateTime{sys_days{ymd}} + hours(h) + minutes(mi) + seconds(sec);
}

bool DateTimeExtensions::CompareWithoutMinutes(DateTime source, DateTime toCompare) {
  // The floored values still hold the date, so 10:05 matches 10:59 of the same day but not 10:05
  // of the next.
  return floor<hours>(source) == floor<hours>(toCompare);
}

std::string DateTimeExtensions::LengthOfTimeShort(DateTime date) { return Short(Now() - date); }
std::string DateTimeExtensions::LengthOfTimeTillShort(DateTime date) { return Short(date - Now()); }

std::string DateTimeExtensions::LengthOfTimeTill(DateTime date) {
  Parts p = Split(Countdown(date));
  // From one day up the seconds are left out: 90061 seconds left reads "1D 1H:1M".
  if (p.days > 0) return fmt::format("{}D {}H:{}M", p.days, p.hours, p.minutes);
  return fmt::format("{}H {}M:{}S", p.hours, p.minutes, p.seconds);
}

std::string DateTimeExtensions::GetRemainingTime(DateTime, DateTime endTime) {
  Parts p = Split(Countdown(endTime));
  if (p.days > 0) return fmt::format("{}D {}H", p.days, p.hours);
  if (p.hours > 0) return fmt::format("{}H {}M", p.hours, p.minutes);
  return fmt::format("{}M {}S", p.minutes, p.seconds);
}

DateTime DateTimeExtensions::DateTimeFloor(DateTime dt, TimeInterval interval) {
  // floor rounds down before 1970 as well, where a cast would move toward zero and land on the
  // following day.
  auto day = floor<days>(dt);
  switch (interval) {
    case TI::Yearly: {
      year_month_day ymd{day};
      return sys_days{year_month_day{ymd.year(), January, std::chrono::day(1)}};
    }
    case TI::Monthly: {
      year_month_day ymd{day};
      return sys_days{year_month_day{ymd.year(), ymd.month(), std::chrono::day(1)}};
    }
    case TI::Weekly: {
      weekday wd{day};
      // c_encoding counts from Sunday as 0. Monday gives (1 + 6) % 7 = 0 days back, Wednesday 2
      // and Sunday 6.
      return day - days((wd.c_encoding() + 6) % 7);  // back to Monday
    }
    default: {
      Span len = FixedLength(interval);
      Span since = dt - DateTime(day);
      // Integer division drops the unfinished interval: 14:47 is 887 minutes, 887 / 15 = 59, and
      // 59 * 15 = 885 minutes is 14:45.
      return DateTime(day) + (since / len) * len;
    }
  }
}

// A time on a boundary still moves on: hourly, 10:00 gives 11:00, where DateTimeCeiling keeps
// 10:00.
DateTime DateTimeExtensions::DateTimeCeilingUnbounded(DateTime dt, TimeInterval interval) {
  return NextBoundary(DateTimeFloor(dt, interval), interval);
}

DateTime DateTimeExtensions::DateTimeCeiling(DateTime dt, TimeInterval interval) {
  DateTime f = DateTimeFloor(dt, interval);
  return f == dt ? f : NextBoundary(f, interval);
}

DateTime DateTimeExtensions::DateTimeMidpoint(DateTime dt, TimeInterval interval) {
  DateTime f = DateTimeFloor(dt, interval);
  // Uses the real length of the interval, so the midpoint of a 31-day January is the 16th at
  // 12:00.
  return f + (NextBoundary(f, interval) - f) / 2;
}

DateTime DateTimeExtensions::DateTimeRound(DateTime dt, TimeInterval interval) {
  DateTime f = DateTimeFloor(dt, interval);
  DateTime next = NextBoundary(f, interval);
  // The strict comparison sends a tie upward: hourly, 10:29 goes to 10:00 and 10:30 to 11:00.
  return dt - f < next - dt ? f : next;
}

void DateTimeExtensions::SetClock(std::function<DateTime()> clock) { clockFn() = std::move(clock); }

DateTime DateTimeExtensions::Now() {
  auto& fn = clockFn();
  return fn ? fn() : system_clock::now();
}

}  // namespace CustomUtilities
