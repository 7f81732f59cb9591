/*
 * Checks the numeric, colour, curve, turning and shuffling helpers of Utilities against
 * hand-computed results. The formula tests call the helpers directly, while the object tests first
 * create a Runtime to get transforms from. The turning helpers scale their speed by the frame
 * time, so TurnTest steps its runtime by 0.1 s before each test body, which makes a speed of 10 a
 * complete blend. Shuffle is handed no generator, so its test creates a seeded Runtime first and
 * compares the orders that result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Runtime.h"
#include "utilities/Utilities.h"

using namespace engine;
using Axis = Utilities::Axis;

namespace {

TEST(UtilitiesTest, AbbreviatesNumbersByTheLargestThreshold) {
  // The single decimal is cut, not rounded: 1999 gives "1.9K", and 999999 stays at "999.9K"
  // instead of reaching "1M". A zero decimal is dropped, and the sign does not affect which
  // threshold applies.
  struct Case {
    double n;
    const char* text;
  } cases[] = {{999, "999"},     {1000, "1K"},          {1500, "1.5K"},        {2300, "2.3K"},
               {1999, "1.9K"},   {999999, "999.9K"},    {2000000, "2M"},       {-3000, "-3K"},
               {-1500, "-1.5K"}, {1000000000, "1B"},    {2500000000.0, "2.5B"}, {0, "0"},
               {-42, "-42"},     {12.5, "12.5"}};
  // Streaming the input names the failing row, since the rows share one expectation.
  for (auto& c : cases) EXPECT_EQ(Utilities::AbbreviateNumber(c.n), c.text) << c.n;
}

TEST(UtilitiesTest, RemapAngleColourAndCurveFormulas) {
  EXPECT_FLOAT_EQ(Utilities::Remap(5, {0, 10}, {0, 100}), 50);
  EXPECT_FLOAT_EQ(Utilities::Remap(15, {0, 10}, {100, 0}), -50);  // unclamped, reversed
  EXPECT_FLOAT_EQ(Utilities::Remap(3, {2, 2}, {7, 9}), 7);        // empty old range
  // Angles above 180 are brought down by a full turn, 270 - 360 = -90, while 180 itself stays.
  EXPECT_FLOAT_EQ(Utilities::ConvertAngle(270), -90);
  EXPECT_FLOAT_EQ(Utilities::ConvertAngle(180), 180);
  EXPECT_FLOAT_EQ(Utilities::ConvertAngle(-30), -30);

  // Each channel is averaged, alpha included, so alphas 1 and 0 give 0.5.
  Color avg = Utilities::CombineColors({{1, 0, 0, 1}, {0, 1, 0, 0}});
  EXPECT_EQ(avg, Color(0.5f, 0.5f, 0, 0.5f));
  EXPECT_EQ(Utilities::CombineColors({}), Color::Clear());
  // Intensity is an exponent of two: 2 scales RGB by 4, so 0.25 becomes 1, and alpha is set to 1
  // whatever came in.
  EXPECT_EQ(Utilities::ConvertHDRColor(2, {0.25f, 0.5f, 0.1f, 0.3f}), Color(1, 2, 0.4f, 1));

  Vec3 s(0, 0, 0), m(0, 4, 5), e(0, 0, 10);
  // Quadratic weights at 0.5 are 1/4, 1/2, 1/4, so y = 4 / 2 = 2.
  EXPECT_EQ(Utilities::CalculateBazierCurve(0.5f, s, m, e), Vec3(0, 2, 5));
  // Cubic weights at 0.5 are 1/8, 3/8, 3/8, 1/8, so y = 3 + 3 = 6 and z = 3.75 + 1.25 = 5.
  EXPECT_EQ(Utilities::CalculateCubicCurve(0.5f, s, {0, 8, 0}, {0, 8, 10}, e), Vec3(0, 6, 5));
  // The factor is not clamped: 2 runs on to twice the distance.
  EXPECT_EQ(Utilities::CalculateLinearCurve(2.f, s, e), Vec3(0, 0, 20));
}

TEST(UtilitiesTest, CurveSamplesRunFromStartToTheEndObject) {
  Runtime rt;
  auto* end = rt.CreateObject("end");
  end->transform().SetPosition({0, 1, 10});
  Vec3 start(0, 1, 0);

  // The count is of segments, so 10 of them yield 11 points with both ends included.
  auto arc = Utilities::CalculateBeziarCurve(start, end->transform(), 10, 3);
  ASSERT_EQ(arc.size(), 11u);
  EXPECT_EQ(arc.front(), start);
  EXPECT_EQ(arc.back(), Vec3(0, 1, 10));
  EXPECT_NEAR(arc[5].y, 1 + 1.5f, 1e-5);  // halfway up toward mid height end.y + 3

  auto cubic = Utilities::CalculateCubicBeziarCurve(start, end->transform(), 4, 2);
  ASSERT_EQ(cubic.size(), 5u);
  EXPECT_EQ(cubic.back(), Vec3(0, 1, 10));

  auto line = Utilities::CalculateLinearCurve(start, Vec3(0, 1, 8), 4);
  ASSERT_EQ(line.size(), 5u);
  EXPECT_EQ(line[1], Vec3(0, 1, 2));
  EXPECT_EQ(Utilities::CalculateLinearCurve(start, end->transform(), 2)[1], Vec3(0, 1, 5));
  // Zero segments must give just the start point, with no division by the count.
  EXPECT_EQ(Utilities::CalculateLinearCurve(start, Vec3(5), 0), std::vector<Vec3>{start});
}

// The runtime is declared first because members are initialised in declaration order and both
// transforms are created from it.
struct TurnTest : ::testing::Test {
  Runtime rt;
  Transform& me = rt.CreateObject("me")->transform();
  Transform& other = rt.CreateObject("other")->transform();
  void SetUp() override { rt.Step(0.1f); }  // frame time 0.1 s
};

TEST_F(TurnTest, LookAtAPointBlendsByFrameTimeAndStaysUpright) {
  // speed 10 at 0.1 s: the blend factor clamps to 1, so it faces the target at once.
  Utilities::LookAt(me, Vec3(10, 5, 0), 10, Axis::Y);
  Vec3 f = me.forward();
  EXPECT_NEAR(f.x, 1, 1e-4);
  EXPECT_NEAR(f.y, 0, 1e-4);  // the height difference was dropped

  Transform& slow = rt.CreateObject("slow")->transform();
  Utilities::LookAt(slow, Vec3(10, 0, 0), 5, Axis::Y);  // factor 0.5 of a 90 degree turn
  // Quat takes w first, so this is the identity rotation, and half of the turn from +Z to +X is 45
  // degrees.
  EXPECT_NEAR(math::Angle(slow.rotation(), Quat(1, 0, 0, 0)), 45, 0.1);

  // With the height dropped, a target overhead leaves no direction to face, so the rotation must
  // stay as it was.
  Quat before = me.rotation();
  Utilities::LookAt(me, me.position() + Vec3(0, 3, 0), 10, Axis::Y);  // straight overhead
  EXPECT_NEAR(math::Angle(me.rotation(), before), 0, 1e-3);
}

TEST_F(TurnTest, LookAtAnObjectWithOffsetAndFollowRotation) {
  other.SetPosition({0, 0, -5});
  Utilities::LookAt(me, other, Vec3(0, 90, 0), 10, Axis::Y);
  // Facing -Z, then turned 90 degrees about Y: facing -X.
  EXPECT_NEAR(me.forward().x, -1, 1e-4);

  // 30 degrees from the target plus the 15 degree offset gives 45, reached in one call because
  // speed 10 is a full blend.
  other.SetRotation(math::Euler(0, 30, 0));
  Transform& follower = rt.CreateObject("f")->transform();
  Utilities::FollowRotation(follower, other, Vec3(0, 15, 0), 10);
  EXPECT_NEAR(math::Angle(follower.rotation(), math::Euler(0, 45, 0)), 0, 0.01);

  Quat r = me.rotation();
  other.SetPosition(me.position());
  Utilities::LookAt(me, other, Vec3(0), 10, Axis::Y);  // no direction: unchanged
  EXPECT_NEAR(math::Angle(me.rotation(), r), 0, 1e-3);
}

TEST_F(TurnTest, SpinsWrapAt360AndTheOffsetVariantFixesTheOtherAxes) {
  me.SetLocalEulerAngles({0, 350, 0});
  // 200 degrees per second for 0.1 s is 20, and 350 + 20 wraps to 10.
  Utilities::ObjectRotator(me, 200, Axis::Y);  // +20 degrees
  EXPECT_NEAR(me.localEulerAngles().y, 10, 0.01);

  other.SetLocalEulerAngles({0, 0, 100});
  // Z advances by 50 * 0.1 = 5 from 100, while X and Y are taken from the offset.
  Utilities::ObjectRotator(other, 50, Axis::Z, Vec3(10, 20, 0));
  Vec3 e = other.localEulerAngles();
  EXPECT_NEAR(e.x, 10, 0.01);
  EXPECT_NEAR(e.y, 20, 0.01);
  EXPECT_NEAR(e.z, 105, 0.01);
  Utilities::ObjectRotator(other, 50, Axis::Z, Vec3(10, 20, 0));  // offset does not accumulate
  EXPECT_NEAR(other.localEulerAngles().x, 10, 0.01);
  EXPECT_NEAR(other.localEulerAngles().z, 110, 0.01);
}

TEST_F(TurnTest, FillBarMarkerFollowsTheFillEnd) {
  me.SetLocalPosition({3, 4, 5});
  // The fill end is 0.5 * 40 = 20, less the margin 2, giving 18. X is kept and Z is reset to 0.
  Utilities::FollowAnchoredPosition(me, 0.5f, {200, 40}, 2, Axis::Y);
  EXPECT_EQ(me.localPosition(), Vec3(3, 18, 0));
  // Along X the width counts: 0.25 * 200 - 2 = 48, and the earlier Y of 18 stays.
  Utilities::FollowAnchoredPosition(me, 0.25f, {200, 40}, 2, Axis::X);
  EXPECT_EQ(me.localPosition(), Vec3(48, 18, 0));
  Utilities::FollowAnchoredPosition(me, 1, {200, 40}, 2, Axis::Z);
  EXPECT_EQ(me.localPosition(), Vec3(48, 18, 0));
}

TEST(UtilitiesTest, ShuffleKeepsTheElementsAndFollowsTheRuntimeSeed) {
  auto run = [](uint64_t seed) {
    // The runtime must exist before Shuffle runs, as the seed reaches it only that way.
    Runtime rt(Runtime::Options{seed, {}});
    std::vector<int> v(20);
    for (int i = 0; i < 20; ++i) v[i] = i;
    Utilities::Shuffle(v);
    return v;
  };
  auto a = run(5), b = run(5), c = run(6);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Sorting a copy back to 0..19 proves that no element was lost or repeated.
  auto sorted = a;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 20; ++i) EXPECT_EQ(sorted[i], i);
}

}  // namespace
