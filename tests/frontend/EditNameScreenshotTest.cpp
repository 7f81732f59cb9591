#include <gtest/gtest.h>

#include "support/AppScreenshot.h"

namespace {

// The name popup over the menu: the light name field right of the portrait, the green SAVE under
// it, the red close button in the card's corner.
TEST(EditNameScreenshot, FieldPortraitAndButtonsRender) {
  testutil::Picture pic;
  std::string why;
  if (!testutil::TakeScreenshot("--scene MainMenu --popup EditName", 90, pic, &why)) GTEST_SKIP() << why;
  const int area = pic.w * pic.h;
  auto light = [](int r, int g, int b) { return r > 225 && g > 225 && b > 235; };
  auto green = [](int r, int g, int b) { return g > 170 && r < 110 && b < 140; };
  auto red = [](int r, int g, int b) { return r > 200 && g < 100 && b < 100; };
  auto orange = [](int r, int g, int b) { return r > 230 && g > 110 && g < 170 && b < 80; };
  EXPECT_GT(pic.Count(0.4f, 0.38f, 0.7f, 0.5f, light), area / 40) << "the name field";
  EXPECT_LT(pic.Count(0.05f, 0.38f, 0.25f, 0.5f, light), area / 400) << "nothing light left of the card";
  EXPECT_GT(pic.Count(0.39f, 0.62f, 0.61f, 0.73f, green), area / 50) << "SAVE";
  EXPECT_GT(pic.Count(0.68f, 0.19f, 0.76f, 0.3f, red), area / 800) << "close";
  EXPECT_GT(pic.Count(0.27f, 0.34f, 0.38f, 0.54f, orange), area / 2000) << "the portrait's ring";
}

}  // namespace
