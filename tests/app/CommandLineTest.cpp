#include <gtest/gtest.h>

#include "engine/storage/PrefStore.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include <stb_image.h>

#include "storage/TempDir.h"

namespace {

struct RunResult {
  int status = -1;
  std::string out, err;
};

// Runs the game binary with `args` under `env` (words for env(1)), capturing both streams. Unless
// `args` names one, the run gets a fresh data folder of its own (given first, so that a value-less
// option at the end of `args` stays value-less). `wrapper` runs the whole command under another
// program (xvfb-run).
RunResult Launch(const std::string& args, const std::string& env = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy",
                 const std::string& wrapper = "") {
  testutil::TempDir data;
  auto errFile = data.path() / "stderr.txt";
  std::string dataArg =
      args.find("--data-dir") == std::string::npos ? "--data-dir '" + data.path().string() + "' " : "";
  std::string cmd = wrapper + " env " + env + " '" + std::string(BLASTARA_BINARY) + "' " + dataArg + args + " 2>'" +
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
  return r;
}

TEST(CommandLine, HelpListsEveryOptionAndWhereTheFilesAre) {
  testutil::TempDir data;
  RunResult r = Launch("--help --data-dir '" + data.path().string() + "'");
  EXPECT_EQ(r.status, 0);
  for (const char* o : {"--help", "--headless", "--scene NAME", "--screenshot FILE", "--frames N", "--seed N",
                        "--data-dir DIR", "--fullscreen", "--width", "--height", "--level N", "--skip-onboarding",
                        "--log-level LEVEL", "$XDG_DATA_HOME/blastara", "~/.local/share/blastara",
                        "BLASTARA_DATA_DIR", "BLASTARA_ASSETS"})
    EXPECT_NE(r.out.find(o), std::string::npos) << o;
  EXPECT_NE(r.out.find("here that is " + data.path().string()), std::string::npos) << r.out;  // the folder in use
  EXPECT_TRUE(std::filesystem::is_empty(data.path())) << "--help writes nothing";
}

TEST(CommandLine, BadArgumentsSayWhatWasWrongAndExitWithStatus2) {
  struct Case {
    const char* args;
    const char* message;
  };
  for (auto c : {
           Case{"--bogus", "unknown option '--bogus'"},
           Case{"stray", "unexpected argument 'stray'"},
           Case{"--frames", "option '--frames' needs a value (N)"},
           Case{"--headless=yes", "takes no value"},
           Case{"--frames abc", "bad value 'abc' for '--frames': not a whole number"},
           Case{"--frames 1.5", "not a whole number"},
           Case{"--frames ' 5'", "not a whole number"},
           Case{"--width 100", "must be a whole number from 320 to 16384"},
           Case{"--seed -1", "must be a whole number from 0 to"},
           Case{"--seed 18446744073709551616", "out of range: must be a whole number from 0 to 9223372036854775807"},
           Case{"--level 99999999999999999999999", "out of range"},
           Case{"--autoplay-skill 2", "must be a number from 0 to 1"},
           Case{"--autoplay-skill nan", "must be a number from 0 to 1"},
           Case{"--autoplay-skill 0.5x", "not a number"},
           Case{"--autoplay-skill 1e999", "out of range"},
           Case{"--json ''", "option '--json' needs a value (FILE), not an empty one"},
           Case{"--json=", "option '--json' needs a value (FILE), not an empty one"},
           Case{"--scene ''", "option '--scene' needs a value (NAME)"},
           Case{"--log-level loud", "must be debug, info, warning or error"},
           Case{"--ads sometimes", "must be local, nofill or off"},
           Case{"--matches 2 --jobs 0", "bad value '0' for '--jobs': must be a whole number from 1 to 1024"},
           Case{"--matches 2 --jobs abc", "bad value 'abc' for '--jobs': not a whole number"},
           Case{"--headless --scene NoSuchScene", "unknown scene 'NoSuchScene'"},
       }) {
    RunResult r = Launch(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
  }
  RunResult r = Launch("--bogus");
  EXPECT_NE(r.err.find("usage:"), std::string::npos);
  r = Launch("--headless --scene NoSuchScene");
  EXPECT_NE(r.err.find("RenderDemo"), std::string::npos);  // says what exists
}

// Values at the edge of what a parser can read are numbers like any other.
TEST(CommandLine, TinyAndHugeNumbersInRangeAreAccepted) {
  for (const char* args : {"--autoplay-skill 1e-40", "--autoplay-skill 4.9e-324", "--autoplay-skill 1",
                           "--seed 9223372036854775807", "--seed=0"}) {
    RunResult r = Launch(std::string("--headless --autoplay --frames 2 --scene Blastara ") + args);
    EXPECT_EQ(r.status, 0) << args << ": " << r.err;
    EXPECT_NE(r.out.find("ran 2 frames"), std::string::npos) << args << ": " << r.out;
  }
}

// A run that was meant to be seen but cannot be says so in its own words, suggests the headless
// simulation and fails without touching the player's files; a simulation needs no screen and goes
// on. No library prints its probing.
TEST(CommandLine, WithoutADisplayTheGameSaysSoAndSuggestsASimulation) {
  struct Case {
    const char* env;
    const char* args;
    const char* why;
  };
  for (auto c : {Case{"SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", "--frames 12 --scene RenderDemo",
                      "no display was found (dummy)"},
                 Case{"SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy", "", "video driver 'offscreen' shows nothing"},
                 // Nothing set, as on a server: SDL tries X11 and Wayland before its offscreen driver.
                 Case{"-u SDL_VIDEODRIVER -u SDL_AUDIODRIVER -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR", "",
                      "no display was found"}}) {
    testutil::TempDir data;
    RunResult r = Launch("--data-dir '" + data.path().string() + "' " + c.args, c.env);
    EXPECT_EQ(r.status, 1) << c.env;
    EXPECT_TRUE(std::filesystem::is_empty(data.path())) << c.env << ": a run that shows nothing reads no player file";
    EXPECT_EQ(r.out, "") << c.env;
    EXPECT_EQ(r.err.rfind("The game cannot show anything here: ", 0), 0u) << c.env << ": " << r.err;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << c.env << ": " << r.err;
    EXPECT_NE(r.err.find("--headless --autoplay --matches 10"), std::string::npos) << r.err;
    for (const char* noise : {"XDG_RUNTIME_DIR", "ALSA lib", "level 1", "error:", "warning:"})
      EXPECT_EQ(r.err.find(noise), std::string::npos) << c.env << " printed " << noise << ": " << r.err;
  }

  RunResult sim = Launch("--autoplay --matches 1 --seed 3", "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
  EXPECT_EQ(sim.status, 0) << sim.err;
  EXPECT_NE(sim.out.find("no display was found (dummy): simulating headless"), std::string::npos) << sim.out;
  EXPECT_NE(sim.out.find("summary: 1 matches"), std::string::npos) << sim.out;

  RunResult r = Launch("--headless --frames 3 --screenshot /tmp/never.png");
  EXPECT_EQ(r.status, 1);  // a screenshot that cannot be taken is not a success
  EXPECT_NE(r.err.find("not written"), std::string::npos);
}

// A window without a sound card: ALSA's search stays off the console and the game says, once,
// that it plays without sound.
TEST(CommandLine, AWindowWithoutSoundSaysSoInOneLine) {
  testutil::TempDir data;
  std::string shot = (data.path() / "shot.png").string();
  RunResult r = Launch("--frames 30 --screenshot '" + shot + "'", "-u SDL_AUDIODRIVER SDL_VIDEODRIVER=offscreen");
  if (r.err.find("cannot show anything") != std::string::npos) GTEST_SKIP() << "no OpenGL here: " << r.err;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(shot));
  EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
  std::string all = r.out + r.err;
  size_t said = 0;
  for (size_t at = all.find("audio: "); at != std::string::npos; at = all.find("audio: ", at + 1)) ++said;
  EXPECT_LE(said, 1u) << all;  // none where a sound device opened
}

TEST(CommandLine, AGLContextThatCannotBeMadeNamesTheVersionAndFails) {
  // Mesa caps the offered version here, so the 3.3 core request fails the way an old driver's would.
  RunResult r = Launch("--frames 3 --screenshot /tmp/never.png",
                       "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_GL_VERSION_OVERRIDE=3.0");
  if (r.out.find("ran 3 frames") != std::string::npos && r.out.find("on window") != std::string::npos)
    GTEST_SKIP() << "this GL driver ignores the version cap";
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("The game cannot show anything here: the window could not open"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("OpenGL 3.3 core"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists("/tmp/never.png"));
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
  if (r.err.find("cannot show anything") != std::string::npos) GTEST_SKIP() << "no OpenGL here: " << r.err;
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
  testutil::TempDir data;
  const std::string dir = " --data-dir '" + data.path().string() + "'";
  RunResult first = Launch("--headless --frames 3 --level 5 --skip-onboarding" + dir);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("scene 'Splash'"), std::string::npos) << first.out;
  EXPECT_EQ((first.out + first.err).find("level 5"), std::string::npos) << "a debug line at the default log level";
  RunResult second = Launch("--headless --frames 3 --scene Blastara --log-level debug" + dir);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.err.find("level 5"), std::string::npos) << second.err;
  EXPECT_NE(second.out.find("scene 'Blastara'"), std::string::npos) << second.out;
  RunResult bad = Launch("--headless --level 0");
  EXPECT_EQ(bad.status, 2);
  for (auto& e : std::filesystem::directory_iterator(data.path())) std::filesystem::remove_all(e.path());

  // A new profile is not marked past the tutorial: the splash leads it there.
  RunResult fresh = Launch("--headless --frames 3" + dir);
  ASSERT_EQ(fresh.status, 0) << fresh.err;
  {
    auto store = engine::PrefStore::Open(data.path());
    EXPECT_EQ(store->GetInt("DirectlyInGameplay", 0), 0);
    EXPECT_EQ(store->GetInt("onBoardingLevel", 1), 1);
  }
  for (auto& e : std::filesystem::directory_iterator(data.path())) std::filesystem::remove_all(e.path());

  // A stored tutorial level above 4 counts as done: said once, and the stored value is kept.
  {
    auto store = engine::PrefStore::Open(data.path());
    store->SetInt("onBoardingLevel", 7);
    ASSERT_TRUE(store->Flush());
  }
  RunResult odd = Launch("--headless --frames 3" + dir);
  ASSERT_EQ(odd.status, 0) << odd.err;
  const std::string said = "onBoardingLevel 7 lies outside 1 to 4";
  const size_t at = (odd.out + odd.err).find(said);
  EXPECT_NE(at, std::string::npos) << odd.out << odd.err;
  EXPECT_EQ((odd.out + odd.err).find(said, at + 1), std::string::npos) << "said once";
  EXPECT_EQ(engine::PrefStore::Open(data.path())->GetInt("onBoardingLevel", 0), 7);
}

}  // namespace
