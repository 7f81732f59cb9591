#pragma once
// The matchmaking lobby popup ("Popups/MatchMaking") and the card it deals per combatant.

namespace scenes {

namespace lobby_paths {
constexpr const char* MatchMaking = "Popups/MatchMaking";
constexpr const char* PlayerCard = "Cards/PlayerCard";
}  // namespace lobby_paths

// Registers the lobby popup and its card template (idempotent).
void RegisterMatchMakingPopup();

}  // namespace scenes
