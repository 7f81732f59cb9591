#pragma once
#include <vector>

#include "engine/core/Math.h"

// Ballistic formulas for the throw. Angles in radians; gravity is the magnitude of world gravity.
struct ProjectileMath {
  // Launch elevations that reach a target `distance` away horizontally and `yOffset` above the
  // launch point at `speed`: angle0 the high arc, angle1 the low one. False (both 0) when out of reach.
  static bool LaunchAngle(float speed, float distance, float yOffset, float gravity, float& angle0, float& angle1);
  // Speed that lands exactly on a target `distance` away, with the launch point `yOffset` above it.
  static float LaunchSpeed(float distance, float yOffset, float gravity, float angle);
  // Seconds until the projectile comes down `yOffset` below its launch height.
  static float TimeOfFlight(float speed, float angle, float yOffset, float gravity);
  // The physics world steps velocity before position, so a body launched at (speed, angle) in
  // steps of `step` seconds passes through exactly the points of the smooth parabola launched
  // with the same forward speed and half a step of gravity less upward speed. That launch.
  static void SteppedFlight(float speed, float angle, float gravity, float step, float& flownSpeed,
                            float& flownAngle);
  // LaunchSpeed for a body moved in such steps: the speed at `angle` whose stepped flight comes
  // down `yOffset` below its launch height `distance` away. A step of 0 gives LaunchSpeed.
  static float SteppedLaunchSpeed(float distance, float yOffset, float gravity, float angle, float step);
  // iterations + 1 points (horizontal distance, height) along the arc.
  static std::vector<engine::Vec2> ProjectileArcPoints(int iterations, float speed, float distance, float gravity,
                                                       float angle);
};
