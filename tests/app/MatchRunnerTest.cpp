#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

int Run(const std::string& args) {
  std::string cmd = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + std::string(BLASTARA_BINARY) + "' " +
                    args + " >/dev/null 2>&1";
  int st = std::system(cmd.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

nlohmann::json Simulate(const fs::path& dir, const std::string& name, const std::string& matches = "--matches 1 --seed 11 --level 1") {
  fs::path out = dir / name;
  // Regular matches only: a fresh profile would play the two tutorial levels first.
  int status = Run("--headless --autoplay --skip-onboarding " + matches + " --data-dir '" + (dir / (name + ".data")).string() +
                   "' --json '" + out.string() + "'");
  EXPECT_EQ(status, 0);
  std::ifstream in(out);
  return nlohmann::json::parse(in, nullptr, false);
}

// A whole match, scene load to the end, played by the autoplayer through the controls: the report
// has every field, the human got a rank, and the same seed plays the same match again.
TEST(MatchRunner, AHeadlessMatchPlaysToItsEndTheSameWayTwice) {
  fs::path dir = fs::temp_directory_path() / ("blastara_runner_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  nlohmann::json a = Simulate(dir, "a.json");
  nlohmann::json b = Simulate(dir, "b.json");
  ASSERT_TRUE(a.is_object() && b.is_object());
  ASSERT_EQ(a["matches"].size(), 1u);
  const auto& m = a["matches"][0];
  for (const char* k : {"seed", "level", "bots", "rank", "gameSeconds", "frames", "levelAfter", "eliminations",
                        "damageDealt", "bombsThrown", "bombsPicked"})
    EXPECT_TRUE(m.contains(k)) << k;
  EXPECT_EQ(m["level"], 1);
  EXPECT_GE(m["rank"].get<int>(), 1);
  EXPECT_LE(m["rank"].get<int>(), m["bots"].get<int>() + 1);
  EXPECT_FALSE(m.contains("stuck"));
  EXPECT_EQ(m["levelAfter"].get<int>(), m["rank"].get<int>() <= 3 ? 2 : 1);
  for (const auto& e : m["eliminations"]) {
    EXPECT_TRUE(e["victim"].is_string());
    EXPECT_TRUE(e["by"].is_string() || e["by"].is_null());
  }
  EXPECT_EQ(a["matches"], b["matches"]);
  EXPECT_GT(a["summary"]["gameSecondsPerWallSecond"].get<double>(), 0);

  // The second match of a run replays alone from its seed and level: nothing of the first match
  // carries over but the profile.
  nlohmann::json run = Simulate(dir, "run.json", "--matches 2 --seed 21 --level 1");
  ASSERT_TRUE(run.is_object());
  ASSERT_EQ(run["matches"].size(), 2u);
  const auto& second = run["matches"][1];
  nlohmann::json alone = Simulate(dir, "alone.json", "--matches 1 --seed 22 --level " + second["level"].dump());
  ASSERT_TRUE(alone.is_object());
  EXPECT_EQ(alone["matches"][0], second);
  fs::remove_all(dir);
}

// A fresh profile at a level that brings a new bomb kind: the info graphic holds the countdown
// back until it is tapped, and the player cannot fetch a bomb before the start, so the
// autoplayer must tap it away like a person for the match to begin at all.
TEST(MatchRunner, TheAutoplayerTapsANewBombKindsInfoGraphicAwayAndPlaysTheMatch) {
  fs::path dir = fs::temp_directory_path() / ("blastara_runner_info_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* level : {"3", "5"}) {
    SCOPED_TRACE(level);
    nlohmann::json r = Simulate(dir, std::string("level") + level + ".json", std::string("--matches 1 --seed 7 --level ") + level);
    ASSERT_TRUE(r.is_object());
    ASSERT_EQ(r["matches"].size(), 1u);
    const auto& m = r["matches"][0];
    EXPECT_FALSE(m.contains("stuck"));
    EXPECT_GT(m["bombsPicked"].get<int>(), 0);
    EXPECT_GE(m["rank"].get<int>(), 1);
  }
  fs::remove_all(dir);
}

}  // namespace
