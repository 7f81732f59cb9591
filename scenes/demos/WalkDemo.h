#pragma once
namespace engine { class Runtime; }

namespace scenes {
// "WalkDemo": the player's character on the match arena with the match follow camera; walk with
// WASD, the arrows or the left stick, look with the right mouse button or the right stick,
// sprint with Shift.
void RegisterWalkDemo(engine::Runtime& rt);
}  // namespace scenes
