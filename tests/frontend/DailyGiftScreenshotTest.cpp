#include <gtest/gtest.h>

#include "support/AppScreenshot.h"

namespace {

// A new player's gift: day 1 open (a warm yellow tile on the left), the other six locked (slate
// tiles across the row), the green claim button under them.
TEST(DailyGiftScreenshot, OpenAndLockedTilesAndTheClaimButtonRender) {
  testutil::Picture pic;
  std::string why;
  if (!testutil::TakeScreenshot("--scene MainMenu --popup DailyReward", 90, pic, &why)) GTEST_SKIP() << why;
  const int area = pic.w * pic.h;
  auto warm = [](int r, int g, int b) { return r > 225 && g > 140 && b < 110; };
  auto slate = [](int r, int g, int b) { return b > 60 && b < 110 && r > 30 && r < 70 && g > 40 && g < 85 && b > r + 15; };
  auto green = [](int r, int g, int b) { return g > 170 && r < 110 && b < 140; };
  EXPECT_GT(pic.Count(0.06f, 0.44f, 0.17f, 0.66f, warm), area / 150) << "day 1, open";
  EXPECT_LT(pic.Count(0.06f, 0.44f, 0.17f, 0.66f, slate), area / 1000) << "day 1 is not locked";
  EXPECT_GT(pic.Count(0.19f, 0.44f, 0.95f, 0.66f, slate), area / 20) << "the locked days";
  EXPECT_GT(pic.Count(0.36f, 0.78f, 0.64f, 0.92f, green), area / 60) << "the claim button";
}

}  // namespace
