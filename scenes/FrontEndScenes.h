#pragma once
// The front door: the splash ("Splash"), the main menu ("MainMenu") and its popup
// ("Popups/MainMenu").

namespace engine {
class Runtime;
}

namespace scenes {

namespace frontend_paths {
constexpr const char* MainMenuPopup = "Popups/MainMenu";
}

// Seconds after which the menu presses Play by itself when a computer player is at the controls.
inline constexpr float kAutoPlayMenuDelay = 3.f;

void RegisterMainMenuPopup();
void RegisterFrontEndScenes(engine::Runtime& rt);

}  // namespace scenes
