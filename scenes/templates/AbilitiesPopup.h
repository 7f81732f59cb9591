#pragma once
// The ability popup ("Popups/Abilities") and its card ("UI/AbilityCard").

namespace scenes {

namespace abilities_paths {
constexpr const char* Popup = "Popups/Abilities";
constexpr const char* Card = "UI/AbilityCard";
}  // namespace abilities_paths

// Seconds after which an autoplayed popup chooses by itself.
inline constexpr float kAutoPlayAbilityDelay = 2.f;

// Registers the popup and card templates (idempotent).
void RegisterAbilitiesPopup();

}  // namespace scenes
