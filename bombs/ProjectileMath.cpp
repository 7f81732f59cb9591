/*
 * Solves the parabola of a throw in its vertical plane, without any state. LaunchAngle and
 * LaunchSpeed each find one launch value from the other, the stepped variants correct for the
 * physics world's fixed steps, and ProjectileArcPoints samples the curve for drawing. Gravity must
 * be above zero.
 */
#include "bombs/ProjectileMath.h"

#include <cmath>
#include <limits>

bool ProjectileMath::LaunchAngle(float speed, float distance, float yOffset, float gravity, float& angle0,
                                 float& angle1) {
  angle0 = angle1 = 0;
  float v2 = speed * speed;
  float k = gravity * (gravity * distance * distance + 2 * yOffset * v2);
  // Beyond this the root would be of a negative number. At speed 10 and gravity 10 on level
  // ground, a distance of 10 is the limit, where both arcs are 45 degrees.
  if (k > v2 * v2) return false;
  float root = std::sqrt(v2 * v2 - k);
  // The distance must not be zero. With the same speed and gravity, a distance of 5 gives 75
  // degrees here and 15 for the low arc.
  angle0 = std::atan((v2 + root) / (gravity * distance));
  angle1 = std::atan((v2 - root) / (gravity * distance));
  return true;
}

float ProjectileMath::LaunchSpeed(float distance, float yOffset, float gravity, float angle) {
  return (distance * std::sqrt(gravity) * std::sqrt(1 / std::cos(angle))) /
         std::sqrt(2 * distance * std::sin(angle) + 2 * yOffset * std::cos(angle));
}

float ProjectileMath::TimeOfFlight(float speed, float angle, float yOffset, float gravity) {
  float vy = speed * std::sin(angle);
  // The larger root of the height equation, which is the way down rather than the way up.
  return (vy + std::sqrt(vy * vy + 2 * gravity * yOffset)) / gravity;
}

void ProjectileMath::SteppedFlight(float speed, float angle, float gravity, float step, float& flownSpeed,
                                   float& flownAngle) {
  float vx = speed * std::cos(angle), vy = speed * std::sin(angle) - 0.5f * gravity * step;
  flownSpeed = std::hypot(vx, vy);
  flownAngle = std::atan2(vy, vx);
}

float ProjectileMath::SteppedLaunchSpeed(float distance, float yOffset, float gravity, float angle, float step) {
  if (distance <= 0) return 0;
  // With a = 1 / (forward speed) the stepped flight reaches `distance` at height
  // d·tanθ − g·step·d·a / 2 − g·d²·a² / 2; setting that to −yOffset gives a quadratic in a.
  float A = 0.5f * gravity * distance * distance;
  // The step's share of the fall; with a step of 0 it vanishes. Distance 10, gravity 10 and 45
  // degrees then give A 500, C 10, a 0.1414 and a speed of 10.
  float B = 0.5f * gravity * distance * step;
  float C = distance * std::tan(angle) + yOffset;
  float a = (-B + std::sqrt(B * B + 4 * A * C)) / (2 * A);
  // Written as a negation so that a NaN from the root above is caught as well.
  if (!(a > 0)) return std::numeric_limits<float>::quiet_NaN();  // no speed at this angle gets there
  return 1 / (a * std::cos(angle));
}

std::vector<engine::Vec2> ProjectileMath::ProjectileArcPoints(int iterations, float speed, float distance,
                                                              float gravity, float angle) {
  std::vector<engine::Vec2> out;
  if (iterations < 1) iterations = 1;
  out.reserve(size_t(iterations) + 1);
  float vx = speed * std::cos(angle), vy = speed * std::sin(angle);
  for (int i = 0; i <= iterations; ++i) {
    float x = float(i) * distance / float(iterations);
    // Needs forward speed: a vertical launch would divide by zero.
    float t = x / vx;
    out.push_back({x, vy * t - 0.5f * gravity * t * t});
  }
  return out;
}
