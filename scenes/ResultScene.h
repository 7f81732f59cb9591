#pragma once
namespace engine {
class Runtime;
}

namespace scenes {
// "WinFailScene" until the reward screen exists: the rank of the last match and a way on to the
// next one.
void RegisterResultScene(engine::Runtime& rt);
}  // namespace scenes
