#pragma once
namespace engine { class Runtime; }

namespace scenes {
// "CombatDemo": bomb pads, throws of all three kinds with their explosions, a combatant frozen in
// ice and a statue firing at a runner, on the match arena.
void RegisterCombatDemo(engine::Runtime& rt);
}  // namespace scenes
