/*
 * Commit puts the extra keys and the new balances in place, saves once, and then takes the store's
 * unflushed count as the verdict: zero raises the currency event, anything else puts the old
 * values back.
 */
#include "progression/CurrencyGrant.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "architecture/events/GameEvent.h"
#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "preferences/PreferenceHandler.h"
#include "progression/PlayerInventoryManager.h"

namespace {
// Adds in 64 bits, so 2147483000 + 1000 stops at 2147483647 instead of wrapping, and a sum below
// zero becomes 0.
int AddClamped(int balance, int quantity) {
  int64_t v = int64_t(balance) + int64_t(quantity);
  return int(std::clamp<int64_t>(v, 0, std::numeric_limits<int>::max()));
}
}  // namespace

bool CurrencyGrant::Commit() {
  PlayerInventory& inv = profile_.playerInventory;
  const int coinsBefore = inv.coins, gemsBefore = inv.gems;
  std::vector<std::pair<std::string, std::string>> before;
  for (auto& [key, text] : writes_) {
    // An absent key reads as the empty text, which every such record takes as "nothing yet".
    before.emplace_back(key, PreferenceHandler::GetString(key));
    PreferenceHandler::SetString(key, text);
  }
  inv.coins = AddClamped(inv.coins, coins_);
  inv.gems = AddClamped(inv.gems, gems_);
  profile_.SaveProgress();  // writes the profile and commits everything written above with it
  if (engine::Prefs::Store().unflushedCount() == 0) {
    if (profile_.updateCurrency) profile_.updateCurrency->Invoke();
    return true;
  }
  inv.coins = coinsBefore;
  inv.gems = gemsBefore;
  for (auto& [key, text] : before) PreferenceHandler::SetString(key, text);
  // Saves again so that the restored values, not the failed ones, are what the store holds for its
  // next write.
  profile_.SaveProgress();
  engine::Log::Errorf("[Profile] could not save a payment of {} coins and {} gems; nothing was paid", coins_, gems_);
  return false;
}
