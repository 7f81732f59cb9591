#include <gtest/gtest.h>

#include <set>

#include "architecture/db/DBInt.h"
#include "bombs/WeaponController.h"
#include "bots/BotHandler.h"
#include "bots/FieldOfView.h"
#include "bots/NPCBrain.h"
#include "bots/NpcController.h"
#include "combatants/HealthManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Prefs.h"
#include "match/GameManager.h"
#include "match/LevelData.h"
#include "scenes/MatchScene.h"
#include "scenes/arena/Arena.h"
#include "scenes/templates/BotsTemplates.h"
#include "support/QuietMatch.h"
#include "scenes/templates/CombatTemplates.h"

using namespace engine;

// The Blastara scene with its bots: once the countdown is over they go for pads, arm, walk and
// throw, and the statues start turning.
TEST(BotsInMatchTest, BotsPlayTheBlastaraScene) {
  ScopedPrefStore prefs;
  GameManager::Instance.reset();
  Runtime rt;
  testsupport::PrepareQuietMatch(rt, 6, 3);
  rt.scenes().LoadSceneNow("Blastara");
  rt.RunFrames(1);
  GameManager* gm = GameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  BotHandler* roster = gm->botHandler.get();
  ASSERT_NE(roster, nullptr);
  // The roster is level 6's line of the table, brain for brain and in order.
  const std::vector<int>& authored = rt.assets().Get<LevelData>("Levels")->GetLevel(6)->TypeOfAiToSpawn;
  ASSERT_EQ(roster->BotCount(), int(authored.size()));
  std::vector<int> brains;
  for (auto& b : roster->spawnedBots) brains.push_back(static_cast<NpcController*>(b.get())->myAiBrain->GetBrain());
  EXPECT_EQ(brains, authored);
  if (!gm->mainPlayer) {  // a stand-in human when the scene has none yet
    ConstructionScope scope(rt);
    auto* go = rt.CreateObject("Player");
    go->transform().SetPosition(rt.FindObjectOfType<scenes::ArenaMap>()->playerStart->position());
    auto* c = go->AddComponent<scenes::SparringCombatant>();
    scenes::AttachCombatantRig(*go, Color(0.3f, 0.5f, 0.9f, 1), true);
    gm->players.push_back({c, 0});
    gm->mainPlayer = c;
    gm->playerTransform = &go->transform();
  }
  // The countdown starts the match; a level that first shows its new bombs waits for a tap there.
  int started = 0;
  testsupport::RunUntilMatchStart(rt, started, 6.f);
  std::vector<Vec3> start;
  for (auto& b : roster->spawnedBots) start.push_back(b->transform().position());

  std::set<AiStates> seen;
  int armedSamples = 0;
  for (int f = 0; f < 60 * 40 && !gm->HasGameEnded(); ++f) {
    rt.Step(1.f / 60.f);
    for (auto& b : roster->spawnedBots)
      if (auto* npc = static_cast<NpcController*>(b.get()); npc && !npc->isKilled) {
        seen.insert(npc->myAiBrain->state());
        armedSamples += npc->myWeaponController->fireActive;
      }
  }
  int throws = 0;
  float walked = 0;
  for (size_t i = 0; i < roster->spawnedBots.size(); ++i)
    if (auto* npc = static_cast<NpcController*>(roster->spawnedBots[i].get())) {
      throws += npc->throwsMade;
      walked = std::max(walked, glm::distance(npc->transform().position(), start[i]));
    }
  EXPECT_TRUE(seen.count(AiStates::MoveToCannon));
  EXPECT_TRUE(seen.count(AiStates::RandomMove));
  EXPECT_GT(armedSamples, 0) << "no bot ever picked up a bomb";
  EXPECT_GT(throws, 0) << "no bot threw";
  EXPECT_GT(walked, 5.f);
  auto statues = rt.FindObjectsOfType<EnemyHandler>();
  EXPECT_EQ(statues.size(), rt.FindObjectOfType<scenes::ArenaMap>()->statuePoints.size());
  for (auto* s : statues) EXPECT_TRUE(s->isRotating);
  GameManager::Instance.reset();
}

// When the match ends the bots stop where they are and lose their controllers; their bodies stay
// for the 2.6 s before the result screen.
TEST(BotsInMatchTest, TheMatchEndStopsEveryBot) {
  ScopedPrefStore prefs;
  GameManager::Instance.reset();
  Runtime rt;
  testsupport::PrepareQuietMatch(rt, 7, 5);
  rt.scenes().LoadSceneNow("Blastara");
  rt.RunFrames(1);
  GameManager* gm = GameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  BotHandler* roster = gm->botHandler.get();
  ASSERT_NE(roster, nullptr);
  ASSERT_GT(roster->BotCount(), 0);
  gm->OnGameStart->Invoke();
  for (int f = 0; f < 60 * 4; ++f) rt.Step(1.f / 60.f);
  std::vector<Ref<GameObject>> bodies;
  for (auto& b : roster->spawnedBots) bodies.push_back(Ref<GameObject>(&b->gameObject()));
  gm->OnGameEnd();
  for (auto& b : roster->spawnedBots)
    if (auto* npc = static_cast<NpcController*>(b.get())) {
      EXPECT_FALSE(npc->isMoving);
    }
  for (int f = 0; f < 15; ++f) rt.Step(1.f / 60.f);
  for (auto& b : roster->spawnedBots) EXPECT_FALSE(b) << "a bot kept its controller after the end";
  std::vector<Vec3> at;
  for (auto& g : bodies) at.push_back(g ? g->transform().position() : Vec3(0));
  for (int f = 0; f < 60 * 2; ++f) rt.Step(1.f / 60.f);
  for (size_t i = 0; i < bodies.size(); ++i)
    if (GameObject* g = bodies[i].get(); g && g->activeInHierarchy()) {
      Vec3 d = g->transform().position() - at[i];
      d.y = 0;
      EXPECT_LT(glm::length(d), 0.05f) << "bot " << i << " walked on after the end";
    }
  GameManager::Instance.reset();
}
