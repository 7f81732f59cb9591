#pragma once
// The daily gift's rules, apart from any screen: a run of day tiles paid one per calendar day of
// the device's local clock, the run starting over after its last tile or a missed day, and the
// next day's tile payable early (for a rewarded ad).
//
// A day is paid at most once, whatever the clock does: the record keeps the last day paid for, and
// only a later day can be paid. A clock set forwards pays that day early; set back again, nothing
// is open until the real date has passed the day already paid.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Assets.h"

struct DailyGiftDay {
  int coins = 0;
  int gems = 0;
};

// The authored ladder ("DailyGiftRewards"): one entry per day tile, each paying no less of either
// currency than the day before, and more in all.
class DailyGiftRewards : public engine::DataAsset {
 public:
  static constexpr int kMinDays = 2, kMaxDays = 31;
  static constexpr int kMaxAmount = 100000;
  std::vector<DailyGiftDay> days;
  void Deserialize(const engine::AssetReader& r) override;
};

// What has been taken: the local calendar day (days since 1970-01-01 on the local calendar) the
// last gift was paid for, and how many tiles of the current run were taken up to it.
struct DailyGiftRecord {
  std::optional<int64_t> lastDay;
  int claimed = 0;

  bool operator==(const DailyGiftRecord&) const = default;
  // {"lastDay":"2026-12-25","claimed":3}; an empty record is the empty text.
  std::string ToText() const;
  // An empty text is a record of nothing taken. Anything else that is not a record of this shape
  // answers nothing, with the reason in `error`.
  static std::optional<DailyGiftRecord> FromText(const std::string& text, std::string* error = nullptr);
};

// "2026-12-25" for a day number, and back (nothing for a text that is not a valid date).
std::string DailyGiftDate(int64_t day);
std::optional<int64_t> ParseDailyGiftDate(const std::string& text);

enum class DailyGiftTileState { Claimed, Unlocked, Locked };

struct DailyGiftStatus {
  int nextTile = 0;             // what the next claim pays
  bool claimableToday = false;  // today's gift waits
  bool earlyClaimable = false;  // today's is taken; tomorrow's can be had now
  int claimedInRun = 0;         // tiles shown as taken
  std::vector<DailyGiftTileState> tiles;
};

class DailyGiftLadder {
 public:
  static DailyGiftStatus Evaluate(const DailyGiftRecord& record, int64_t today, int tileCount);

  struct Claim {
    DailyGiftRecord record;  // the record once paid
    int tile = 0;            // the tile paid
    int64_t paidDay = 0;     // the calendar day it pays for
  };
  // Today's tile; nothing when today's is not open.
  static std::optional<Claim> ClaimToday(const DailyGiftRecord& record, int64_t today, int tileCount);
  // Tomorrow's tile, now; nothing unless today's is already taken.
  static std::optional<Claim> ClaimNext(const DailyGiftRecord& record, int64_t today, int tileCount);
};
