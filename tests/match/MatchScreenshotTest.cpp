#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "storage/TempDir.h"

namespace {

TEST(MatchSceneScreenshot, ArenaPadsAndCountdownRender) {
  if (!std::filesystem::exists(BLASTARA_BINARY)) GTEST_SKIP() << "no app binary";
  testutil::TempDir dir;
  std::string png = (dir.path() / "blastara_match.png").string();
  std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") + BLASTARA_BINARY +
                    " --scene Blastara --frames 75 --data-dir " + dir.path().string() + " --screenshot " + png +
                    " > /dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  if (!std::filesystem::exists(png)) GTEST_SKIP() << "no GL screenshot here (exit " << rc << ")";
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  // The grass floor fills most of the view; the countdown digit and timer are cream white; the
  // pads' rings are warm yellow in the middle of the arena.
  int grass = 0, cream = 0, ring = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = px + (size_t(y) * size_t(w) + size_t(x)) * 4;
      int r = p[0], g = p[1], b = p[2];
      if (g > 150 && r > 100 && r < 160 && b < 150) ++grass;
      if (r > 235 && g > 225 && b > 180 && b < 235) ++cream;
      bool middle = x > w / 3 && x < 2 * w / 3 && y > h / 4 && y < 2 * h / 3;
      if (middle && r > 180 && g > 150 && b < 110 && r - b > 90) ++ring;
    }
  stbi_image_free(px);
  EXPECT_GT(grass, w * h / 4) << "floor";
  EXPECT_GT(cream, 1000) << "countdown and timer";
  EXPECT_GT(ring, 1500) << "pads";
}

}  // namespace
