#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/AppScreenshot.h"

namespace {

// The popup over the menu: two dark cards, the display card on the left and the main one on
// the right with the green switches at its right edge and the blue privacy button under them.
TEST(SettingsScreenshot, CardSwitchesAndPrivacyButtonRender) {
  testutil::Picture pic;
  std::string why;
  if (!testutil::TakeScreenshot("--scene MainMenu --popup Settings", 90, pic, &why)) GTEST_SKIP() << why;
  const int w = pic.w, h = pic.h;
  auto count = [&](float x0, float y0, float x1, float y1, auto is) { return pic.Count(x0, y0, x1, y1, is); };
  auto green = [](int r, int g, int b) { return g > 170 && r < 110 && b < 140; };
  auto blue = [](int r, int g, int b) { return b > 210 && r < 90 && g > 110 && g < 180; };
  const int area = w * h;
  EXPECT_GT(count(0.76f, 0.22f, 0.92f, 0.5f, green), area / 100) << "the ON switches";
  EXPECT_LT(count(0.52f, 0.22f, 0.74f, 0.5f, green), area / 2000) << "the switches sit right of their headings";
  EXPECT_GT(count(0.6f, 0.62f, 0.84f, 0.8f, blue), area / 60) << "the privacy button";
  EXPECT_LT(count(0.6f, 0.05f, 0.84f, 0.2f, blue), area / 2000) << "nothing blue over the title";
  EXPECT_GT(count(0.08f, 0.28f, 0.47f, 0.75f, green), area / 200) << "the chosen frame rate and text size are lit";
}

// The popup's cards, found by their colour: column and row spans where most pixels are card.
struct Box {
  int x0, x1, y0, y1;
};
std::vector<Box> Cards(const testutil::Picture& pic) {
  auto card = [&](int x, int y) {
    const unsigned char* p = pic.at(x, y);
    return std::abs(p[0] - 28) < 10 && std::abs(p[1] - 38) < 10 && std::abs(p[2] - 57) < 12;
  };
  std::vector<Box> boxes;
  int x = 0;
  while (x < pic.w) {
    auto isCardColumn = [&](int cx) {
      int n = 0;
      for (int y = 0; y < pic.h; ++y) n += card(cx, y);
      return n > pic.h / 8;
    };
    if (!isCardColumn(x)) {
      ++x;
      continue;
    }
    int x0 = x;
    while (x < pic.w && isCardColumn(x)) ++x;
    Box b{x0, x - 1, pic.h, 0};
    for (int y = 0; y < pic.h; ++y) {
      int n = 0;
      for (int cx = b.x0; cx <= b.x1; ++cx) n += card(cx, y);
      if (n > (b.x1 - b.x0) / 3) b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
    }
    if (b.x1 - b.x0 > pic.w / 10) boxes.push_back(b);
  }
  return boxes;
}

// Large text is larger, and none of it leaves the popup's cards, at a desktop and a phone size.
TEST(SettingsScreenshot, LargeTextGrowsAndStaysInsideThePanels) {
  for (const char* size : {"--width 1280 --height 720", "--width 844 --height 390"}) {
    testutil::Picture normal, large;
    std::string why;
    const std::string args = std::string("--scene MainMenu --popup Settings ") + size;
    if (!testutil::TakeScreenshot(args, 90, normal, &why)) GTEST_SKIP() << why;
    ASSERT_TRUE(testutil::TakeScreenshot(args + " --text-size large", 90, large, &why)) << why;
    std::vector<Box> cards = Cards(large);
    ASSERT_EQ(cards.size(), 2u) << size << ": the display card and the main card";
    auto bright = [](const unsigned char* p) { return p[0] > 215 && p[1] > 205; };  // cream and white text
    auto inside = [&](int x, int y) {
      for (const Box& b : cards)
        if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1) return true;
      return false;
    };
    int out = 0, inLarge = 0, inNormal = 0;
    for (int y = 0; y < large.h; ++y)
      for (int x = 0; x < large.w; ++x) {
        if (inside(x, y)) {
          inLarge += bright(large.at(x, y));
          inNormal += bright(normal.at(x, y));
        } else {
          out += bright(large.at(x, y));
        }
      }
    EXPECT_LT(out, large.w * large.h / 5000) << size << ": large text outside the cards";
    // And inside its button: the privacy caption's letters stay on the blue pill.
    auto blue = [](const unsigned char* p) { return p[2] > 210 && p[0] < 90 && p[1] > 110 && p[1] < 180; };
    Box pill{large.w, 0, large.h, 0};
    for (int y = 0; y < large.h; ++y)
      for (int x = 0; x < large.w; ++x)
        if (blue(large.at(x, y))) pill = {std::min(pill.x0, x), std::max(pill.x1, x), std::min(pill.y0, y), std::max(pill.y1, y)};
    ASSERT_LT(pill.x0, pill.x1) << size << ": the privacy button";
    int offPill = 0;
    for (int y = pill.y0; y <= pill.y1; ++y)
      for (int x = pill.x0 - large.w / 20; x <= pill.x1 + large.w / 20; ++x)
        if ((x < pill.x0 || x > pill.x1) && x >= 0 && x < large.w) offPill += bright(large.at(x, y));
    EXPECT_LT(offPill, 10) << size << ": the privacy caption runs off its button";
    EXPECT_GT(inLarge, inNormal * 115 / 100) << size << ": large text is larger";
  }
}

}  // namespace
