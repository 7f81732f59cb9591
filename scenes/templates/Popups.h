#pragma once
// The popups and the match HUD as templates under "Popups/": the countdown, the pause popup, the
// new-bomb info graphics and the in-match HUD ("Popups/GamePlay").

namespace scenes {

namespace popup_paths {
constexpr const char* CountDown = "Popups/CountDown";
constexpr const char* Pause = "Popups/Pause";
constexpr const char* GamePlay = "Popups/GamePlay";
constexpr const char* StingerInfoGraphic = "Popups/StingerInfoGraphic";
constexpr const char* IceInfoGraphic = "Popups/IceInfoGraphic";
}  // namespace popup_paths

// Registers every popup template (idempotent).
void RegisterPopupTemplates();

}  // namespace scenes
