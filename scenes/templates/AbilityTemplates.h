#pragma once
// Templates of the ability pieces under "Abilities/...": the deflect shield, the bomb magnet and
// its effect, and the three flying bombs of a pull.

namespace scenes {

namespace ability_paths {
constexpr const char* Shield = "Abilities/Shield";
constexpr const char* BombMagnet = "Abilities/BombMagnet";
constexpr const char* MagnetVfx = "Abilities/MagnetVfx";
constexpr const char* FakeRegular = "Abilities/FakeRegular";
constexpr const char* FakeIce = "Abilities/FakeIce";
constexpr const char* FakeStinger = "Abilities/FakeStinger";
}  // namespace ability_paths

// The magnet's reach around the combatant, in metres.
constexpr float kMagnetRadius = 3.5f;

// Registers every ability template (idempotent).
void RegisterAbilityTemplates();

}  // namespace scenes
