#pragma once
namespace engine { class Runtime; }

namespace scenes {
// Registers every scene of the game with the runtime's scene manager.
void RegisterAll(engine::Runtime& rt);
}  // namespace scenes
