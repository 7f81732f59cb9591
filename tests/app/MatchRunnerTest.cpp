#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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
  nlohmann::json run = Simulate(dir, "run.json", "--matches 2 --seed 21 --level 1 --jobs 1");
  ASSERT_TRUE(run.is_object());
  ASSERT_EQ(run["matches"].size(), 2u);
  const auto& second = run["matches"][1];
  nlohmann::json alone = Simulate(dir, "alone.json", "--matches 1 --seed 22 --level " + second["level"].dump());
  ASSERT_TRUE(alone.is_object());
  EXPECT_EQ(alone["matches"][0], second);
  fs::remove_all(dir);
}

// Worker processes play what one process plays: every match record the same and in the same
// order, and the profile left behind the same. The run starts below the level that brings the
// stinger's info graphic, so a match in it changes the profile the next one starts from (the
// workers' guesses about it are then wrong), and --balance plays each level from the profile
// the levels before it left.
TEST(MatchRunner, WorkerProcessesReportWhatOneProcessReports) {
  fs::path dir = fs::temp_directory_path() / ("blastara_jobs_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  nlohmann::json one = Simulate(dir, "one.json", "--matches 7 --seed 3 --level 2 --jobs 1");
  nlohmann::json three = Simulate(dir, "three.json", "--matches 7 --seed 3 --level 2 --jobs 3");
  ASSERT_TRUE(one.is_object() && three.is_object());
  ASSERT_EQ(one["matches"].size(), 7u);
  EXPECT_EQ(one["matches"], three["matches"]);
  for (const char* k : {"matches", "top3", "stuck", "meanRank", "frames", "gameSeconds"})
    EXPECT_EQ(one["summary"][k], three["summary"][k]) << k;
  // What the next run starts from: the stored level and bombs are the same after both.
  nlohmann::json nextOne = Simulate(dir, "one.json", "--matches 1 --seed 40 --jobs 1");
  nlohmann::json nextThree = Simulate(dir, "three.json", "--matches 1 --seed 40 --jobs 1");
  EXPECT_EQ(nextOne["matches"], nextThree["matches"]);

  auto balance = [&](const std::string& jobs) {
    fs::path out = dir / ("balance" + jobs + ".txt");
    std::string cmd = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + std::string(BLASTARA_BINARY) +
                      "' --headless --autoplay --balance 1 --seed 5 --jobs " + jobs + " --data-dir '" +
                      (dir / ("balance" + jobs)).string() + "' >'" + out.string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The folder line names a different folder in each run; the table is what counts.
    return text.substr(std::min(text.size(), text.find("level  matches")));
  };
  std::string b1 = balance("1");
  EXPECT_NE(b1.find("level  matches"), std::string::npos) << b1;
  EXPECT_EQ(b1, balance("2"));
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
