#pragma once
namespace engine {
class Runtime;
class Transform;
}  // namespace engine

namespace scenes {
// The settings popup's display card (frame rate, text size) with its handler, under `frame`
// beside the main card, centred `x` units from the frame's centre.
void AddDisplaySettingsCard(engine::Runtime& rt, engine::Transform* frame, float x);
}  // namespace scenes
