#pragma once
namespace engine {
class Runtime;
}

namespace scenes {
// Registers the match scene "Blastara".
void RegisterMatchScene(engine::Runtime& rt);
// Builds it into the current runtime (the scene manager's builder; tests and benchmarks call it).
void BuildMatchScene(engine::Runtime& rt);
}  // namespace scenes
