/*
 * Runs the game binary through the shell and turns the PNG it leaves into an RGBA buffer.
 */
#include "support/AppScreenshot.h"

#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>
#include <stb_image.h>

#include "storage/TempDir.h"

namespace testutil {

bool TakeScreenshot(const std::string& args, int frames, Picture& out, std::string* why) {
  if (!std::filesystem::exists(BLASTARA_BINARY)) {
    *why = "no app binary";
    return false;
  }
  TempDir dir;
  std::string png = (dir.path() / "shot.png").string();
  std::string cmd = fmt::format(
      "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '{}' {} --frames {} --data-dir '{}' --screenshot '{}' "
      "> /dev/null 2>&1",
      BLASTARA_BINARY, args, frames, dir.path().string(), png);
  // The PNG's existence decides success; rc, the raw status from system, is used just for the
  // message.
  int rc = std::system(cmd.c_str());
  if (!std::filesystem::exists(png)) {
    *why = "no GL screenshot here (exit " + std::to_string(rc) + ")";
    return false;
  }
  int n = 0;
  // The 4 asks for four channels whatever the PNG holds, which makes the copy below w * h * 4
  // bytes; n receives the file's own count.
  unsigned char* px = stbi_load(png.c_str(), &out.w, &out.h, &n, 4);
  if (!px) {
    *why = "the screenshot is not a readable PNG";
    return false;
  }
  out.rgba.assign(px, px + size_t(out.w) * size_t(out.h) * 4);
  stbi_image_free(px);
  return true;
}

}  // namespace testutil
