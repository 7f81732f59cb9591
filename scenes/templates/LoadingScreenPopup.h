#pragma once
// The loading screen ("Popups/LoadingScreen"), drawn over everything while a scene loads.
namespace scenes {

namespace loading_paths {
constexpr const char* LoadingScreen = "Popups/LoadingScreen";
}

// Registers the loading screen template (idempotent).
void RegisterLoadingScreenPopup();

}  // namespace scenes
