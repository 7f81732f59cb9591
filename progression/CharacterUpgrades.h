#pragma once
// What the character screen shows of a level: the four stats, their texts, and where their bars
// stand within the catalogue's range.
#include <string>

#include "engine/core/Math.h"
#include "progression/PowerUps.h"

class CharactersData;

enum class PlayerUpgrades { Health = 0, Speed = 1, Range = 2, Stamina = 3 };
enum class UiCharVfxType { Select = 0, Upgrade = 1, Unlock = 2 };

const char* ToString(PlayerUpgrades u);
const char* ToString(UiCharVfxType t);
// "HP", "m/s", "m", "s".
const char* UnitText(PlayerUpgrades u);
float StatValue(const PowerUps& p, PlayerUpgrades u);

namespace character_upgrades {

// The bars' range: the catalogue's minimum and maximum, each widened by 15 % (health in whole
// points, the division cut towards zero) so no bar sits at either end.
struct BarRange {
  PowerUps min, max;
};
BarRange ComputeBarRange(const CharactersData& catalogue);

// The bar fill for `value`: from `slider.x` at the range's bottom to `slider.y` at its top; the
// bottom when the range is empty.
float BarFill(float value, float min, float max, engine::Vec2 slider);

// "120HP", "5.5m/s": the value in the usual short form, then the unit.
std::string ValueText(const PowerUps& p, PlayerUpgrades u);
// "+0.2": the next level's gain rounded to one decimal, halves to even.
std::string GainText(float current, float next);

}  // namespace character_upgrades
