#pragma once
// The daily gift screen ("Popups/DailyReward"): the day tiles, the claim buttons, and the hint.

namespace scenes {

namespace daily_gift_paths {
constexpr const char* Popup = "Popups/DailyReward";
constexpr const char* Rewards = "DailyGiftRewards";
constexpr const char* Meta = "DailyGiftMeta";
}  // namespace daily_gift_paths

// Registers the popup template (idempotent).
void RegisterDailyRewardPopup();

}  // namespace scenes
