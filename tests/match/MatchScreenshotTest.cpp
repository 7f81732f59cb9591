#include <gtest/gtest.h>

#include "support/AppScreenshot.h"

namespace {

TEST(MatchSceneScreenshot, ArenaPadsAndCountdownRender) {
  testutil::Picture pic;
  std::string why;
  if (!testutil::TakeScreenshot("--scene Blastara", 75, pic, &why)) GTEST_SKIP() << why;
  const int w = pic.w, h = pic.h;
  // The grass floor fills most of the view; the countdown digit and timer are cream white; the
  // pads' rings are warm yellow in the middle of the arena.
  int grass = 0, cream = 0, ring = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = pic.at(x, y);
      int r = p[0], g = p[1], b = p[2];
      if (g > 150 && r > 100 && r < 160 && b < 150) ++grass;
      if (r > 235 && g > 225 && b > 180 && b < 235) ++cream;
      bool middle = x > w / 3 && x < 2 * w / 3 && y > h / 4 && y < 2 * h / 3;
      if (middle && r > 180 && g > 150 && b < 110 && r - b > 90) ++ring;
    }
  EXPECT_GT(grass, w * h / 4) << "floor";
  EXPECT_GT(cream, 1000) << "countdown and timer";
  EXPECT_GT(ring, 1500) << "pads";
}

}  // namespace
