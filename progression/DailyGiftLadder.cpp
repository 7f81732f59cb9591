/*
 * Checks the reward table, turns the claim record into text and back, and works out which tile can
 * be taken. A record is just the last paid day and the count claimed in the run; Evaluate derives
 * the rest from it and today's day number. ClaimToday and ClaimNext build on Evaluate and return
 * the record to store, without storing it themselves.
 */
#include "progression/DailyGiftLadder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace {

// A table shorter than the record expects caps the count: 10 claimed with 7 tiles counts as 7, a
// finished run.
int ClampedClaimed(const DailyGiftRecord& r, int tileCount) { return std::clamp(r.claimed, 1, std::max(1, tileCount)); }

}  // namespace

// Rows gather in a local table that replaces days at the end. Neither amount may drop from one day
// to the next and at least one must rise: 10 coins and 0 gems may be followed by 10 and 1, but not
// by 12 and 0 after a day with gems.
void DailyGiftRewards::Deserialize(const engine::AssetReader& r) {
  if (!r.Has("days") || !r.json().at("days").is_array()) r.Fail("days", "must be a list of day tiles");
  const auto& rows = r.json().at("days");
  if (rows.size() < size_t(kMinDays) || rows.size() > size_t(kMaxDays))
    r.Fail("days", "must hold " + std::to_string(kMinDays) + " to " + std::to_string(kMaxDays) + " day tiles, not " +
                       std::to_string(rows.size()));
  std::vector<DailyGiftDay> table;
  for (size_t i = 0; i < rows.size(); ++i) {
    auto dr = r.Child(rows[i], "days[" + std::to_string(i) + "]");
    if (!rows[i].is_object()) dr.Fail("", "must be an object with coins and gems");
    DailyGiftDay d;
    dr.Require("coins", d.coins);
    dr.Require("gems", d.gems);
    for (auto [field, v] : {std::pair{"coins", d.coins}, std::pair{"gems", d.gems}})
      if (v < 0 || v > kMaxAmount) dr.Fail(field, "must be 0 to " + std::to_string(kMaxAmount) + ", not " + std::to_string(v));
    if (d.coins == 0 && d.gems == 0) dr.Fail("coins", "and gems are both 0: a day must give something");
    if (!table.empty()) {
      const DailyGiftDay& p = table.back();
      if (d.coins < p.coins) dr.Fail("coins", "is less than the day before's (" + std::to_string(p.coins) + ")");
      if (d.gems < p.gems) dr.Fail("gems", "is less than the day before's (" + std::to_string(p.gems) + ")");
      if (d.coins == p.coins && d.gems == p.gems) dr.Fail("coins", "and gems equal the day before's: each day must give more");
    }
    table.push_back(d);
  }
  days = std::move(table);
}

// Day 0 gives 1970-01-01, the inverse of ParseDailyGiftDate.
std::string DailyGiftDate(int64_t day) {
  using namespace std::chrono;
  year_month_day ymd{sys_days{days{day}}};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
  return buf;
}

std::optional<int64_t> ParseDailyGiftDate(const std::string& text) {
  using namespace std::chrono;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // With only digits left at these places, the stoi calls below cannot throw.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  int y = std::stoi(text.substr(0, 4));
  unsigned m = unsigned(std::stoi(text.substr(5, 2))), d = unsigned(std::stoi(text.substr(8, 2)));
  year_month_day ymd{year{y}, month{m}, day{d}};
  // Rejects dates that fit the pattern but do not exist, such as 2023-02-30.
  if (!ymd.ok()) return std::nullopt;
  return int64_t(sys_days{ymd}.time_since_epoch().count());
}

// A record with no claim becomes empty text, which FromText reads back as an empty record rather
// than an error.
std::string DailyGiftRecord::ToText() const {
  if (!lastDay) return "";
  nlohmann::ordered_json j;
  j["lastDay"] = DailyGiftDate(*lastDay);
  j["claimed"] = claimed;
  return j.dump();
}

