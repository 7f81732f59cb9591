#pragma once
namespace engine {
class Runtime;
}

namespace scenes {
// "WinFailScene": the result of the last match and its reward.
void RegisterResultScene(engine::Runtime& rt);
}  // namespace scenes
