/*
 * Tests how bots decide and how the roster hands out and raises their brains. The first tests
 * check the brain table and its error messages, then feed chosen percentages to single bots and
 * read the state that follows. The roster tests build a small arena, spawn bots from a level row
 * and kill them one at a time, since the number of survivors is what triggers a rise. Repeated
 * decisions use percentages at the ends of their range, so the expected outcome does not depend on
 * luck.
 */
#include <gtest/gtest.h>

#include "bots/AiBrain.h"
#include "engine/core/Log.h"
#include "match/LevelData.h"
#include "tests/bots/BotFixture.h"

using namespace bottest;
using engine::Vec3;

TEST_F(BotTest, AuthoredBrainsRiseFromHaplessToSharpAndCoverTheLevelTable) {
  auto brains = rt.assets().Get<AiBrains>("AiBrains");
  ASSERT_GE(brains->allBrains.size(), 12u);
  // Compares each brain with the one before it, so a single entry out of order fails with its
  // index.
  for (size_t i = 1; i < brains->allBrains.size(); ++i) {
    const AiBrain &a = brains->allBrains[i - 1], &b = brains->allBrains[i];
    EXPECT_GE(b.pickWeapon, a.pickWeapon) << i;
    EXPECT_GE(b.moveToPlayer, a.moveToPlayer) << i;
    EXPECT_GE(b.playerDodge, a.playerDodge) << i;
    EXPECT_GE(b.fovDetect, a.fovDetect) << i;
    EXPECT_LE(b.pickHealth, a.pickHealth) << i;  // lower goes for kits more often
  }
  // Every index the level table names exists, and its top brain can still rise by 4.
  auto levels = rt.assets().Get<LevelData>("Levels");
  int top = 0;
  for (auto& l : levels->levelInfo)
    for (int b : l.TypeOfAiToSpawn) top = std::max(top, b);
  EXPECT_LE(top + 4, brains->LastIndex());
}

