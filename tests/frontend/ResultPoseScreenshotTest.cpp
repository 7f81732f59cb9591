#include <gtest/gtest.h>

#include <cstdlib>

#include "support/AppScreenshot.h"

namespace {

bool Sky(int r, int g, int b) { return std::abs(r - 82) < 30 && std::abs(g - 148) < 30 && std::abs(b - 230) < 30; }

// The highest row (a fraction of the height, from the top) in the left part of the screen that
// holds something other than sky: the top of the character.
float TopOfCharacter(const testutil::Picture& pic) {
  for (int y = 0; y < pic.h; ++y) {
    int solid = 0;
    for (int x = int(0.04f * pic.w); x < int(0.32f * pic.w); ++x) {
      const unsigned char* p = pic.at(x, y);
      if (!Sky(p[0], p[1], p[2])) ++solid;
    }
    if (solid >= 3) return float(y) / float(pic.h);
  }
  return 1.f;
}

// The result screen shows the player's character left of the reward card: arms thrown up after a
// finish in the top three, head hung after a failure.
TEST(ResultPoseScreenshot, TheCharacterCelebratesAWinAndSlumpsAfterAFail) {
  testutil::Picture win, fail;
  std::string why;
  if (!testutil::TakeScreenshot("--scene WinFailScene --rank 1", 150, win, &why)) GTEST_SKIP() << why;
  ASSERT_TRUE(testutil::TakeScreenshot("--scene WinFailScene --rank 5", 150, fail, &why)) << why;
  for (const testutil::Picture* pic : {&win, &fail}) {
    const int area = pic->w * pic->h;
    EXPECT_GT(pic->Count(0.04f, 0.15f, 0.32f, 0.75f, [](int r, int g, int b) { return !Sky(r, g, b); }), area / 60)
        << "a character on the left";
    auto dark = [](int r, int g, int b) { return r < 50 && g < 60 && b < 90; };
    EXPECT_GT(pic->Count(0.4f, 0.35f, 0.9f, 0.65f, dark), area / 10) << "the reward card right of it";
    EXPECT_LT(pic->Count(0.28f, 0.35f, 0.32f, 0.65f, dark), area / 1000) << "sky between the character and the card";
  }
  const float winTop = TopOfCharacter(win), failTop = TopOfCharacter(fail);
  EXPECT_LT(winTop, failTop - 0.03f) << "raised arms reach above a hung head (" << winTop << " vs " << failTop << ")";
}

}  // namespace
