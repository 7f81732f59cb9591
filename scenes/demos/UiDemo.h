#pragma once
#include <string>

#include "engine/core/Component.h"

namespace engine {
class Runtime;
class GameObject;
}  // namespace engine

namespace scenes {

// "UiDemo": the interface toolkit on one screen — buttons, a slider, a toggle, a number field, a
// grid of ability cards, a radial cooldown, a soft-masked scrolling card, an overlay that blocks
// the screen behind it, tweens and synthesized sounds reacting to taps, and a posed character
// that waves when called.
void RegisterUiDemo(engine::Runtime& rt);
// Builds the demo into the current scene (used by the registered scene and by tests).
void BuildUiDemo(engine::Runtime& rt);

// Adds the UI, tween, animation and audio systems when the runtime has none.
void EnsureUiSystems(engine::Runtime& rt);

}  // namespace scenes
