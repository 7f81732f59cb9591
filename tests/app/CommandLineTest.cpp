#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include <stb_image.h>

namespace {

struct RunResult {
  int status = -1;
  std::string out, err;
};

// Runs the game binary with `args` under `env` (shell words), capturing both streams.
// `wrapper` runs the whole command under another program (xvfb-run).
RunResult Launch(const std::string& args, const std::string& env = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy",
                 const std::string& wrapper = "") {
  auto dir = std::filesystem::temp_directory_path();
  auto errFile = dir / ("blastara_cli_err_" + std::to_string(::getpid()) + ".txt");
  std::string cmd = wrapper + " env " + env + " '" + std::string(BLASTARA_BINARY) + "' " + args + " 2>'" +
                    errFile.string() + "'";
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream e(errFile);
  r.err.assign(std::istreambuf_iterator<char>(e), {});
  std::filesystem::remove(errFile);
  return r;
}

TEST(CommandLine, HelpListsEveryOption) {
  RunResult r = Launch("--help");
  EXPECT_EQ(r.status, 0);
  for (const char* o : {"--help", "--headless", "--scene NAME", "--screenshot FILE", "--frames N", "--seed N",
                        "--data-dir DIR", "--fullscreen", "--width", "--height", "--level N", "--skip-onboarding"})
    EXPECT_NE(r.out.find(o), std::string::npos) << o;
}

TEST(CommandLine, BadArgumentsPrintUsageAndExitWithStatus2) {
  struct Case {
    const char* args;
    const char* message;
  };
  for (auto c : {Case{"--bogus", "unknown option '--bogus'"}, Case{"--frames abc", "not a whole number"},
                 Case{"--frames", "needs a value"}, Case{"--headless=yes", "takes no value"},
                 Case{"stray", "unexpected argument"}, Case{"--headless --scene NoSuchScene", "unknown scene 'NoSuchScene'"}}) {
    RunResult r = Launch(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
  }
  RunResult r = Launch("--bogus");
  EXPECT_NE(r.err.find("usage:"), std::string::npos);
  r = Launch("--headless --scene NoSuchScene");
  EXPECT_NE(r.err.find("RenderDemo"), std::string::npos);  // says what exists
}

TEST(CommandLine, WithoutADisplayTheGameRunsHeadlessAndSaysSo) {
  RunResult r = Launch("--frames 12 --scene RenderDemo", "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("no display"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ran 12 frames (0.20 s of game time"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("headless"), std::string::npos);

  r = Launch("--headless --frames 3 --screenshot /tmp/never.png");
  EXPECT_EQ(r.status, 1);  // a screenshot that cannot be taken is not a success
  EXPECT_NE(r.err.find("not written"), std::string::npos);
}

TEST(CommandLine, AGLContextThatCannotBeMadeNamesTheVersionAndFallsBackToHeadless) {
  // Mesa caps the offered version here, so the 3.3 core request fails the way an old driver's would.
  RunResult r = Launch("--frames 3 --screenshot /tmp/never.png",
                       "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_GL_VERSION_OVERRIDE=3.0");
  if (r.out.find("ran 3 frames") != std::string::npos && r.out.find("on window") != std::string::npos)
    GTEST_SKIP() << "this GL driver ignores the version cap";
  EXPECT_NE(r.out.find("OpenGL 3.3 core"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("running headless"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ran 3 frames"), std::string::npos);
  EXPECT_EQ(r.status, 1);
}

// The same picture through SDL's offscreen (EGL) driver and through an X server (Xvfb).
class Screenshot : public ::testing::TestWithParam<bool> {};

TEST_P(Screenshot, ShowsTheDemoSceneWithTheHeroBoxInTheMiddle) {
  const bool xvfb = GetParam();
  if (xvfb && std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  auto file = std::filesystem::temp_directory_path() /
              ("blastara_shot_" + std::to_string(::getpid()) + (xvfb ? "_x11" : "") + ".png");
  std::string args = "--scene RenderDemo --frames 20 --width 640 --height 360 --screenshot '" + file.string() + "'";
  RunResult r = xvfb ? Launch(args, "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy",
                              "xvfb-run -a -s '-screen 0 1280x720x24'")
                     : Launch(args);
  if (r.out.find("running headless") != std::string::npos) GTEST_SKIP() << "no OpenGL here: " << r.out;
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  int w = 0, h = 0, ch = 0;
  unsigned char* px = stbi_load(file.string().c_str(), &w, &h, &ch, 3);
  ASSERT_NE(px, nullptr);
  std::filesystem::remove(file);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
  auto at = [&](int x, int y) { return px + (size_t(y) * w + x) * 3; };
  // Not blank: many distinct colours.
  std::vector<bool> seen(4096);
  int distinct = 0;
  for (int y = 0; y < h; y += 3)
    for (int x = 0; x < w; x += 3) {
      auto* p = at(x, y);
      int key = (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4);
      if (!seen[key]) seen[key] = true, ++distinct;
    }
  EXPECT_GT(distinct, 40);
  // The red hero box sits at the camera's focus: the middle of the picture.
  int red = 0, total = 0;
  for (int y = h / 2 - 15; y < h / 2 + 15; ++y)
    for (int x = w / 2 - 15; x < w / 2 + 15; ++x, ++total) {
      auto* p = at(x, y);
      if (p[0] > 90 && p[0] > 2 * p[1] && p[0] > 2 * p[2]) ++red;
    }
  EXPECT_GT(red, total * 6 / 10);
  // Sky across the top: brighter blue than red.
  auto* sky = at(w / 2, 3);
  EXPECT_GT(sky[2], sky[0]);
  EXPECT_GT(sky[2], 150);
  stbi_image_free(px);
}
INSTANTIATE_TEST_SUITE_P(Drivers, Screenshot, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? std::string("Xvfb") : std::string("Offscreen"); });

// The game starts at the splash, with the persisted level; --level and --skip-onboarding write the
// persisted state first, and a later start without them keeps it; --scene still picks the start.
TEST(CommandLine, StartsAtTheSplashWithThePersistedLevel) {
  auto dir = std::filesystem::temp_directory_path() / ("blastara_start_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  RunResult first = Launch("--headless --frames 3 --data-dir '" + dir.string() + "' --level 5 --skip-onboarding");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("scene 'Splash'"), std::string::npos) << first.out;
  RunResult second = Launch("--headless --frames 3 --scene Blastara --data-dir '" + dir.string() + "'");
  ASSERT_EQ(second.status, 0) << second.err;
  std::string log = second.out + second.err;
  EXPECT_NE(log.find("level 5"), std::string::npos) << log;
  EXPECT_NE(second.out.find("scene 'Blastara'"), std::string::npos) << second.out;
  RunResult bad = Launch("--headless --level 0");
  EXPECT_EQ(bad.status, 2);
  std::filesystem::remove_all(dir);

  // A new profile, with no tutorial in this build, starts past it once and for all.
  RunResult fresh = Launch("--headless --frames 3 --data-dir '" + dir.string() + "'");
  ASSERT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_NE((fresh.out + fresh.err).find("starts past it"), std::string::npos) << fresh.out << fresh.err;
  RunResult again = Launch("--headless --frames 3 --data-dir '" + dir.string() + "'");
  EXPECT_EQ((again.out + again.err).find("starts past it"), std::string::npos) << again.out;
  std::filesystem::remove_all(dir);
}

}  // namespace
