#pragma once
// The rating popup ("Popups/RateUs") and the menu's rating prompt.
namespace engine {
class GameObject;
class Runtime;
}  // namespace engine

namespace scenes {

namespace rate_us_paths {
constexpr const char* RateUs = "Popups/RateUs";
}

// Registers the rating popup template (idempotent).
void RegisterRateUsPopup();
// Puts the rating prompt on `host` (a menu object that starts after the menu's manager), with its
// settings from assets/data/RateUs.json. A broken settings file is logged and leaves no prompt.
void AddRateUsPrompt(engine::Runtime& rt, engine::GameObject* host);

}  // namespace scenes
