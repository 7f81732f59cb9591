/*
 * Runs the game binary in its screen capture mode and checks the folder of pictures it leaves. The
 * expected file names are built in this process from the scene and popup registries, so a newly
 * registered screen is covered without editing the test. Whatever the registries lack has to be
 * reported as skipped on standard output. A second test checks that an output folder that cannot
 * be created ends in a failure.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include <stb_image.h>

#include "engine/core/Assets.h"
#include "engine/core/Runtime.h"
#include "frontend/PopupName.h"
#include "scenes/SceneRegistry.h"
#include "storage/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct CaptureRun {
  // Remains -1 if the pipe could not be opened or the command did not exit normally.
  int status = -1;
  std::string out, err;
};

CaptureRun Capture(const std::string& dir, const std::string& dataDir) {
  // Separate from dataDir, because the error log would otherwise sit in the folder the test
  // expects to find empty.
  testutil::TempDir logs;
  const fs::path errFile = logs.path() / "stderr.txt";
  std::string cmd = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + std::string(BLASTARA_BINARY) +
                    "' --data-dir '" + dataDir + "' --capture-screens '" + dir + "' --width 320 --height 180 2>'" +
                    errFile.string() + "'";
  CaptureRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  // Waits for the command to end, so the error file is complete when it is opened below.
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  if (FILE* e = std::fopen(errFile.c_str(), "r")) {
    while ((n = fread(buf.data(), 1, buf.size(), e)) > 0) r.err.append(buf.data(), n);
    std::fclose(e);
  }
  return r;
}

// One run writes every registered scene and popup, and the match's moments, at the size asked
// for, skips what this build does not have with a line, and leaves the given data folder alone.
TEST(CaptureScreens, WritesEveryRegisteredScreenAtTheAskedSize) {
  if (!fs::exists(BLASTARA_BINARY)) GTEST_SKIP() << "no app binary";
  testutil::TempDir out, data;
  const fs::path dir = out.path() / "shots";
  CaptureRun r = Capture(dir.string(), data.path().string());
  if (r.err.find("could not open") != std::string::npos || r.err.find("OpenGL") != std::string::npos)
    GTEST_SKIP() << "no GL here: " << r.err;
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  // What to expect comes from the same registries the game uses.
  engine::Runtime rt;
  scenes::RegisterAll(rt);
  // These two are moments of a match, not entries of a registry, so they are listed by hand.
  std::vector<std::string> expected{"Match-Countdown", "Match-End"};
  // Walks the enum from 0 until a value has no text, which relies on the values having no gaps.
  for (int i = 0;; ++i) {
    std::string scene(LoadSceneText(LoadScene(i)));
    if (scene.empty()) break;
    if (rt.scenes().Has(scene)) expected.push_back(scene);
    else EXPECT_NE(r.out.find("skipped scene " + scene), std::string::npos) << scene;
  }
  for (int i = 0;; ++i) {
    std::string popup(PopupNameText(PopupName(i)));
    if (popup.empty()) break;
    // A popup that shares its name with a scene is saved with "Popup" appended, so the two
    // pictures do not claim the same file.
    if (engine::Templates::Has("Popups/" + popup)) expected.push_back(ParseLoadScene(popup) ? popup + "Popup" : popup);
    else EXPECT_NE(r.out.find("skipped popup " + popup), std::string::npos) << popup;
  }
  // Keeps the loop below from passing on nearly empty registries: with two fixed names, at least
  // seven have to come from them.
  ASSERT_GT(expected.size(), 8u);
  for (const std::string& name : expected) {
    const fs::path png = dir / (name + ".png");
    int w = 0, h = 0, ch = 0;
    // Reads the size from the image header without decoding the pixels.
    ASSERT_TRUE(stbi_info(png.c_str(), &w, &h, &ch)) << png << " is missing or not a PNG\n" << r.out;
    EXPECT_EQ(w, 320) << name;
    EXPECT_EQ(h, 180) << name;
  }
  EXPECT_TRUE(fs::is_empty(data.path())) << "the capture runs on a profile of its own";
}

TEST(CaptureScreens, AFolderThatCannotBeMadeIsNamedAndFails) {
  if (!fs::exists(BLASTARA_BINARY)) GTEST_SKIP() << "no app binary";
  testutil::TempDir out, data;
  // A regular file stands where a parent folder is needed, so creating "shots" under it fails
  // whatever rights the user has.
  const fs::path blocker = out.path() / "file";
  std::fclose(std::fopen(blocker.c_str(), "w"));
  CaptureRun r = Capture((blocker / "shots").string(), data.path().string());
  if (r.err.find("OpenGL") != std::string::npos) GTEST_SKIP() << r.err;
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("cannot make the folder"), std::string::npos) << r.err;
}

}  // namespace
