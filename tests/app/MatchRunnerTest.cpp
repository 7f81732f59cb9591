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

nlohmann::json Simulate(const fs::path& dir, const std::string& name) {
  fs::path out = dir / name;
  // A fresh profile, onboarding not done: the runner still plays the human in a whole match.
  int status = Run("--headless --autoplay --matches 1 --seed 11 --level 1 --data-dir '" +
                   (dir / (name + ".data")).string() + "' --json '" + out.string() + "'");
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
  fs::remove_all(dir);
}

}  // namespace
