#pragma once
// The device's local clock as the daily gift reads it: the time and the local offset from UTC
// (which moves with summer time and travel). Tests put their own source in.
#include <cstdint>
#include <functional>

struct LocalClockReading {
  int64_t utcSeconds = 0;        // seconds since 1970-01-01 UTC
  int32_t utcOffsetSeconds = 0;  // local time minus UTC
};

class DailyGiftClock {
 public:
  using Source = std::function<LocalClockReading()>;
  static LocalClockReading Now();
  // An empty source puts the device's clock back.
  static void SetSource(Source source);

  // The local calendar day (days since 1970-01-01 on the local calendar).
  static int64_t LocalDay(const LocalClockReading& t);
  // Seconds until the next local midnight (1 to 86400).
  static int64_t SecondsToLocalMidnight(const LocalClockReading& t);
};
