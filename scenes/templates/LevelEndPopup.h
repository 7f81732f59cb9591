#pragma once
// The level-end popup ("Popups/LevelEnd"): the result of the last match with its own canvas, the
// medal, the reward counted up and the two ways out. The result scene shows it over the
// player's character.
namespace scenes {

namespace level_end_paths {
constexpr const char* LevelEnd = "Popups/LevelEnd";
}

// Registers the level-end popup template (idempotent).
void RegisterLevelEndPopup();

}  // namespace scenes
