/*
 * Reads the time from an installed source or the device, and splits local time into calendar days.
 */
#include "progression/DailyGiftClock.h"

#include <ctime>

namespace {

// Built on first use, so it is ready even during static initialisation.
DailyGiftClock::Source& source() {
  static DailyGiftClock::Source s;
  return s;
}

LocalClockReading DeviceClock() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {int64_t(now), int32_t(local.tm_gmtoff)};
}

// Rounds down, where plain division gives 0 for -1 / 86400; this gives -1.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

LocalClockReading DailyGiftClock::Now() { return source() ? source()() : DeviceClock(); }

void DailyGiftClock::SetSource(Source s) { source() = std::move(s); }

int64_t DailyGiftClock::LocalDay(const LocalClockReading& t) { return FloorDiv(t.utcSeconds + t.utcOffsetSeconds, 86400); }

// Exactly at midnight the answer is 86400, not 0.
int64_t DailyGiftClock::SecondsToLocalMidnight(const LocalClockReading& t) {
  int64_t local = t.utcSeconds + t.utcOffsetSeconds;
  return (LocalDay(t) + 1) * 86400 - local;
}
