#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "storage/TempDir.h"
#include "support/AppScreenshot.h"

namespace {

namespace fs = std::filesystem;

int Run(const std::string& args) {
  std::string cmd = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + std::string(BLASTARA_BINARY) + "' " +
                    args + " >/dev/null 2>&1";
  int st = std::system(cmd.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

nlohmann::json Report(const fs::path& dir, const std::string& args) {
  fs::path out = dir / "report.json";
  EXPECT_EQ(Run("--headless --autoplay --matches 1 " + args + " --data-dir '" + (dir / "data").string() + "' --json '" +
                out.string() + "'"),
            0);
  std::ifstream in(out);
  return nlohmann::json::parse(in, nullptr, false);
}

std::vector<std::string> TutorialEvents(const fs::path& data) {
  std::vector<std::string> ids;
  std::ifstream in(data / "analytics" / "events.jsonl");
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.value("kind", "") == "design") {
      std::string id = j.value("id", "");
      if (id.rfind("Tutorial:", 0) == 0) ids.push_back(id);
    }
  }
  return ids;
}

// A fresh profile on the headless runner, the autoplayer at the controls: both tutorial levels
// first, each an entry of its own without a rank, every step's design event in the script's
// order, then the regular match; the same seed plays all of it the same way again.
TEST(NewPlayer, AFreshProfilePlaysBothTutorialLevelsThenTheMatch) {
  testutil::TempDir a, b;
  nlohmann::json run = Report(a.path(), "--seed 4");
  ASSERT_TRUE(run.is_object());
  const auto& entries = run["matches"];
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]["onboarding"], 1);
  EXPECT_EQ(entries[0]["onBoardingLevelAfter"], 2);
  EXPECT_EQ(entries[1]["onboarding"], 2);
  EXPECT_EQ(entries[1]["onBoardingLevelAfter"], 4);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(entries[i].contains("rank")) << i;
    EXPECT_FALSE(entries[i].contains("stuck")) << i;
  }
  EXPECT_FALSE(entries[2].contains("onboarding"));
  EXPECT_EQ(entries[2]["level"], 1);
  EXPECT_GE(entries[2]["rank"].get<int>(), 1);
  EXPECT_EQ(run["summary"]["matches"], 1);
  EXPECT_EQ(run["summary"]["tutorialLevels"], 2);

  // The script's order; the optional events (a look, a hit, a kit) may come in between.
  const std::vector<std::string> required = {
      "Tutorial:PlayerMovement",    "Tutorial:BombCollection",  "Tutorial:AttackOnEnemy",
      "Tutorial:AttackOnEnemy2",    "Tutorial:AttackOnEnemy3",  "Tutorial:BoosterActivated",
      "Tutorial:PlayerMovementWithBooster", "Tutorial:Finish"};
  const std::vector<std::string> seen = TutorialEvents(a.path() / "data");
  size_t next = 0;
  for (const auto& id : seen) {
    if (next < required.size() && id == required[next]) {
      ++next;
      continue;
    }
    for (const auto& r : required) EXPECT_NE(id, r) << "out of order or twice: " << id;
  }
  EXPECT_EQ(next, required.size()) << "missing " << (next < required.size() ? required[next] : "");

  nlohmann::json again = Report(b.path(), "--seed 4");
  ASSERT_TRUE(again.is_object());
  EXPECT_EQ(run["matches"], again["matches"]);
  EXPECT_EQ(TutorialEvents(b.path() / "data"), seen);
}

// --skip-onboarding keeps the runner to regular matches, as it always was.
TEST(NewPlayer, SkippingTheOnboardingPlaysOnlyTheMatch) {
  testutil::TempDir dir;
  nlohmann::json run = Report(dir.path(), "--seed 4 --skip-onboarding");
  ASSERT_TRUE(run.is_object());
  ASSERT_EQ(run["matches"].size(), 1u);
  EXPECT_FALSE(run["matches"][0].contains("onboarding"));
  EXPECT_EQ(TutorialEvents(dir.path() / "data"), std::vector<std::string>{});
}

// The first hint on a phone-sized screen: its caption sits just above and to the right of the
// stick it points at, in the hint's yellow, and the hand lies on the stick.
TEST(NewPlayer, TheJoystickHintPointsAtTheStick) {
  testutil::Picture pic;
  std::string why;
  if (!testutil::TakeScreenshot("--scene BlastaraOnBoarding --width 844 --height 390", 60, pic, &why))
    GTEST_SKIP() << why;
  const int area = pic.w * pic.h;
  auto yellow = [](int r, int g, int b) { return r > 220 && g > 180 && g < 235 && b < 110; };
  auto skin = [](int r, int g, int b) { return r > 230 && g > 190 && g < 225 && b > 150 && b < 200; };
  const int caption = pic.Count(0.15f, 0.35f, 0.5f, 0.6f, yellow);
  const int captionElsewhere = pic.Count(0.55f, 0.35f, 1.f, 0.6f, yellow);
  const int hand = pic.Count(0.05f, 0.65f, 0.2f, 0.95f, skin);
  EXPECT_GT(caption, area / 1500) << "the caption beside the stick";
  EXPECT_LT(captionElsewhere, caption / 4) << "not on the right";
  EXPECT_GT(hand, area / 3000) << "the hand on the stick";
}

}  // namespace
