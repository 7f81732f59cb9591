#pragma once
#include <string>
#include <vector>

namespace testutil {

// A screenshot the game binary wrote, as RGBA rows top to bottom.
struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* at(int x, int y) const { return rgba.data() + (size_t(y) * size_t(w) + size_t(x)) * 4; }
  // How many pixels inside a region (given in fractions of the picture) pass `is(r, g, b)`.
  template <class Is>
  int Count(float x0, float y0, float x1, float y1, Is is) const {
    int c = 0;
    for (int y = int(y0 * h); y < int(y1 * h); ++y)
      for (int x = int(x0 * w); x < int(x1 * w); ++x) {
        const unsigned char* p = at(x, y);
        if (is(p[0], p[1], p[2])) ++c;
      }
    return c;
  }
};

// Runs the built game with `args` through SDL's offscreen driver, with a fresh data folder, and
// loads the PNG it wrote after `frames` frames. False (with the reason) when this machine cannot
// make a GL screenshot, so the caller can skip.
bool TakeScreenshot(const std::string& args, int frames, Picture& out, std::string* why);

}  // namespace testutil
