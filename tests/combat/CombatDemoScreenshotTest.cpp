#include <gtest/gtest.h>

#include "support/AppScreenshot.h"

namespace {

TEST(CombatDemoScreenshot, FightersBarsIceAndPadsRender) {
  testutil::Picture pic;
  std::string why;
  if (!testutil::TakeScreenshot("--scene CombatDemo", 150, pic, &why)) GTEST_SKIP() << why;
  const int w = pic.w, h = pic.h;
  // Health bars are saturated green (the floor is a pale one); below the sky, the ice blocks and
  // the ice pad are pale cyan-blue; along the front (where no crate stands) the regular pad glows
  // orange.
  int bar = 0, ice = 0, orange = 0, grass = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = pic.at(x, y);
      int r = p[0], g = p[1], b = p[2];
      if (r < 90 && g > 190 && b < 90) ++bar;
      bool belowSky = y > h / 5, front = y > 2 * h / 3;
      if (belowSky && b > 215 && g > 190 && r > 110 && r < 215) ++ice;
      if (front && r > 220 && g > 110 && g < 200 && b < 110) ++orange;
      if (g > 170 && r > 100 && r < 190 && b < 170 && g - b > 40) ++grass;
    }
  EXPECT_GT(grass, w * h / 4) << "arena floor";
  EXPECT_GT(bar, 300) << "health bars";
  EXPECT_GT(ice, 400) << "ice blocks and the ice pad";
  EXPECT_GT(orange, 120) << "regular pad glow";
}

}  // namespace
