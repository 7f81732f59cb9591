#include "bombs/ProjectileMath.h"

#include <cmath>

bool ProjectileMath::LaunchAngle(float speed, float distance, float yOffset, float gravity, float& angle0,
                                 float& angle1) {
  angle0 = angle1 = 0;
  float v2 = speed * speed;
  float k = gravity * (gravity * distance * distance + 2 * yOffset * v2);
  if (k > v2 * v2) return false;
  float root = std::sqrt(v2 * v2 - k);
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
  return (vy + std::sqrt(vy * vy + 2 * gravity * yOffset)) / gravity;
}

std::vector<engine::Vec2> ProjectileMath::ProjectileArcPoints(int iterations, float speed, float distance,
                                                              float gravity, float angle) {
  std::vector<engine::Vec2> out;
  if (iterations < 1) iterations = 1;
  out.reserve(size_t(iterations) + 1);
  float vx = speed * std::cos(angle), vy = speed * std::sin(angle);
  for (int i = 0; i <= iterations; ++i) {
    float x = float(i) * distance / float(iterations);
    float t = x / vx;
    out.push_back({x, vy * t - 0.5f * gravity * t * t});
  }
  return out;
}