std::optional<DailyGiftRecord> DailyGiftRecord::FromText(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<DailyGiftRecord> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (text.empty()) return DailyGiftRecord{};
  // The false argument makes bad JSON come back as a discarded value instead of an exception.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("it is not a JSON object");
  if (!j.contains("lastDay") || !j["lastDay"].is_string()) return fail("\"lastDay\" must be a date text (YYYY-MM-DD)");
  auto day = ParseDailyGiftDate(j["lastDay"].get<std::string>());
  if (!day) return fail("\"lastDay\" is not a date: \"" + j["lastDay"].get<std::string>() + "\"");
  if (!j.contains("claimed") || !j["claimed"].is_number_integer()) return fail("\"claimed\" must be a whole number");
  // Kept in 64 bits until the range check, so a huge number is not cut down to a valid int.
  int64_t claimed = j["claimed"].get<int64_t>();
  if (claimed < 1 || claimed > DailyGiftRewards::kMaxDays)
    return fail("\"claimed\" must be 1 to " + std::to_string(DailyGiftRewards::kMaxDays) + ", not " + std::to_string(claimed));
  DailyGiftRecord r;
  r.lastDay = *day;
  r.claimed = int(claimed);
  return r;
}

// With 7 tiles, 3 claimed and lastDay 100: on day 100 tile index 3 may be taken early, on day 101
// it is the regular gift, and from day 102 the run has lapsed.
DailyGiftStatus DailyGiftLadder::Evaluate(const DailyGiftRecord& record, int64_t today, int tileCount) {
  DailyGiftStatus s;
  const int n = std::max(1, tileCount);
  if (!record.lastDay || today > *record.lastDay + 1) {
    // Nothing taken yet, or a day was missed: the run starts over.
    s.claimableToday = true;
  } else {
    const int claimed = ClampedClaimed(record, n);
    // Tiles count from 0, so the claimed count is the next index; 7 of 7 wraps to 0.
    s.nextTile = claimed % n;
    if (today == *record.lastDay + 1) {
      s.claimableToday = true;
      s.claimedInRun = claimed == n ? 0 : claimed;  // a finished run shows afresh on the day after
    } else {
      // Today is paid for already (or, with a clock set back, a later day is).
      s.earlyClaimable = today == *record.lastDay;
      s.claimedInRun = claimed;
    }
  }
  // Claimed tiles are marked first, then the one on offer.
  s.tiles.assign(size_t(n), DailyGiftTileState::Locked);
  for (int i = 0; i < s.claimedInRun; ++i) s.tiles[size_t(i)] = DailyGiftTileState::Claimed;
  if (s.claimableToday) s.tiles[size_t(s.nextTile)] = DailyGiftTileState::Unlocked;
  return s;
}

// Storing nextTile + 1 also restarts the count: after a full run nextTile is 0 and the new record
// says 1.
std::optional<DailyGiftLadder::Claim> DailyGiftLadder::ClaimToday(const DailyGiftRecord& record, int64_t today,
                                                                  int tileCount) {
  DailyGiftStatus s = Evaluate(record, today, tileCount);
  if (!s.claimableToday) return std::nullopt;
  Claim c;
  c.tile = s.nextTile;
  c.paidDay = today;
  c.record.lastDay = today;
  c.record.claimed = s.nextTile + 1;
  return c;
}

// Dates the claim tomorrow. From lastDay 100 with 3 claimed, the new record has lastDay 101 and 4
// claimed, so day 101 offers no regular gift and day 102 carries the run on.
std::optional<DailyGiftLadder::Claim> DailyGiftLadder::ClaimNext(const DailyGiftRecord& record, int64_t today,
                                                                 int tileCount) {
  DailyGiftStatus s = Evaluate(record, today, tileCount);
  if (!s.earlyClaimable) return std::nullopt;
  Claim c;
  c.tile = s.nextTile;
  c.paidDay = today + 1;
  c.record.lastDay = today + 1;
  c.record.claimed = s.nextTile + 1;
  return c;
}
