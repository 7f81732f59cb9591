#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"

class ItweenConstants {};

// Small geometry, colour, curve, text and transform helpers. Angles in degrees; the turning
// helpers blend by the current frame time.
class Utilities {
 public:
  enum class Axis { X = 0, Y = 1, Z = 2 };

  static inline const std::map<int64_t, std::string> abbrevations{
      {1000, "K"}, {1000000, "M"}, {1000000000, "B"}};

  // Component-wise average; an empty list gives a clear colour.
  static engine::Color CombineColors(const std::vector<engine::Color>& aColors);
  // Linear remap, unclamped. An empty old range maps everything to NewRange.x.
  static float Remap(float OldValue, engine::Vec2 OldRange, engine::Vec2 NewRange);
  static engine::Color ConvertHDRColor(float HDRIntensity, engine::Color color);
  // Maps (180, 360] onto (-180, 0].
  static float ConvertAngle(float angle);

  static engine::Vec3 CalculateLinearCurve(float t, engine::Vec3 start, engine::Vec3 end);
  static engine::Vec3 CalculateBazierCurve(float t, engine::Vec3 start, engine::Vec3 mid, engine::Vec3 end);
  static engine::Vec3 CalculateCubicCurve(float t, engine::Vec3 start, engine::Vec3 mid1, engine::Vec3 mid2,
                                          engine::Vec3 end);
  // smoothPoints + 1 samples from the start to the end object's position (just the start for 0).
  static std::vector<engine::Vec3> CalculateBeziarCurve(engine::Vec3 StartPosition, const engine::Transform& EndPosition,
                                                        int smoothPoints, float bazierCurveHeight);
  static std::vector<engine::Vec3> CalculateCubicBeziarCurve(engine::Vec3 StartPosition,
                                                             const engine::Transform& EndPosition, int smoothPoints,
                                                             float bazierCurveHeight);
  static std::vector<engine::Vec3> CalculateLinearCurve(engine::Vec3 StartPosition, const engine::Transform& EndPosition,
                                                        int smoothPoints);
  static std::vector<engine::Vec3> CalculateLinearCurve(engine::Vec3 StartPosition, engine::Vec3 EndPosition,
                                                        int smoothPoints);

  // 1500 -> "1.5K", 2000000 -> "2M", -3000 -> "-3K", 999 -> "999". At most one decimal, cut
  // rather than rounded up so a display never claims more than there is (1999 -> "1.9K").
  static std::string AbbreviateNumber(double number);

  // Turn toward a point in the plane that drops `axis` (Y keeps the object upright).
  static void LookAt(engine::Transform& trans, engine::Vec3 target, float speed, Axis axis);
  static void LookAt(engine::Transform& trans, engine::Quat target, float speed);
  static void LookAt(engine::Transform& trans, const engine::Transform& target, engine::Vec3 offset, float speed,
                     Axis axis);
  static void FollowRotation(engine::Transform& trans, const engine::Transform& target, engine::Vec3 offset,
                             float speed);
  // Spin about one local axis, keeping the other two local angles.
  static void ObjectRotator(engine::Transform& trans, float speed, Axis axis);
  // Spin about one local axis with the other two fixed at the offset's angles.
  static void ObjectRotator(engine::Transform& trans, float speed, Axis axis, engine::Vec3 offset);
  // Puts a marker at the end of a fill bar of the given size.
  static void FollowAnchoredPosition(engine::Transform& edgeRect, float fillAmount, engine::Vec2 fillAmountImageSize,
                                     float endMargin, Axis axis);

  // Fisher-Yates with a fresh source, itself seeded from the runtime's seedable one so that a
  // seeded run stays repeatable.
  template <class List>
  static void Shuffle(List& list) {
    engine::Random rng(engine::Random::Global().Next());
    for (auto c = static_cast<std::ptrdiff_t>(list.size()); c > 1;) {
      auto k = static_cast<std::ptrdiff_t>(rng.Range(0, static_cast<int>(c)));
      --c;
      using std::swap;
      swap(list[k], list[c]);
    }
  }
};
