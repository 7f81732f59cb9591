#include <gtest/gtest.h>

#include <functional>

#include "support/AppScreenshot.h"

namespace {

// The popup over the menu: a dark card in the middle, the two green switches on its right, the
// blue privacy button under them.
TEST(SettingsScreenshot, CardSwitchesAndPrivacyButtonRender) {
  testutil::Picture pic;
  std::string why;
  if (!testutil::TakeScreenshot("--scene MainMenu --popup Settings", 90, pic, &why)) GTEST_SKIP() << why;
  const int w = pic.w, h = pic.h;
  auto count = [&](float x0, float y0, float x1, float y1, auto is) { return pic.Count(x0, y0, x1, y1, is); };
  auto green = [](int r, int g, int b) { return g > 170 && r < 110 && b < 140; };
  auto blue = [](int r, int g, int b) { return b > 210 && r < 90 && g > 110 && g < 180; };
  const int area = w * h;
  EXPECT_GT(count(0.52f, 0.22f, 0.72f, 0.5f, green), area / 100) << "the ON switches";
  EXPECT_LT(count(0.28f, 0.22f, 0.5f, 0.5f, green), area / 2000) << "the switches sit right of their headings";
  EXPECT_GT(count(0.34f, 0.62f, 0.66f, 0.8f, blue), area / 60) << "the privacy button";
  EXPECT_LT(count(0.34f, 0.05f, 0.66f, 0.2f, blue), area / 2000) << "nothing blue over the title";
}

}  // namespace
