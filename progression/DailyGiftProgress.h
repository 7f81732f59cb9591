#pragma once
// The daily gift's stored record (text preference "DailyGift") and the claim that pays a tile into
// the profile: the new record and the balances are one commit, so a claim is paid and remembered
// together or not at all.
#include <cstdint>
#include <string>

#include "progression/DailyGiftLadder.h"

class PlayerInventoryManager;

class DailyGiftProgress {
 public:
  static constexpr const char* kKey = "DailyGift";
  // Where a stored record that could not be read is kept (a number is added when taken).
  static constexpr const char* kBackupKey = "DailyGiftBackup";

  // The stored record. One that cannot be read is copied aside, logged with the reason, and read
  // as nothing taken (the copy stays until someone looks at it).
  static DailyGiftRecord Load();

  enum class Result { Paid, NotOpen, NotSaved };
  struct Outcome {
    Result result = Result::NotOpen;
    int tile = -1;
    DailyGiftDay gift;
  };
  // Today's tile, or with `early` tomorrow's; sends the resource events ("DailyReward" or
  // "DailyRewardClaimNext") once it is stored.
  static Outcome Claim(PlayerInventoryManager& profile, const DailyGiftRewards& rewards, int64_t today, bool early);
};
