/*
 * Rotation, angle and easing helpers over glm. Angles are degrees at the interface and radians
 * inside. Euler and EulerAngles share one rotation order and must change together. Several helpers
 * lean on Normalized giving zero for tiny vectors, and on Angle giving zero for nearly equal
 * rotations, to avoid dividing by almost nothing.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <limits>

namespace engine::math {

Quat Euler(float x, float y, float z) {
  Quat qx = glm::angleAxis(x * kDeg2Rad, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(y * kDeg2Rad, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(z * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

static float wrap360(float a) {
  a = std::fmod(a, 360.f);
  // fmod keeps the sign, so -90 becomes 270. A tiny negative angle would round up to 360 itself,
  // which the next step folds to 0.
  if (a < 0) a += 360.f;
  if (a >= 360.f - 1e-4f) a = 0;
  return a;
}

Vec3 EulerAngles(const Quat& qIn) {
  Quat q = glm::normalize(qIn);
  // R = Ry * Rx * Rz; decompose.
  Mat4 m = glm::mat4_cast(q);
  // m[col][row]
  float sx = std::clamp(-m[2][1], -1.f, 1.f);
  // asin answers -90 to 90, so a steeper pitch returns as an equivalent triple: Euler(100, 0, 0)
  // reads back as (80, 180, 180).
  float x = std::asin(sx);
  float y, z;
  // Within about 0.8 degrees of straight up or down, cos(x) nearly vanishes and y and z turn about
  // the same axis. The other branch then gives the whole turn to y and sets z to 0.
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * kDeg2Rad, Normalized(axis));
}

Quat LookRotation(const Vec3& forwardIn, const Vec3& upIn) {
  Vec3 f = Normalized(forwardIn);
  if (SqrMagnitude(f) < 1e-12f) return Quat(1, 0, 0, 0);
  Vec3 up = Normalized(upIn);
  Vec3 r = glm::cross(up, f);
  // A zero up vector also lands here, because its cross product is zero.
  if (SqrMagnitude(r) < 1e-12f) {
    // forward parallel to up: pick any perpendicular right
    r = glm::cross(std::abs(f.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), f);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
  return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle < 1e-4f) return to;
  // The step is a fraction of the remaining angle: 30 degrees out of 90 gives t = 1/3. The cap at
  // 1 prevents overshooting.
  return glm::normalize(glm::slerp(from, to, std::min(1.f, maxDegrees / angle)));
}

float Angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, hence the absolute value. The dot product is the cosine of
  // half the angle, hence the doubling below. Differences under about 0.16 degrees read as 0, so
  // RotateTowards finishes that last bit in one jump.
  float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f);
  return d > 1.f - 1e-6f ? 0.f : std::acos(d) * 2.f * kRad2Deg;
}

float Angle(const Vec3& a, const Vec3& b) {
  float denom = std::sqrt(SqrMagnitude(a) * SqrMagnitude(b));
  if (denom < 1e-15f) return 0;
  return std::acos(std::clamp(glm::dot(a, b) / denom, -1.f, 1.f)) * kRad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  float a = Angle(from, to);
  // From +Z to +X about +Y is +90. Parallel vectors have a zero cross product and count as
  // positive.
  float s = glm::dot(axis, glm::cross(from, to)) < 0 ? -1.f : 1.f;
  return a * s;
}

float DeltaAngle(float current, float target) {
  // From 350 to 10, Repeat turns -340 into 20. From 10 to 350 it gives 340, which becomes -20.
  float d = Repeat(target - current, 360.f);
  if (d > 180.f) d -= 360.f;
  return d;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDelta || len < 1e-9f) return target;
  return current + d / len * maxDelta;
}

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.f; }
float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

// A critically damped spring. The caller keeps velocity between calls, as it carries the motion
// from one step to the next.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * deltaTime;
  float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float original = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance limits the speed: maxSpeed 10 with smoothTime 0.5 lets the spring see at
  // most 5 units.
  change = std::clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float out = target + (change + temp) * exp;
  // True when the result has reached or passed the real target from the side it started on; it
  // then rests there with velocity 0.
  if ((original - current > 0.f) == (out > original)) {
    out = original;
    velocity = deltaTime > 0 ? (out - original) / deltaTime : 0;
  }
  return out;
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
  float l2 = SqrMagnitude(v);
  if (l2 > maxLength * maxLength) return v / std::sqrt(l2) * maxLength;
  return v;
}

Vec3 Normalized(const Vec3& v) {
  float l = glm::length(v);
  return l > 1e-5f ? v / l : Vec3(0);
}

bool Approximately(float a, float b) {
  // The tolerance is relative for large values (0.001 at 1000) with a fixed floor near 1e-6, so
  // values around zero can still match.
  return std::abs(b - a) <
         std::max(1e-6f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::epsilon() * 8);
}

float Repeat(float t, float length) {
  return std::clamp(t - std::floor(t / length) * length, 0.f, length);
}

}  // namespace engine::math
