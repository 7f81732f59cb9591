#include <gtest/gtest.h>

#include <functional>

#include "support/AppScreenshot.h"

namespace {

// The match a second after the countdown: the HUD's pieces sit in their corners.
TEST(HudScreenshot, JoystickPauseAndLevelSitInTheirCornersAndFireWaitsForABomb) {
  testutil::Picture pic;
  std::string why;
  if (!testutil::TakeScreenshot("--scene Blastara", 260, pic, &why)) GTEST_SKIP() << why;
  const int w = pic.w, h = pic.h;
  auto count = [&](float x0, float y0, float x1, float y1, auto is) { return pic.Count(x0, y0, x1, y1, is); };
  auto white = [](int r, int g, int b) { return r > 240 && g > 240 && b > 240; };
  const int area = w * h;
  const int knob = count(0, 0.4f, 0.45f, 1, white);                                                  // stick, bottom left
  const int fire = count(0.6f, 0.5f, 1, 1, [](int r, int g, int b) { return r > 200 && g < 100 && b < 90; });  // bottom right
  const int pause = count(0.85f, 0, 1, 0.3f, white);                                                 // icon, top right
  const int level = count(0, 0, 0.25f, 0.2f, [](int r, int g, int b) { return r > 230 && g > 110 && g < 175 && b < 80; });
  const int knobRight = count(0.55f, 0.4f, 1, 1, white);
  EXPECT_GT(knob, area / 300) << "joystick knob bottom left";
  // Nothing is in hand yet: the dim NO BOMB slot holds the corner, not the red FIRE button (a
  // thin stretch of the red range outline may cross the corner).
  EXPECT_LT(fire, area / 100) << "no fire button with nothing in hand";
  EXPECT_GT(pause, area / 6000) << "pause icon top right";
  EXPECT_GT(level, area / 6000) << "level number top left";
  EXPECT_LT(knobRight, knob) << "the stick is on the left, not the right";
}

}  // namespace
