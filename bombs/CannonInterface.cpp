/*
 * Keeps a weapon's launch solution pointed at a moving aim point. Update asks the subclass for the
 * point, has Aim pass it to the weapon with either the fixed angle or the fixed speed, and then
 * refreshes the countdown text. Without a weapon or a point, nothing changes.
 */
#include "bombs/CannonInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "bombs/WeaponController.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace {
// A decimal text from an input control; anything unreadable leaves the value as it is.
bool ParseDecimal(const std::string& s, float& out) {
  char* end = nullptr;
  float v = std::strtof(s.c_str(), &end);
  // The whole text must be a number: "45x" is refused rather than read as 45, and "inf" and "nan",
  // which strtof accepts, are refused too.
  if (s.empty() || !end || *end != 0 || !std::isfinite(v)) return false;
  out = v;
  return true;
}
}  // namespace

void CannonInterfaceBase::SetInitialFireAngle(const std::string& angle) { ParseDecimal(angle, initialFireAngle); }
void CannonInterfaceBase::SetInitialFireSpeed(const std::string& speed) { ParseDecimal(speed, initialFireSpeed); }

void CannonInterfaceBase::Aim() {
  if (!weapon) return;
  auto aim = AimPoint();
  if (!aim) return;
  if (useInitialAngle) weapon->SetTargetWithAngle(*aim, initialFireAngle);
  else weapon->SetTargetWithSpeed(*aim, initialFireSpeed, useLowAngle);
}

void CannonInterfaceBase::Update() {
  if (!weapon || !AimPoint()) return;
  Aim();
  // A flight of 1.2 s thrown 0.5 s ago shows 0.700; after landing it stays at 0.000.
  float remaining = std::max(0.f, weapon->lastShotTimeOfFlight() - (Time::time() - weapon->lastShotTime()));
  timeOfFlightText = fmt::format("{:.3f}", remaining);
}

std::optional<Vec3> CannonInterface::AimPoint() const {
  // An assigned transform wins over the point last given to UpdateTarget.
  if (targetToFireAt) return targetToFireAt->position();
  return target_;
}

std::optional<Vec3> BotCannonInterface::AimPoint() const {
  if (targetCursorMove) return targetCursorMove->position();
  if (targetToFireAt) return targetToFireAt->position();
  return std::nullopt;
}