TEST(AiBrainsTest, BadTablesNameTheEntryAndField) {
  engine::Runtime rt;
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"allBrains": []})", "holds no brain"},
      {R"({"allBrains": [{"pickHealth": 50}]})", "pickWeapon"},
      {R"({"allBrains": [{"pickHealth": 50, "pickWeapon": 140, "moveToPlayer": 1, "hitPlayer": 1, "playerDodge": 1, "sprint": 1, "fovDetect": 1, "playerChaseTime": 1}]})",
       "percentages run from 0 to 100"},
      {R"({"brains": []})", "allBrains"},
  };
  for (auto& c : cases) {
    AiBrains b;
    nlohmann::json j = nlohmann::json::parse(c.json);
    // Each case is read through a fresh table, and the error must carry the wording for that
    // fault: the field left out, the range broken by 140, or the list that is empty or absent.
    engine::AssetReader r(rt.assets(), j, "AiBrains.json", "AiBrains");
    try {
      b.Deserialize(r);
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const engine::AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(BotTest, SetBrainCopiesTheProfileAndANeverSetBrainIsAllZero) {
  auto* b = Bot();
  // 10 is what a bot reports before it is given a brain. It does not mean that profile was loaded,
  // as the zero below shows.
  EXPECT_EQ(b->myAiBrain->GetBrain(), 10);
  EXPECT_EQ(b->myAiBrain->myBrainValues.cannonBallPickup, 0);
  // Set before the profile is copied, so the check further down can tell whether copying resets
  // the state.
  b->myAiBrain->SetState(AiStates::MoveToCannon);
  b->SetupBrain(3);
  const AiBrain& src = b->myAiBrain->AiBrains->allBrains[3];
  auto& v = b->myAiBrain->myBrainValues;
  EXPECT_EQ(v.myBrain, src.brainType);
  EXPECT_EQ(v.cannonBallPickup, float(src.pickWeapon));
  EXPECT_EQ(v.chaseHealingKit, float(src.pickHealth));
  EXPECT_EQ(v.chaseTime, float(src.playerChaseTime));
  EXPECT_EQ(v.fovDetectProbability, float(src.fovDetect));
  EXPECT_EQ(v.currentState, AiStates::MoveToCannon);  // the state is not touched
  EXPECT_EQ(b->myAiBrain->GetTotalBrainsIndex(), int(b->myAiBrain->AiBrains->allBrains.size()) - 1);
}

TEST_F(BotTest, DecisionsFollowTheChecksInOrder) {
  auto* b = Bot();
  NPCBrain* brain = b->myAiBrain;
  // Each call starts from the state the last one left, so the repeats also cover deciding again
  // while already in the expected state.
  auto decide = [&] {
    brain->TakeDecision();
    return brain->state();
  };
  // A never-set brain: random walks with no kit about, kits whenever one exists.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(decide(), AiStates::RandomMove);
  engine::GameObject* kit = rt.CreateObject("Kit");
  gm->healingKits.push_back(kit);
  // The kit value is still 0 here, and it works the other way round from the rest: low values go
  // for kits.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(decide(), AiStates::GoForHealingKit);
  gm->healingKits.clear();

  // Unarmed with every percentage at the top: never chases the player.
  Values(b, 99, 99, 100, 0, 0);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(decide(), AiStates::MoveToCannon);
  // Armed: never goes for a pad; chases when the check passes, otherwise walks.
  Arm(b);
  ASSERT_TRUE(b->myWeaponController->fireActive);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(decide(), AiStates::MoveToPlayer);
  // With chasing at 0 and the bot still armed, neither the pad nor the player is open to it and
  // walking is what remains.
  Values(b, 99, 0, 100, 0, 0);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(decide(), AiStates::RandomMove);
  // A kit value of 100 never goes for a kit; 1 always does.
  gm->healingKits.push_back(kit);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(decide(), AiStates::RandomMove);
  Values(b, 99, 0, 1, 0, 0);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(decide(), AiStates::GoForHealingKit);
}

TEST_F(BotTest, CheckThresholdsRunFromNeverToAlways) {
  auto* b = Bot();
  NPCBrain* brain = b->myAiBrain;
  struct Case {
    float value;
    int expectedOf200;  // -1: somewhere strictly between
  } cases[] = {{0, 0}, {99, 200}, {100, 200}, {50, -1}};
  for (auto& c : cases) {
    brain->myBrainValues.cannonBallPickup = c.value;
    int passes = 0;
    // A pass adds 1 to the count. 99 is expected to pass all 200 draws just as 100 does, so the
    // top of the range starts at 99.
    for (int i = 0; i < 200; ++i) passes += brain->CheckMoveToCannonProbability();
    // For 50 the expected count is 100 with a spread of about 7, so limits of 60 and 140 leave
    // wide room for chance.
    if (c.expectedOf200 >= 0) EXPECT_EQ(passes, c.expectedOf200) << c.value;
    else EXPECT_TRUE(passes > 60 && passes < 140) << passes;
  }
}

TEST_F(BotTest, InterruptionsRespectStandingStillAndDeath) {
  auto* b = Bot();
  NPCBrain* brain = b->myAiBrain;
  // Dodge and stand-still at 99 pass their checks, so where a request is ignored below, the state
  // is the reason.
  Values(b, 0, 0, 100, 99, 99);
  // A dodge while standing still in a statue's view is ignored.
  brain->SetState(AiStates::FovDetect);
  brain->AnyStateToDodge();
  EXPECT_EQ(brain->state(), AiStates::FovDetect);
  brain->SetState(AiStates::Killed);
  brain->AnyStateToDodge();
  EXPECT_EQ(brain->state(), AiStates::Killed);
  // A stand-still request while dodging takes effect and stops the bot.
  brain->SetState(AiStates::RandomMove);
  brain->AnyStateToDodge();
  EXPECT_EQ(brain->state(), AiStates::DodgePlayer);
  // The dodge sets the bot moving, which is what gives the stop after the next request its
  // meaning.
  EXPECT_TRUE(b->isMoving);
  brain->AnyStateToFovDetect();
  EXPECT_EQ(brain->state(), AiStates::FovDetect);
  EXPECT_FALSE(b->isMoving);
  // With the stand-still value 0 nothing changes.
  Values(b, 0, 0, 100, 99, 0);
  brain->SetState(AiStates::DodgePlayer);
  brain->AnyStateToFovDetect();
  EXPECT_EQ(brain->state(), AiStates::DodgePlayer);
}

TEST_F(BotTest, AFrozenBotDoesNotDodge) {
  auto* b = Bot();
  Values(b, 0, 0, 100, 99, 0);
  b->FreezeCharacter();
  // Cleared by hand, so a true value afterwards could come only from the dodge. The state still
  // changes, but the movement does not start.
  b->isMoving = false;
  b->myAiBrain->AnyStateToDodge();
  EXPECT_EQ(b->myAiBrain->state(), AiStates::DodgePlayer);
  EXPECT_FALSE(b->isMoving);  // the dodge action does nothing while frozen
}

// --- the roster ----------------------------------------------------------------------------------

class RosterTest : public BotTest {
 protected:
  // Builds a level table with one row, an arena and a roster, then spawns a bot for each brain
  // index given. The entries keep that order, so At(0) is the bot of the first index.
  void Spawn(std::vector<int> brains) {
    levels = std::make_shared<LevelData>();
    LevelInformation l;
    l.level = 1;
    l.TypeOfAiToSpawn = brains;
    levels->levelInfo.push_back(l);
    // Replaces the fixture's level 5 so that the row made above, level 1, is the one in use.
    gm->currentLevel->SetValue(1);
    engine::ConstructionScope scope(rt);
    auto* arena = rt.CreateObject("Arena");
    env = arena->AddComponent<EnvironmentHandler>();
    std::vector<engine::Transform*> bots;
    // Twelve points 3 m apart, from x = 0 to 33. That is more than the first rosters need, leaving
    // points for a second spawn.
    for (int i = 0; i < 12; ++i) {
      auto* p = rt.CreateObject("BotSpawn", &arena->transform());
      p->transform().SetPosition({float(i) * 3, 0, 0});
      bots.push_back(&p->transform());
    }
    env->SetPoints({}, bots, &arena->transform());
    gm->environmentHandler = env;
    roster = rt.CreateObject("BotHandler")->AddComponent<BotHandler>();
    roster->botTemplate = scenes::bot_paths::NpcBot;
    roster->levelData = levels;
    roster->currentLevel = gm->currentLevel;
    roster->environmentHandler = env;
    gm->botHandler = roster;
    // Comes last, because spawning draws on the template, table, level and spawn points assigned
    // above.
    roster->SpawnNPCs();
  }
  NpcController* At(size_t i) { return static_cast<NpcController*>(roster->spawnedBots[i].get()); }
  // One hit of 1000 damage is meant to kill outright, so a test can bring the survivors down one
  // by one.
  void Kill(size_t i) { At(i)->OnExplosiveBombHit(1000, true, nullptr); }

  std::shared_ptr<LevelData> levels;
  EnvironmentHandler* env = nullptr;
  BotHandler* roster = nullptr;
};

TEST_F(RosterTest, EachBotGetsItsBrainAndTheLastSurvivorRisesByFour) {
  Spawn({2, 0, 9});
  rt.RunFrames(1);
  ASSERT_EQ(roster->spawnedBots.size(), 3u);
  EXPECT_EQ(At(0)->myAiBrain->GetBrain(), 2);
  EXPECT_EQ(At(1)->myAiBrain->GetBrain(), 0);
  EXPECT_EQ(At(2)->myAiBrain->GetBrain(), 9);
  EXPECT_EQ(gm->players.size(), 3u);
  Kill(1);
  EXPECT_EQ(At(0)->myAiBrain->GetBrain(), 2);  // two survivors: nothing changes
  EXPECT_EQ(At(2)->myAiBrain->GetBrain(), 9);
  Kill(2);
  // The last survivor rises from 2 to 2 + 4 = 6. The next line checks that the profile was copied
  // too, and not just the index.
  EXPECT_EQ(At(0)->myAiBrain->GetBrain(), 6);
  EXPECT_EQ(At(0)->myAiBrain->myBrainValues.myBrain, At(0)->myAiBrain->AiBrains->allBrains[6].brainType);
  EXPECT_FALSE(gm->HasGameEnded());
  // The last bot down ends the match and leaves every brain as it was.
  Kill(0);
  EXPECT_TRUE(gm->HasGameEnded());
  EXPECT_EQ(At(0)->myAiBrain->GetBrain(), 6);
  EXPECT_EQ(At(0)->myAiBrain->state(), AiStates::Killed);
}

TEST_F(RosterTest, TheSurvivorsRiseStopsAtTheLastBrain) {
  Spawn({9, 0, 11});
  rt.RunFrames(1);
  int last = At(0)->myAiBrain->GetTotalBrainsIndex();
  // The cap below is worked out for this table size. With a longer table 9 + 4 = 13 could exist,
  // and the test would no longer reach the limit.
  ASSERT_EQ(last, 11);
  Kill(2);
  Kill(1);
  EXPECT_EQ(At(0)->myAiBrain->GetBrain(), last);  // 9 + 4 stops at 11
  Kill(0);
}

TEST_F(RosterTest, ASurvivorAlreadyAtTheLastBrainKeepsIt) {
  Spawn({0, 11});
  rt.RunFrames(1);
  Kill(0);
  EXPECT_EQ(At(1)->myAiBrain->GetBrain(), 11);
}

TEST_F(RosterTest, AnEmptyRosterSpawnsNobody) {
  Spawn({});
  EXPECT_TRUE(roster->spawnedBots.empty());
  EXPECT_TRUE(gm->players.empty());
  // With no bots the queries still answer: nobody alive, and a speed of 0.
  EXPECT_FALSE(roster->CheckBotAlive());
  EXPECT_EQ(roster->GetBotSpeed(), 0.f);
}

TEST_F(RosterTest, SpeedDisableAndSecondSpawn) {
  Spawn({0, 1});
  rt.RunFrames(2);
  roster->SetBotSpeed(6.5f);
  EXPECT_FLOAT_EQ(roster->GetBotSpeed(), 6.5f);
  // The tuned speed survives a stop and restart.
  At(0)->DisableMovement(0.1f);
  // Outlasts the 0.1 s stop, so the speed is read after the bot has been set going again.
  Run(0.3f);
  EXPECT_FLOAT_EQ(At(0)->npcMovement->agent->speed, 6.5f);
  // A second spawn adds to the list instead of replacing it: 2 + 2 = 4. The spawn index carries on
  // as well, so the third bot stands on the third point.
  roster->SpawnNPCs();
  EXPECT_EQ(roster->spawnedBots.size(), 4u);
  EXPECT_EQ(roster->spawnIndex, 4);
  Vec3 spawned = roster->spawnedBots[2]->transform().position(), point = env->botSpawnPoints[2]->position();
  EXPECT_NEAR(spawned.x, point.x, 0.01f);
  EXPECT_NEAR(spawned.z, point.z, 0.01f);
  roster->DisableAllBots();
  // Read at once, while the controller still exists. After the run below the stored references are
  // empty.
  EXPECT_FALSE(At(0)->isMoving);
  Run(0.3f);
  for (auto& b : roster->spawnedBots) EXPECT_FALSE(b);  // the controllers are gone
  EXPECT_EQ(rt.FindObjectOfType<NPCBrain>() != nullptr, true);  // the bodies stay
}
