#pragma once
// The testers' low-memory banner: hidden until the system reports low memory while the memory
// debugger is on.
namespace engine {
class Runtime;
class Transform;
}  // namespace engine

namespace scenes {

// Puts the banner at the top of `canvas` (a scene's main canvas, 1280 by 720 units or taller).
void AddLowMemoryWarning(engine::Runtime& rt, engine::Transform* canvas);

}  // namespace scenes
