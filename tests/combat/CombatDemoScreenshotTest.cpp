#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "storage/TempDir.h"

namespace {

TEST(CombatDemoScreenshot, FightersBarsIceAndPadsRender) {
  if (!std::filesystem::exists(BLASTARA_BINARY)) GTEST_SKIP() << "no app binary";
  testutil::TempDir dir;
  std::string png = (dir.path() / "combat_demo.png").string();
  std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") + BLASTARA_BINARY +
                    " --scene CombatDemo --frames 150 --data-dir " + dir.path().string() + " --screenshot " + png +
                    " > /dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  if (!std::filesystem::exists(png)) GTEST_SKIP() << "no GL screenshot here (exit " << rc << ")";
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  // Health bars are saturated green (the floor is a pale one); below the sky, the ice blocks and
  // the ice pad are pale cyan-blue; along the front (where no crate stands) the regular pad glows
  // orange.
  int bar = 0, ice = 0, orange = 0, grass = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = px + (size_t(y) * size_t(w) + size_t(x)) * 4;
      int r = p[0], g = p[1], b = p[2];
      if (r < 90 && g > 190 && b < 90) ++bar;
      bool belowSky = y > h / 5, front = y > 2 * h / 3;
      if (belowSky && b > 215 && g > 190 && r > 110 && r < 215) ++ice;
      if (front && r > 220 && g > 110 && g < 200 && b < 110) ++orange;
      if (g > 170 && r > 100 && r < 190 && b < 170 && g - b > 40) ++grass;
    }
  stbi_image_free(px);
  EXPECT_GT(grass, w * h / 4) << "arena floor";
  EXPECT_GT(bar, 300) << "health bars";
  EXPECT_GT(ice, 400) << "ice blocks and the ice pad";
  EXPECT_GT(orange, 120) << "regular pad glow";
}

}  // namespace
