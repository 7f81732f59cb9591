/*
 * Stateless helpers that average, remap and scale values, sample curves into point lists, shorten
 * numbers to text and move or turn transforms. The list-building curve functions choose control
 * points and pass a per-point evaluator to one shared sampler, which decides the spacing and
 * handles small counts. The turning and spinning functions write straight into the transform they
 * are given and advance by one frame's share per call, so they need calling every frame to
 * complete a motion.
 */
#include "utilities/Utilities.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Time.h"

using engine::Color;
using engine::Quat;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;

Color Utilities::CombineColors(const std::vector<Color>& aColors) {
  if (aColors.empty()) return Color::Clear();
  Color sum(0, 0, 0, 0);
  for (const auto& c : aColors) {
    sum.r += c.r;
    sum.g += c.g;
    sum.b += c.b;
    sum.a += c.a;
  }
  float n = float(aColors.size());
  return {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
}

// Remapping 5 from (0, 10) to (100, 200) gives 100 + 5 * 100 / 10 = 150, and 15 gives 250.
// Descending ranges work too, since the signs carry through.
float Utilities::Remap(float OldValue, Vec2 OldRange, Vec2 NewRange) {
  float span = OldRange.y - OldRange.x;
  if (span == 0) return NewRange.x;
  return NewRange.x + (OldValue - OldRange.x) * (NewRange.y - NewRange.x) / span;
}

// Intensity is an exponent of two: 0 leaves the channels alone, 1 doubles them, -1 halves them.
// The input alpha is dropped and the result is opaque.
Color Utilities::ConvertHDRColor(float HDRIntensity, Color color) {
  float f = std::pow(2.f, HDRIntensity);
  return {color.r * f, color.g * f, color.b * f, 1.f};
}

// Takes off one turn at most: 270 becomes -90 and 180 stays 180. Negative input passes through
// unchanged.
float Utilities::ConvertAngle(float angle) { return angle > 180.f ? angle - 360.f : angle; }

Vec3 Utilities::CalculateLinearCurve(float t, Vec3 start, Vec3 end) { return start + (end - start) * t; }

Vec3 Utilities::CalculateBazierCurve(float t, Vec3 start, Vec3 mid, Vec3 end) {
  float u = 1 - t;
  return u * u * start + 2 * u * t * mid + t * t * end;
}

Vec3 Utilities::CalculateCubicCurve(float t, Vec3 start, Vec3 mid1, Vec3 mid2, Vec3 end) {
  float u = 1 - t;
  return u * u * u * start + 3 * u * u * t * mid1 + 3 * u * t * t * mid2 + t * t * t * end;
}

namespace {
template <class F>
std::vector<Vec3> Sample(int n, Vec3 start, F&& at) {
  // Both small counts must return before the loop, which divides by n.
  if (n < 0) return {};
  if (n == 0) return {start};
  std::vector<Vec3> out;
  out.reserve(size_t(n) + 1);
  // The inclusive bound makes the last t exactly 1, so the end point is hit; n = 4 yields 0, 0.25,
  // 0.5, 0.75, 1.
  for (int i = 0; i <= n; ++i) out.push_back(at(float(i) / float(n)));
  return out;
}
}  // namespace

std::vector<Vec3> Utilities::CalculateBeziarCurve(Vec3 StartPosition, const Transform& EndPosition, int smoothPoints,
                                                  float bazierCurveHeight) {
  Vec3 end = EndPosition.position();
  // Height is measured from the end's y, and x is fixed at 0. The curve is only pulled toward this
  // point: with both ends at y 0 and height 4, it peaks at 2.
  Vec3 mid(0, end.y + bazierCurveHeight, (StartPosition.z + end.z) / 2);
  return Sample(smoothPoints, StartPosition,
                [&](float t) { return CalculateBazierCurve(t, StartPosition, mid, end); });
}

std::vector<Vec3> Utilities::CalculateCubicBeziarCurve(Vec3 StartPosition, const Transform& EndPosition,
                                                       int smoothPoints, float bazierCurveHeight) {
  Vec3 end = EndPosition.position();
  // Two raised control points, one at each end's z, lift the middle further than the single one
  // does: height 4 over ends at y 0 peaks at 3.
  Vec3 mid1(0, end.y + bazierCurveHeight, StartPosition.z);
  Vec3 mid2(0, end.y + bazierCurveHeight, end.z);
  return Sample(smoothPoints, StartPosition,
                [&](float t) { return CalculateCubicCurve(t, StartPosition, mid1, mid2, end); });
}

std::vector<Vec3> Utilities::CalculateLinearCurve(Vec3 StartPosition, const Transform& EndPosition, int smoothPoints) {
  return CalculateLinearCurve(StartPosition, EndPosition.position(), smoothPoints);
}

std::vector<Vec3> Utilities::CalculateLinearCurve(Vec3 StartPosition, Vec3 EndPosition, int smoothPoints) {
  return Sample(smoothPoints, StartPosition,
                [&](float t) { return CalculateLinearCurve(t, StartPosition, EndPosition); });
}

std::string Utilities::AbbreviateNumber(double number) {
  double magnitude = std::abs(number);
  // The map is sorted by key, so walking it backwards meets the largest fitting threshold first;
  // 2300000 must stop at "M" before "K" can match.
  for (auto it = abbrevations.rbegin(); it != abbrevations.rend(); ++it) {
    double threshold = double(it->first);
    if (magnitude < threshold) continue;
    // Tenths, cut toward zero; the epsilon keeps exact quotients (2300 / 1000) from losing a tenth.
    auto tenths = static_cast<long long>(std::floor(magnitude * 10.0 / threshold + 1e-9));
    // The sign is added separately because tenths comes from the magnitude, which makes negatives
    // cut toward zero as well.
    std::string text = number < 0 ? "-" : "";
    text += std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
    return text + it->second;
  }
  return fmt::format("{}", number);
}

namespace {
float Blend() { return engine::Time::deltaTime(); }
// Axis values double as vector indices, so they must stay 0, 1 and 2.
void DropAxis(Vec3& v, Utilities::Axis axis) { v[int(axis)] = 0; }
}  // namespace

void Utilities::LookAt(Transform& trans, Vec3 target, float speed, Axis axis) {
  Vec3 dir = target - trans.position();
  DropAxis(dir, axis);
  // Facing a point straight along the dropped axis has no direction: keep the current rotation.
  if (engine::math::SqrMagnitude(dir) < 1e-10f) return;
  // The blend covers a fraction of the remaining turn, so motion slows near the goal: speed 5 at a
  // 0.02 frame time closes a tenth of the gap.
  trans.SetRotation(engine::math::Slerp(trans.rotation(), engine::math::LookRotation(dir), Blend() * speed));
}

void Utilities::LookAt(Transform& trans, Quat target, float speed) {
  trans.SetRotation(engine::math::Slerp(trans.rotation(), target, Blend() * speed));
}

void Utilities::LookAt(Transform& trans, const Transform& target, Vec3 offset, float speed, Axis axis) {
  Vec3 dir = target.position() - trans.position();
  DropAxis(dir, axis);
  if (engine::math::SqrMagnitude(dir) < 1e-10f) return;
  // The offset is multiplied on the right, so it turns about the axes of the look direction;
  // swapping the operands changes the result.
  Quat goal = engine::math::LookRotation(dir) * engine::math::Euler(offset);
  trans.SetRotation(engine::math::Slerp(trans.rotation(), goal, Blend() * speed));
}

void Utilities::FollowRotation(Transform& trans, const Transform& target, Vec3 offset, float speed) {
  Quat goal = target.rotation() * engine::math::Euler(offset);
  trans.SetRotation(engine::math::Slerp(trans.rotation(), goal, Blend() * speed));
}

void Utilities::ObjectRotator(Transform& trans, float speed, Axis axis) {
  Vec3 e = trans.localEulerAngles();
  // Here speed is an angular rate, not a blend factor. The wrap keeps the sign: 350 + 20 gives 10,
  // -350 - 20 gives -10.
  e[int(axis)] = std::fmod(e[int(axis)] + Blend() * speed, 360.f);
  trans.SetLocalEulerAngles(e);
}

// For X and Y as for Z: the spun angle advances, the other two stay at the offset.
void Utilities::ObjectRotator(Transform& trans, float speed, Axis axis, Vec3 offset) {
  Vec3 e = offset;
  int i = int(axis);
  // The angle is read from the transform, not from e, or the spin would restart at the offset on
  // each call. The offset's own component for this axis is therefore ignored.
  e[i] = std::fmod(trans.localEulerAngles()[i] + Blend() * speed, 360.f);
  trans.SetLocalEulerAngles(e);
}

void Utilities::FollowAnchoredPosition(Transform& edgeRect, float fillAmount, Vec2 fillAmountImageSize,
                                       float endMargin, Axis axis) {
  Vec3 p = edgeRect.localPosition();
  switch (axis) {
    // Size 200, fill 0.5 and margin 10 put the marker at 90. The cross-axis coordinate is kept,
    // while local z is reset to 0.
    case Axis::Y: edgeRect.SetLocalPosition({p.x, fillAmountImageSize.y * fillAmount - endMargin, 0}); break;
    case Axis::X: edgeRect.SetLocalPosition({fillAmountImageSize.x * fillAmount - endMargin, p.y, 0}); break;
    case Axis::Z: break;
  }
}
