#include <gtest/gtest.h>

#include "support/AppScreenshot.h"

namespace {

// The shop over the menu on its coins tab: the orange tab chosen on the left, the grey gems tab
// beside it, the gold offer in the middle and the green button under it.
TEST(ShopScreenshot, CoinsTabOfferAndButtonRender) {
  testutil::Picture pic;
  std::string why;
  if (!testutil::TakeScreenshot("--scene MainMenu --popup Shop", 90, pic, &why)) GTEST_SKIP() << why;
  const int area = pic.w * pic.h;
  auto orange = [](int r, int g, int b) { return r > 220 && g > 110 && g < 170 && b < 80; };
  auto green = [](int r, int g, int b) { return g > 170 && r < 110 && b < 140; };
  auto gold = [](int r, int g, int b) { return r > 220 && g > 170 && b < 90; };
  EXPECT_GT(pic.Count(0.26f, 0.28f, 0.49f, 0.39f, orange), area / 100) << "the chosen coins tab";
  EXPECT_LT(pic.Count(0.52f, 0.28f, 0.74f, 0.39f, orange), area / 2000) << "the gems tab is not chosen";
  EXPECT_GT(pic.Count(0.36f, 0.8f, 0.64f, 0.94f, green), area / 60) << "the watch-ad button";
  EXPECT_GT(pic.Count(0.38f, 0.44f, 0.62f, 0.74f, gold), area / 200) << "the coins on offer";
}

}  // namespace
