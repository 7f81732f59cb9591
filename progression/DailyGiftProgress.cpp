/*
 * Loads the gift's record from a text preference and pays claims against it. Claim asks
 * DailyGiftLadder which tile is open, then hands the amounts and the new record to a single
 * CurrencyGrant commit, and reports the resource events only once that has succeeded. Load sets an
 * unreadable record aside through KeepCopy, because the next paid claim overwrites the same key.
 */
#include "progression/DailyGiftProgress.h"

#include "engine/core/Log.h"
#include "preferences/PreferenceHandler.h"
#include "progression/CurrencyGrant.h"
#include "progression/PlayerInventoryManager.h"

namespace {

// Tries DailyGiftBackup, then DailyGiftBackup2, DailyGiftBackup3 and so on, stopping at a free key
// or one already holding this text, so an earlier, different copy is not overwritten.
void KeepCopy(const std::string& stored) {
  std::string key = DailyGiftProgress::kBackupKey;
  for (int n = 2; PreferenceHandler::HasKey(key) && PreferenceHandler::GetString(key) != stored; ++n)
    key = std::string(DailyGiftProgress::kBackupKey) + std::to_string(n);
  if (PreferenceHandler::HasKey(key)) return;  // this very text is kept already
  PreferenceHandler::SetString(key, stored);
  PreferenceHandler::SavePrefs();
  engine::Log::Infof("[DailyGift] kept the unreadable record under \"{}\"", key);
}

}  // namespace

DailyGiftRecord DailyGiftProgress::Load() {
  if (!PreferenceHandler::HasKey(kKey)) return {};
  std::string stored = PreferenceHandler::GetString(kKey);
  std::string why;
  if (auto r = DailyGiftRecord::FromText(stored, &why)) return *r;
  // Load runs again on every claim; remembering the last bad text keeps the same record from being
  // logged and copied each time.
  static std::string reported;
  if (reported != stored) {
    reported = stored;
    engine::Log::Errorf("[DailyGift] the stored preference \"{}\" could not be read ({}); the gift starts from day 1",
                        kKey, why);
    KeepCopy(stored);
  }
  return {};
}

DailyGiftProgress::Outcome DailyGiftProgress::Claim(PlayerInventoryManager& profile, const DailyGiftRewards& rewards,
                                                    int64_t today, bool early) {
  Outcome out;
  const int n = int(rewards.days.size());
  if (n == 0) return out;
  DailyGiftRecord record = Load();
  auto claim = early ? DailyGiftLadder::ClaimNext(record, today, n) : DailyGiftLadder::ClaimToday(record, today, n);
  if (!claim) return out;
  // Filled in before the commit, so a NotSaved outcome also names the tile and gift that were
  // attempted.
  out.tile = claim->tile;
  out.gift = rewards.days[size_t(claim->tile)];
  bool stored = CurrencyGrant(profile)
                    .Coins(out.gift.coins)
                    .Gems(out.gift.gems)
                    .AlsoWrite(kKey, claim->record.ToText())
                    .Commit();
  if (!stored) {
    out.result = Result::NotSaved;
    return out;
  }
  out.result = Result::Paid;
  const CurrencyPlacement placement = early ? CurrencyPlacement::DailyRewardClaimNext : CurrencyPlacement::DailyReward;
  profile.LogResourceEvent(CurrencyType::Coins, out.gift.coins, placement);
  profile.LogResourceEvent(CurrencyType::Gems, out.gift.gems, placement);
  return out;
}
