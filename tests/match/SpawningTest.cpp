/*
 * Checks that a match places bomb pads and bots at the arena's spawn points, and that killing the
 * last bot ends it. Build wires the spawner, the bomb manager and the bot handler to the same
 * arena, level table and level number. Each fixture test then runs one frame before looking for
 * pads and bots. No bot exists yet when Build returns, so a test can still swap the bot template.
 * The last test loads the whole Blastara scene instead and waits for its countdown.
 */
#include <gtest/gtest.h>

#include "bombs/BombCollection.h"
#include "bombs/BombData.h"
#include "bots/BotHandler.h"
#include "engine/core/Log.h"
#include "match/BombManager.h"
#include "match/EnvironmentHandler.h"
#include "match/CountDownHandler.h"
#include "match/GameTimer.h"
#include "match/LevelSpawner.h"
#include "scenes/MatchScene.h"
#include "tests/match/MatchFixture.h"

using namespace matchtest;

namespace {

// A namespace-scope initialiser, so the templates are registered once per process before any test
// runs, not once per test. The bool only gives the lambda something to initialise.
const bool templatesRegistered = [] {
  auto pad = [](BombTypes kind) {
    // The kind is captured by value because this factory is called long after pad's own parameter
    // is gone.
    return [kind](engine::Runtime& rt) {
      auto* go = rt.CreateObject(std::string("Pad") + BombTypeName(kind));
      go->AddComponent<BombCollection>()->bombType = kind;
      return go;
    };
  };
  engine::Templates::Register("MatchTest/RegularPad", pad(BombTypes::Regular));
  engine::Templates::Register("MatchTest/IcePad", pad(BombTypes::Ice));
  engine::Templates::Register("MatchTest/Bot", [](engine::Runtime& rt) {
    auto* go = rt.CreateObject("Bot");
    go->SetTag("Bot");
    rt.CreateObject("Body", &go->transform())->AddComponent<FixtureCombatant>();
    return go;
  });
  return true;
}();

// An arena of 20 bomb points and 6 bot points, with a match controller and its spawners.
class SpawningTest : public MatchTest {
 protected:
  void SetUp() override {
    MatchTest::SetUp();
    catalogue = std::make_shared<BombData>();
    // Stinger is deliberately absent here; the test of missing pieces asks for one and expects an
    // error.
    catalogue->allbombs = {{BombTypes::Regular, "MatchTest/RegularPad", ""}, {BombTypes::Ice, "MatchTest/IcePad", ""}};
    LevelInformation custom;
    custom.TypeOfAiToSpawn = {0, 2, 1, 3};
    // Three regular pads and two ice pads make the 5 the tests count, and the four roster entries
    // above make 4 bots.
    custom.bombSpawningData = {{BombTypes::Regular, 3}, {BombTypes::Ice, 2}};
    levels->levelInfo[2] = custom;  // level 3
  }
  // The level counts from 1, so level 3 reads levelInfo[2]. Change the level table before calling
  // this, and handler fields after it but before the first frame, since Build sets those fields
  // itself.
  void Build(int level) {
    gm = Match(level, 0);
    gm->players.clear();  // the bots enter through the roster
    // The human takes index 0, so bot i is expected at players[i + 1].
    gm->players.push_back({human, 0});
    engine::ConstructionScope scope(rt);
    auto* arena = rt.CreateObject("Arena");
    env = arena->AddComponent<EnvironmentHandler>();
    std::vector<engine::Transform*> bombPts, botPts;
    for (int i = 0; i < 20; ++i) {
      auto* p = rt.CreateObject("BombSpawn_" + std::to_string(i), &arena->transform());
      // Each point gets its own x, and bots stand on another z than bombs, so comparing positions
      // identifies exactly one point.
      p->transform().SetPosition({float(i), 0, 3});
      bombPts.push_back(&p->transform());
    }
    for (int i = 0; i < 6; ++i) {
      auto* p = rt.CreateObject("BotSpawn_" + std::to_string(i), &arena->transform());
      p->transform().SetPosition({float(i), 0, -8});
      botPts.push_back(&p->transform());
    }
    env->SetPoints(bombPts, botPts, &rt.CreateObject("Bombs")->transform());
    gm->environmentHandler = env;
    bots = rt.CreateObject("BotHandler")->AddComponent<BotHandler>();
    bots->botTemplate = "MatchTest/Bot";
    bots->levelData = levels;
    bots->currentLevel = currentLevel;
    bots->environmentHandler = env;
    gm->botHandler = bots;
    auto* spawnGo = rt.CreateObject("LevelSpawner");
    bombs = spawnGo->AddComponent<BombManager>();
    bombs->bombData = catalogue;
    bombs->environmentHandler = env;
    bombs->levelData = levels;
    bombs->currentLevel = currentLevel;
    auto* spawner = spawnGo->AddComponent<LevelSpawner>();
    spawner->bombManager = bombs;
    spawner->botHandler = bots;
  }
  std::shared_ptr<BombData> catalogue;
  // Null until Build runs. A second Build in the same test points these at the new objects, so
  // later checks no longer read the earlier arena.
  GameManager* gm = nullptr;
  EnvironmentHandler* env = nullptr;
  BotHandler* bots = nullptr;
  BombManager* bombs = nullptr;
};

TEST_F(SpawningTest, LevelPadsTakeTheFirstPointsInTableOrderAndBotsEnterTheMatch) {
  Build(3);
  rt.RunFrames(1);
  ASSERT_EQ(bombs->availableBombs.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    auto* pad = bombs->availableBombs[i]->GetComponent<BombCollection>();
    // The table is laid out entry by entry: pads 0 to 2 are regular, pads 3 and 4 are ice.
    EXPECT_EQ(pad->bombType, i < 3 ? BombTypes::Regular : BombTypes::Ice);
    EXPECT_EQ(pad->spawnPosition, env->spawnPointsLargeArena[i].point);
    EXPECT_EQ(pad->transform().position(), env->spawnPointsLargeArena[i].point->position());
    EXPECT_EQ(pad->transform().parent(), env->bombsParent);
  }
  EXPECT_EQ(env->OccupiedCount(), 5);

  ASSERT_EQ(bots->spawnedBots.size(), 4u);
  ASSERT_EQ(gm->players.size(), 5u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(gm->players[i + 1].player, bots->spawnedBots[i]);
    EXPECT_EQ(bots->spawnedBots[i]->transform().position(), env->botSpawnPoints[i]->position());
  }
  // Collected in level 3: the pad may land on any free point and the count of taken points holds.
  auto* pad = bombs->availableBombs[0]->GetComponent<BombCollection>();
  pad->OnCollected();
  EXPECT_EQ(env->BombsTargetLargeArena().size(), 5u);
  EXPECT_EQ(pad->transform().position(), pad->spawnPosition->position());

  // A second roster spawn continues at the next bot point: 4 more would pass the 6 points.
  engine::LogCapture log;
  // The first spawn used points 0 to 3. This one fills 4 and 5, then finds no point 6, so the list
  // ends at 6 bots, not 8, and spawnIndex stays at 6.
  bots->SpawnNPCs();
  EXPECT_EQ(bots->spawnedBots.size(), 6u);
  EXPECT_EQ(bots->spawnIndex, 6);
  EXPECT_TRUE(log.Contains("bot spawn point 6 does not exist", engine::LogLevel::Error));
}

TEST_F(SpawningTest, LastBotDownEndsTheMatchOnce) {
  Build(3);
  rt.RunFrames(1);
  onGameStart->Invoke();
  for (size_t i = 0; i < bots->spawnedBots.size(); ++i) {
    EXPECT_TRUE(bots->CheckBotAlive());
    auto* b = bots->spawnedBots[i].get();
    // The bot is marked dead before its rank is set and the kill is reported, so the handler
    // already sees it as down when it looks for survivors.
    b->isKilled = true;
    gm->SetPlayerRank(b);
    bots->OnBotKilled();
    // With 4 bots this is false for i = 0, 1 and 2 and true for i = 3, so an early end fails as
    // surely as a missing one.
    EXPECT_EQ(gm->HasGameEnded(), i + 1 == bots->spawnedBots.size());
  }
  EXPECT_FALSE(bots->CheckBotAlive());
  EXPECT_EQ(playerRank->Value, 1);
  EXPECT_EQ(CountDesign("Level3:Complete"), 1u);
  bots->OnBotKilled();  // a stray report after the end
  EXPECT_EQ(CountDesign("Level3:Complete"), 1u);
  // Level 3 advanced to 4 once; the stray report must not push it to 5.
  EXPECT_EQ(currentLevel->Value, 4);
}

TEST_F(SpawningTest, MissingPiecesAreLoggedAndSpawnNothing) {
  // Level 1 asks for two stingers the catalogue lacks and two regular pads, so one bad entry must
  // not stop the next.
  levels->levelInfo[0].bombSpawningData = {{BombTypes::Stinger, 2}, {BombTypes::Regular, 2}};
  levels->levelInfo[1].TypeOfAiToSpawn.clear();
  {
    engine::LogCapture log;
    Build(1);
    // Set after Build, which would otherwise overwrite it, and before the frame that spawns the
    // bots.
    bots->botTemplate = "MatchTest/NoSuchBot";
    rt.RunFrames(1);
    EXPECT_TRUE(log.Contains("has no Stinger bomb", engine::LogLevel::Error));
    EXPECT_EQ(bombs->availableBombs.size(), 2u);  // the regular pads still come
    EXPECT_EQ(log.Count("bot template 'MatchTest/NoSuchBot' is not registered"), 1u);
    // Spawning again with the same missing template must not log a second time.
    bots->SpawnNPCs();
    EXPECT_EQ(log.Count("bot template 'MatchTest/NoSuchBot' is not registered"), 1u);
    EXPECT_TRUE(bots->spawnedBots.empty());
    EXPECT_EQ(gm->players.size(), 1u);
  }
  // An empty roster spawns no one and no bot is alive.
  GameManager::Instance.reset();
  Build(2);
  rt.RunFrames(1);
  EXPECT_TRUE(bots->spawnedBots.empty());
  EXPECT_FALSE(bots->CheckBotAlive());
  // A level past the table lays out the last level's pads.
  GameManager::Instance.reset();
  engine::LogCapture log;
  Build(40);
  rt.RunFrames(1);
  EXPECT_TRUE(log.Contains("beyond"));
  EXPECT_EQ(int(bombs->availableBombs.size()), levels->levelInfo.back().TotalBombs());
}

TEST(MatchSceneTest, BlastaraBuildsTheArenaLaysOutTheLevelAndStartsAfterTheCountdown) {
  engine::Runtime rt;
  scenes::RegisterMatchScene(rt);
  GameManager::Instance.reset();
  engine::LogCapture log;
  rt.scenes().LoadSceneNow("Blastara");
  rt.RunFrames(1);
  auto* gm = GameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  ASSERT_TRUE(gm->environmentHandler);
  // Expected counts come from the scene's own table and current level, so editing the level data
  // does not break this test.
  auto level = rt.assets().Get<LevelData>("Levels")->GetLevel(gm->currentLevel->GetValue());
  auto* bm = rt.FindObjectOfType<BombManager>();
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(int(bm->availableBombs.size()), level->TotalBombs());
  EXPECT_EQ(gm->environmentHandler->OccupiedCount(), level->TotalBombs());
  EXPECT_GE(gm->environmentHandler->spawnPointsLargeArena.size(), 16u);
  int started = 0;
  gm->OnGameStart->Handler.Subscribe([&] { ++started; });
  // The wait gives up after 6 seconds, so a countdown that never finishes shows up as started
  // being 0.
  rt.RunUntil([&] { return started > 0; }, 6.f);
  EXPECT_EQ(started, 1);
  // Four countdown steps of 0.85 s make 3.4 s, so a start between 3.2 and 3.6 s passes.
  EXPECT_NEAR(rt.time().time, 4 * 0.85, 0.2);
  auto* timer = rt.FindObjectOfType<GameTimer>();
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->setTimer);
  EXPECT_EQ(rt.FindObjectOfType<CountDownHandler>(), nullptr);
}

}  // namespace
