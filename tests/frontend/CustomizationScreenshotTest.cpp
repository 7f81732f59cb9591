#include <gtest/gtest.h>

#include "support/AppScreenshot.h"

namespace {

// The character screen over the menu: tiles and stat bars on the dark left, the orange upgrade
// button bottom right, the character on its stage between them, the menu's own buttons hidden.
TEST(CustomizationScreenshot, TilesBarsCharacterAndUpgradeButtonRender) {
  testutil::Picture pic;
  std::string why;
  if (!testutil::TakeScreenshot("--scene MainMenu --popup CharacterCustomization", 90, pic, &why)) GTEST_SKIP() << why;
  const int area = pic.w * pic.h;
  auto orange = [](int r, int g, int b) { return r > 200 && g > 100 && g < 170 && b < 90; };
  auto red = [](int r, int g, int b) { return r > 170 && g < 90 && b < 90; };
  auto grass = [](int r, int g, int b) { return g > 150 && r < 130 && b < 120; };
  auto skin = [](int r, int g, int b) { return r > 200 && g > 160 && b > 120 && b < 200; };
  EXPECT_GT(pic.Count(0.7f, 0.8f, 1.f, 1.f, orange), area / 80) << "the upgrade button";
  EXPECT_GT(pic.Count(0.15f, 0.7f, 0.4f, 0.78f, red), area / 2000) << "the health bar";
  EXPECT_GT(pic.Count(0.02f, 0.15f, 0.52f, 0.6f, skin), area / 200) << "the tiles' portraits";
  EXPECT_GT(pic.Count(0.55f, 0.6f, 0.9f, 0.9f, grass), area / 100) << "the character's stage";
  EXPECT_LT(pic.Count(0.8f, 0.1f, 1.f, 0.45f, [](int r, int g, int b) { return r > 120 && b > 200 && g < 110; }),
            area / 2000)
      << "the menu's purple settings button is hidden";
}

}  // namespace
