#pragma once
#include <string>
#include <vector>

namespace testutil {

// A screenshot the game binary wrote, as RGBA rows top to bottom.
struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* at(int x, int y) const { return rgba.data() + (size_t(y) * size_t(w) + size_t(x)) * 4; }
};

// Runs the built game with `args` through SDL's offscreen driver, with a fresh data folder, and
// loads the PNG it wrote after `frames` frames. False (with the reason) when this machine cannot
// make a GL screenshot, so the caller can skip.
bool TakeScreenshot(const std::string& args, int frames, Picture& out, std::string* why);

}  // namespace testutil
