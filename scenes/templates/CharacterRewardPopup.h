#pragma once
// The reward panel ("Popups/CharacterReward"): the character a match's gems made affordable, its
// price, and the way into customization.

namespace scenes {

namespace character_reward_paths {
constexpr const char* CharacterReward = "Popups/CharacterReward";
}

// Registers the reward panel template (idempotent).
void RegisterCharacterRewardPopup();

}  // namespace scenes
