/*
 * Checks the level table and the arena's bomb spawn points. The shipped table is read for a rising
 * difficulty; BadTableTest then writes a small valid table to a temporary folder, spoils one rule
 * at a time and reads the error that loading gives. EnvironmentTest follows the points themselves:
 * handing one out marks it taken, and moving a pad frees its old point and takes the new one, so
 * the number taken must stay equal to the number of pads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Runtime.h"
#include "match/EnvironmentHandler.h"
#include "match/LevelData.h"
#include "storage/TempDir.h"

using nlohmann::json;

namespace {

TEST(LevelTableTest, AuthoredTableMakesADifficultyCurve) {
  engine::Runtime rt;
  auto t = rt.assets().Get<LevelData>("Levels");
  ASSERT_GE(t->levelInfo.size(), 12u);
  EXPECT_EQ(t->GetBotCount(1), 3);
  EXPECT_EQ(t->GetBotCount(12), 9);
  // Zero means not seen yet. Levels are noted as i + 1, so a kind found in level 1 is not mistaken
  // for one still missing.
  int firstStinger = 0, firstIce = 0;
  int arenaPoints = int(rt.assets().File("Arena").at("bombSpawns").size());
  for (size_t i = 0; i < t->levelInfo.size(); ++i) {
    auto& l = t->levelInfo[i];
    SCOPED_TRACE(i + 1);
    // Each bomb needs a point of its own, so no level may lay out more bombs than the arena has
    // points.
    EXPECT_LE(l.TotalBombs(), arenaPoints);
    if (i < 2) {
      EXPECT_LT(l.TotalBombs(), 16);  // refills there use only the first 16 points
    }
    // From one level to the next the bot count, the bots with abilities and the brain numbers at
    // both ends of the list may stay equal but must not drop.
    if (i > 0) {
      auto& p = t->levelInfo[i - 1];
      EXPECT_GE(l.TypeOfAiToSpawn.size(), p.TypeOfAiToSpawn.size());
      EXPECT_GE(l.noOfBotsWithAbilites, p.noOfBotsWithAbilites);
      EXPECT_GE(l.TypeOfAiToSpawn.back(), p.TypeOfAiToSpawn.back());
      EXPECT_GE(l.TypeOfAiToSpawn.front(), p.TypeOfAiToSpawn.front());
    }
    for (auto& b : l.bombSpawningData) {
      if (b.bombType == BombTypes::Stinger && !firstStinger) firstStinger = int(i + 1);
      if (b.bombType == BombTypes::Ice && !firstIce) firstIce = int(i + 1);
    }
  }
  EXPECT_EQ(t->levelInfo[0].noOfBotsWithAbilites, 0);
  EXPECT_GT(t->levelInfo.back().noOfBotsWithAbilites, 0);
  // The tolerance of 1 lets a designer move the first Stinger between levels 2 and 4, and the
  // first Ice between 4 and 6.
  EXPECT_NEAR(firstStinger, 3, 1);
  EXPECT_NEAR(firstIce, 5, 1);
  EXPECT_EQ(t->CheckFits(arenaPoints, int(rt.assets().File("Arena").at("botSpawns").size())), "");
}

TEST(LevelTableTest, LevelBeyondTheTablePlaysTheLastAndSaysSo) {
  engine::Runtime rt;
  auto t = rt.assets().Get<LevelData>("Levels");
  engine::LogCapture log;
  // Five levels past the end still yield the last entry, as a pointer into the table and not a
  // copy.
  EXPECT_EQ(t->GetLevel(int(t->levelInfo.size()) + 5), &t->levelInfo.back());
  EXPECT_TRUE(log.Contains("beyond"));
  EXPECT_EQ(t->GetBotCount(1000), int(t->levelInfo.back().TypeOfAiToSpawn.size()));
  // The log is emptied so the next lookup can show that a level inside the table, found at index
  // level - 1, logs nothing.
  log.Clear();
  EXPECT_EQ(t->GetLevel(2), &t->levelInfo[1]);
  EXPECT_TRUE(log.lines().empty());
}

// A data folder with a level table, an arena and optionally the brain and bomb tables.
class BadTableTest : public ::testing::Test {
 public:
  // Rebuilds both documents from scratch. The rule test calls it again by hand before each case,
  // so one case's damage does not reach the next.
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "data");
    levels = {{"arenaLayout", "Arena"}, {"levelInfo", json::array()}};
    // Eight levels are the fewest the loader accepts. Each has 3 bots and 5 + 2 = 7 bombs, with
    // one bomb kind given by name and the other by number, so both spellings are covered.
    for (int i = 0; i < 8; ++i)
      levels["levelInfo"].push_back({{"level", i + 1},
                                     {"TypeOfAiToSpawn", {0, 1, 2}},
                                     {"bombSpawningData", {{{"bombType", "Regular"}, {"quantity", 5}}, {{"bombType", 3}, {"quantity", 2}}}},
                                     {"noOfBotsWithAbilites", 1}});
    arena = {{"bombSpawns", json::array()}, {"botSpawns", json::array()}};
    // 20 bomb points and 9 bot points leave room to spare, so a case breaks a limit only where it
    // means to.
    for (int i = 0; i < 20; ++i) arena["bombSpawns"].push_back({i, 0, 0});
    for (int i = 0; i < 9; ++i) arena["botSpawns"].push_back({i, 0, 5});
  }
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before anything loads it.
  void Write(const std::string& name, const json& j) { std::ofstream(dir.path() / "data" / (name + ".json")) << j.dump(1); }
  // The load error, or "" when the table loads.
  std::string Load() {
    // Levels and Arena are written from memory on every call, while brain and bomb tables stay as
    // a case left them in the folder.
    Write("Levels", levels);
    Write("Arena", arena);
    // A new Runtime for each load means the files are read again and nothing comes from an earlier
    // load.
    engine::Runtime rt(engine::Runtime::Options{1, dir.path()});
    try {
      rt.assets().Get<LevelData>("Levels");
      return "";
    } catch (const engine::AssetError& e) {
      return e.what();
    }
  }
  testutil::TempDir dir;
  json levels, arena;
};

TEST_F(BadTableTest, TableBreakingARuleIsRefusedNamingFileLevelAndRule) {
  // The untouched table has to load first; otherwise an error below might have nothing to do with
  // the rule being broken. It also shows that the brain and bomb tables may be absent.
  EXPECT_EQ(Load(), "");
  struct Case {
    const char* what;
    std::function<void(BadTableTest&)> spoil;
    // All of these pieces must occur in the message, in any order.
    std::vector<std::string> expect;
  };
  // Each case goes just past one limit. Level 5 gets 19 + 2 = 21 bombs for 20 points, 10 bots meet
  // 9 points, and 4 bots with abilities meet a level of 3. The arena cut to 15 points is refused
  // although 7 bombs would fit, because 16 are required in any case.
  std::vector<Case> cases = {
      {"seven levels", [](BadTableTest& t) { t.levels["levelInfo"].erase(7); }, {"Levels.json", "holds 7 levels", "at least 8"}},
      {"bombs exceed points",
       [](BadTableTest& t) { t.levels["levelInfo"][4]["bombSpawningData"][0]["quantity"] = 19; },
       {"Levels.json", "level 5", "lays out 21 bombs", "20 bomb spawn points"}},
      {"small arena",
       [](BadTableTest& t) {
         while (t.arena["bombSpawns"].size() > 15) t.arena["bombSpawns"].erase(t.arena["bombSpawns"].size() - 1);
       },
       {"Levels.json", "arenaLayout", "15 bomb spawn points", "at least 16"}},
      {"too many bots",
       [](BadTableTest& t) { t.levels["levelInfo"][2]["TypeOfAiToSpawn"] = json::array({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); },
       {"level 3", "spawns 10 bots", "9 bot spawn points"}},
      {"unknown bomb kind",
       [](BadTableTest& t) { t.levels["levelInfo"][1]["bombSpawningData"][0]["bombType"] = "Fire"; },
       {"level 2", "bombType", "bomb kind"}},
      {"negative brain", [](BadTableTest& t) { t.levels["levelInfo"][6]["TypeOfAiToSpawn"][1] = -1; }, {"level 7", "brain -1"}},
      {"brain missing from table",
       [](BadTableTest& t) { t.Write("AiBrains", {{"allBrains", json::array({json::object(), json::object()})}}); },
       {"level 1", "names brain 2", "AiBrains.json holds brains 0 to 1"}},
      {"kind missing from catalogue",
       [](BadTableTest& t) { t.Write("Bombs", {{"allbombs", json::array({{{"bombType", 1}}, {{"bombType", 2}}})}}); },
       {"level 1", "Ice bombs", "Bombs.json"}},
      {"abilities for more bots than the level has",
       [](BadTableTest& t) { t.levels["levelInfo"][3]["noOfBotsWithAbilites"] = 4; },
       {"level 4", "noOfBotsWithAbilites"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // SetUp restores the two documents but not these optional files, so a table written by an
    // earlier case is removed here. Removing a file that is not there is no error.
    std::filesystem::remove(dir.path() / "data" / "AiBrains.json");
    std::filesystem::remove(dir.path() / "data" / "Bombs.json");
    // Spoiling comes before Load, because Load is what writes the changed documents to disk.
    c.spoil(*this);
    std::string err = Load();
    for (auto& e : c.expect) EXPECT_NE(err.find(e), std::string::npos) << err;
  }
  // With brain and bomb tables that hold everything the table loads.
  SetUp();
  // The levels name brains 0, 1 and 2, so three entries are just enough.
  Write("AiBrains", {{"allBrains", json::array({json::object(), json::object(), json::object()})}});
  Write("Bombs", {{"allbombs", json::array({{{"bombType", 1}}, {{"bombType", 2}}, {{"bombType", 3}}})}});
  EXPECT_EQ(Load(), "");
}

// An arena of 28 bomb points in a row and nothing else, with a way to turn a point back into its
// index.
class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ConstructionScope scope(rt);
    env = rt.CreateObject("Arena")->AddComponent<EnvironmentHandler>();
    std::vector<engine::Transform*> pts;
    for (int i = 0; i < 28; ++i) {
      auto* p = rt.CreateObject("BombSpawn_" + std::to_string(i));
      p->transform().SetPosition({float(i), 0, 0});
      pts.push_back(&p->transform());
    }
    env->SetPoints(pts, {}, nullptr);
  }
  // Compares transforms by address and returns -1 for one that is not an arena point, null
  // included.
  int IndexOf(engine::Transform* t) const {
    for (size_t i = 0; i < env->spawnPointsLargeArena.size(); ++i)
      if (env->spawnPointsLargeArena[i].point == t) return int(i);
    return -1;
  }
  engine::Runtime rt;
  EnvironmentHandler* env = nullptr;
};

TEST_F(EnvironmentTest, PointsAreTakenInOrderUntilNoneIsLeft) {
  for (int i = 0; i < 28; ++i) EXPECT_EQ(IndexOf(env->GetLargeArenaBombSpawnPoint()), i);
  // Once all 28 are taken the answer is null, so a caller has to check before using the point.
  EXPECT_EQ(env->GetLargeArenaBombSpawnPoint(), nullptr);
  EXPECT_EQ(env->BombsTargetLargeArena().size(), 28u);
}

// Ten pads are moved in turn, 40 times each. Odd rounds draw from the first 16 points and even
// rounds, with a count of 0, from all 28. Because round % 10 keeps the parity of the round, the
// odd pads stay among the first 16 while the even ones roam.
TEST_F(EnvironmentTest, RepositionDrawsAmongTheFirstCountOrAllPoints) {
  std::vector<engine::Transform*> pads;
  for (int i = 0; i < 10; ++i) pads.push_back(env->GetLargeArenaBombSpawnPoint());
  std::map<int, int> seen16, seenAll;
  for (int round = 0; round < 400; ++round) {
    // The reference writes the new point back into the list, so the pad's next move starts from
    // where it really is.
    auto*& pad = pads[size_t(round % 10)];
    pad = env->RepositionBomb(pad, round % 2 ? 16 : 0);
    (round % 2 ? seen16 : seenAll)[IndexOf(pad)]++;
    // A move that left the old point taken, or put two pads on one point, would change this count.
    ASSERT_EQ(env->BombsTargetLargeArena().size(), 10u);
    ASSERT_EQ(env->OccupiedCount(), 10);
  }
  // The map is sorted, so its last key is the highest index drawn.
  EXPECT_LT(seen16.rbegin()->first, 16);
  EXPECT_GE(seenAll.rbegin()->first, 16);
  EXPECT_EQ(seen16.size(), 16u);  // every one of the first 16 comes up
}

TEST_F(EnvironmentTest, OnlyFreeCandidateOrNoneLeavesThePadWhereItCanBe) {
  // Takes points 0 to 15, so the next one handed out is 16, just outside the range that the moves
  // below may draw from.
  for (int i = 0; i < 16; ++i) env->GetLargeArenaBombSpawnPoint();
  auto* own = env->GetLargeArenaBombSpawnPoint();  // point 16
  ASSERT_EQ(IndexOf(own), 16);
  // All of the first 16 are taken: the pad keeps its own point, still marked taken.
  EXPECT_EQ(env->RepositionBomb(own, 16), own);
  EXPECT_TRUE(env->spawnPointsLargeArena[16].isOccupied);
  // 16 fillers and the pad itself make 17; a failed move must not free a point or take a second
  // one.
  EXPECT_EQ(env->OccupiedCount(), 17);
  // One candidate free: the pad lands exactly there.
  env->spawnPointsLargeArena[7].isOccupied = false;
  // Point 7 was freed by clearing its flag directly, which leaves it the single choice among the
  // first 16.
  EXPECT_EQ(IndexOf(env->RepositionBomb(own, 16)), 7);
  EXPECT_FALSE(env->spawnPointsLargeArena[16].isOccupied);
  // Its own point is the only free one: it may come back to it.
  auto* p7 = env->spawnPointsLargeArena[7].point;
  EXPECT_EQ(env->RepositionBomb(p7, 16), p7);
  // The pad has left point 16 for 7, so points 0 to 15 are taken and 17 has become 16.
  EXPECT_EQ(env->OccupiedCount(), 16);
}

}  // namespace
