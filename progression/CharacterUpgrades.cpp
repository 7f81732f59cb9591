/*
 * Turns catalogue stats into the texts and bar positions of a character screen. StatValue maps a
 * stat to its PowerUps field, and ValueText joins the value to its unit. ComputeBarRange gives the
 * minimum and maximum that BarFill takes for each bar.
 */
#include "progression/CharacterUpgrades.h"

#include <cfenv>
#include <cmath>

#include <fmt/format.h>

#include "progression/CharactersData.h"

const char* ToString(PlayerUpgrades u) {
  switch (u) {
    case PlayerUpgrades::Health: return "Health";
    case PlayerUpgrades::Speed: return "Speed";
    case PlayerUpgrades::Range: return "Range";
    case PlayerUpgrades::Stamina: return "Stamina";
  }
  // Reached just by a value outside the enumerators, such as a cast integer.
  return "";
}

const char* ToString(UiCharVfxType t) {
  switch (t) {
    case UiCharVfxType::Select: return "Select";
    case UiCharVfxType::Upgrade: return "Upgrade";
    case UiCharVfxType::Unlock: return "Unlock";
  }
  return "Unknown";
}

const char* UnitText(PlayerUpgrades u) {
  switch (u) {
    case PlayerUpgrades::Health: return "HP";
    case PlayerUpgrades::Speed: return "m/s";
    case PlayerUpgrades::Range: return "m";
    case PlayerUpgrades::Stamina: return "s";
  }
  return "";
}

float StatValue(const PowerUps& p, PlayerUpgrades u) {
  switch (u) {
    case PlayerUpgrades::Health: return float(p.health);
    case PlayerUpgrades::Speed: return p.speed;
    case PlayerUpgrades::Range: return p.bombRange;
    case PlayerUpgrades::Stamina: return p.stamina;
  }
  return 0;
}

namespace character_upgrades {

BarRange ComputeBarRange(const CharactersData& catalogue) {
  auto [lo, hi] = catalogue.GetMinMaxPowerUpsValues();
  BarRange r;
  // A catalogue without a range yields a default BarRange.
  if (!lo || !hi) return r;
  r.min = *lo;
  r.max = *hi;
  // Integer arithmetic: a lowest health of 90 loses 1350 / 100 = 13 and becomes 77.
  r.min.health = lo->health - lo->health * 15 / 100;
  r.max.health = hi->health + hi->health * 15 / 100;
  auto widen = [](float& low, float& high, float l, float h) {
    low = l - l * 15 / 100;
    high = h + h * 15 / 100;
  };
  widen(r.min.speed, r.max.speed, lo->speed, hi->speed);
  widen(r.min.bombRange, r.max.bombRange, lo->bombRange, hi->bombRange);
  widen(r.min.stamina, r.max.stamina, lo->stamina, hi->stamina);
  return r;
}

float BarFill(float value, float min, float max, engine::Vec2 slider) {
  // Guards the division below; the negated test also catches NaN bounds.
  if (!(max > min)) return slider.x;
  // Not clamped, so a value outside the range goes past the slider's ends. With stats from 4 to 6
  // the range is 3.4 to 6.9, and 5.15 on a 0 to 1 slider gives 0.5.
  return slider.x + (value - min) / (max - min) * (slider.y - slider.x);
}

std::string ValueText(const PowerUps& p, PlayerUpgrades u) {
  // Health is formatted as the integer it is, not through StatValue's float.
  if (u == PlayerUpgrades::Health) return fmt::format("{}{}", p.health, UnitText(u));
  return fmt::format("{}{}", StatValue(p, u), UnitText(u));
}

std::string GainText(float current, float next) {
  // Differences of floats carry noise (4.15 - 4.0 = 0.1500001): round in tenths, halves to even.
  double tenths = (double(next) - double(current)) * 10.0;
  // Drops the noise before the half is judged: 5.0 to 5.35 gives 3.499999 tenths, which becomes
  // 3.5 and then 4, so "+0.4". Without this step it would give "+0.3".
  tenths = std::round(tenths * 1e4) / 1e4;
  double r = std::nearbyint(tenths);  // the default rounding mode rounds halves to even
  return fmt::format("+{}", r / 10.0);
}

}  // namespace character_upgrades
