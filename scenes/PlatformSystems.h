#pragma once
namespace engine {
class Runtime;
}

namespace scenes {
// Adds the platform systems a game scene runs on, once and always in the same order (physics,
// navigation, tweens, animation, audio, UI), so every scene and test ticks them alike.
void EnsurePlatformSystems(engine::Runtime& rt);
}  // namespace scenes
