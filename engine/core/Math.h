#pragma once
// World convention: Y is up, +Z is forward, +X is right (left-handed, as the game's authored
// angles assume). Euler angles are degrees applied Z, then X, then Y.
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace math {

constexpr float kDeg2Rad = 3.14159265358979f / 180.f;
constexpr float kRad2Deg = 180.f / 3.14159265358979f;

inline Vec3 Up() { return {0, 1, 0}; }
inline Vec3 Forward() { return {0, 0, 1}; }
inline Vec3 Right() { return {1, 0, 0}; }

Quat Euler(float x, float y, float z);
inline Quat Euler(const Vec3& e) { return Euler(e.x, e.y, e.z); }
// Angles in [0, 360).
Vec3 EulerAngles(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose forward (+Z) is `forward` and whose up is as close to `up` as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = Up());
Quat Slerp(const Quat& a, const Quat& b, float t);  // t clamped to [0,1]
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float Angle(const Quat& a, const Quat& b);           // degrees
float Angle(const Vec3& a, const Vec3& b);           // degrees, 0..180
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
float DeltaAngle(float current, float target);       // shortest difference, -180..180
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float Lerp(float a, float b, float t);               // t clamped
float InverseLerp(float a, float b, float v);
float Clamp01(float v);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
inline float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
inline float SqrMagnitude(const Vec3& v) { return glm::dot(v, v); }
Vec3 Normalized(const Vec3& v);  // zero vector stays zero
bool Approximately(float a, float b);
float Repeat(float t, float length);

}  // namespace math
}  // namespace engine
