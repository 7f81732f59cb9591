#pragma once
// The settings popup ("Popups/Settings"): music and sound switches, ad consent, the privacy
// policy and the build version.

namespace scenes {

namespace settings_paths {
constexpr const char* Settings = "Popups/Settings";
}

// Registers the settings popup template (idempotent).
void RegisterSettingsPopup();

}  // namespace scenes
