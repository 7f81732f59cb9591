#include <gtest/gtest.h>

#include "bombs/BombExecution.h"
#include "bombs/ProjectileArc.h"
#include "bombs/WeaponController.h"
#include "engine/render/LineRenderer.h"
#include "bots/FieldOfView.h"
#include "bots/FieldView.h"
#include "engine/core/Log.h"
#include "engine/navigation/Navigation.h"
#include "engine/render/SpriteRenderer.h"
#include "preferences/PreferenceHandler.h"
#include "tests/bots/BotFixture.h"

using namespace bottest;
using engine::Vec3;

TEST_F(BotTest, ABurstOfThreeLeavesAtZeroQuarterAndHalfASecondThenDisarms) {
  auto* b = Bot();
  Run(0.5f);  // past the weapon's first cooldown
  Arm(b);
  b->bombsToEquip = 3;
  rt.RunFrames(2, 0.01f);
  std::vector<float> at;
  int seen = 0;
  float t0 = rt.time().time;
  b->DoubleFire();
  for (int i = 0; i < 100; ++i) {
    if (b->throwsMade != seen) {
      seen = b->throwsMade;
      at.push_back(rt.time().time - t0);
    }
    rt.RunFrames(1, 0.01f);
  }
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[0], 0.f, 0.011f);
  EXPECT_NEAR(at[1], 0.25f, 0.021f);
  EXPECT_NEAR(at[2], 0.5f, 0.021f);
  EXPECT_FALSE(b->myWeaponController->fireActive);
  EXPECT_EQ(b->casheBombsEquip, 0);
}

TEST_F(BotTest, EarlyLevelsMakeThePlayersBombsDealFiftyButNeverABullets) {
  auto* human = Combatant("Player", {10, 0, 10}, true);
  struct Case {
    int level;
    bool bullet;
    Controller* owner;
    float expectedLoss;
  } cases[] = {{4, false, human, 50}, {5, false, human, 20}, {4, true, nullptr, 20}, {2, false, nullptr, 20}};
  for (auto& c : cases) {
    gm->currentLevel->SetValue(c.level);
    auto* b = Bot();
    b->OnExplosiveBombHit(20, c.bullet, c.owner);
    EXPECT_FLOAT_EQ(100 - b->myHealthManager->PlayerHealth, c.expectedLoss) << c.level << " " << c.bullet;
  }
}

TEST_F(BotTest, ABulletKillDropsAKitTwoSecondsLaterAndNobodyRegenerates) {
  auto* b = Bot();
  rt.RunFrames(2);
  b->myHealthManager->PlayerHealth = 10;
  b->OnExplosiveBombHit(15, true, nullptr);
  EXPECT_TRUE(b->isKilled);
  EXPECT_EQ(b->myAiBrain->state(), AiStates::Killed);
  Run(1.9f);
  EXPECT_TRUE(b->gameObject().activeSelf());
  EXPECT_TRUE(gm->healingKits.empty());
  Run(0.2f);
  EXPECT_FALSE(b->gameObject().activeSelf());
  EXPECT_EQ(gm->healingKits.size(), 1u);
}

TEST_F(BotTest, AFrozenBotHitAndSurvivingLogsEnemyFrozen) {
  auto* b = Bot();
  rt.RunFrames(2);
  b->OnIceBombHit(10, 3, nullptr);
  EXPECT_TRUE(b->isFrozen);
  engine::LogCapture log;
  b->OnExplosiveBombHit(10, false, nullptr);
  EXPECT_TRUE(log.Contains("EnemyFrozen"));
  EXPECT_FALSE(b->IsInvoking("EnableMovement"));  // no hit pause for a frozen bot
  Run(3.2f);
  EXPECT_FALSE(b->isFrozen);
  // Not frozen: the hit pauses the bot for half a second.
  b->OnExplosiveBombHit(10, false, nullptr);
  EXPECT_TRUE(b->IsInvoking("EnableMovement"));
}

TEST_F(BotTest, ASprintSpendsStaminaAndTheRefillAddsOnePerSecond) {
  auto* b = Bot();
  rt.RunFrames(2);
  b->botCurrentStamina = 3;
  float base = b->npcMovement->agent->speed;
  b->StartSprintRoutine();
  float d = b->requiredStamina;
  EXPECT_GE(d, 0.f);
  EXPECT_LE(d, 3.f);
  EXPECT_FLOAT_EQ(b->botCurrentStamina, b->botMaxStamina - d);
  EXPECT_FLOAT_EQ(b->npcMovement->agent->speed, base * 1.5f);
  Run(d + 0.05f);
  EXPECT_FLOAT_EQ(b->npcMovement->agent->speed, b->npcMovement->defaultNavAgentSpeed);
  float after = b->botCurrentStamina;
  Run(1.02f);
  EXPECT_FLOAT_EQ(b->botCurrentStamina, std::min(after + 1, b->botMaxStamina));
  Run(6);
  EXPECT_FLOAT_EQ(b->botCurrentStamina, b->botMaxStamina);
}

TEST_F(BotTest, MovementResumesAtTheDefaultSpeedAndADisabledAgentIsLeftAlone) {
  auto* b = Bot();
  rt.RunFrames(2);
  NPCMovement* m = b->npcMovement;
  m->ActionOnSprintUpdate(true);
  m->StopAgent();
  EXPECT_EQ(m->agent->speed, 0);
  EXPECT_TRUE(m->agent->isStopped());
  m->ResumeAgent();
  EXPECT_EQ(m->agent->speed, m->defaultNavAgentSpeed);
  EXPECT_FALSE(m->agent->isStopped());
  std::set<int> priorities;
  for (int i = 0; i < 60; ++i) {
    m->MoveToDestination({3, 0, 3});
    priorities.insert(m->agent->avoidancePriority);
  }
  EXPECT_EQ(priorities, (std::set<int>{1, 2}));
  m->agent->SetEnabled(false);
  Vec3 dest = m->agent->destination();
  m->agent->avoidancePriority = 40;
  m->MoveToDestination({-8, 0, -8});
  m->StopAgent();
  m->SetNavAgentSpeed(9);
  EXPECT_EQ(m->agent->destination(), dest);
  EXPECT_EQ(m->agent->avoidancePriority, 40);
  EXPECT_EQ(m->agent->speed, m->defaultNavAgentSpeed);
  EXPECT_FALSE(m->agent->isStopped());
  // A random point is reachable and near.
  Vec3 p = m->GetRandomPointOnWalkableMesh({0, 0, 0}, 15);
  engine::NavMeshHit hit;
  EXPECT_TRUE(engine::NavMesh::SamplePosition(p, hit, 0.3f));
  EXPECT_LE(glm::length(p), 15.f * 1.8f);
}

TEST_F(BotTest, AChaseThatRunsOutTurnsIntoARandomWalk) {
  auto* human = Combatant("Player", {12, 0, 0}, true);
  gm->playerTransform = &human->transform();
  auto* b = Bot({-12, 0, 0});
  rt.RunFrames(2);
  b->myAiBrain->myBrainValues.chaseTime = 1;
  b->myAiBrain->SetState(AiStates::MoveToPlayer);
  b->MoveTowardsPlayer();
  EXPECT_TRUE(b->isMoveTowardsPlayer);
  Run(0.6f);
  EXPECT_GT(b->transform().position().x, -12.f);  // it walks toward the player
  Run(0.6f);
  EXPECT_FALSE(b->isMoveTowardsPlayer);
  EXPECT_EQ(b->myAiBrain->state(), AiStates::RandomMove);
}

TEST_F(BotTest, WithNoPadOnTheArenaABotThatWantsABombWalksAtRandom) {
  engine::ConstructionScope scope(rt);
  auto* env = rt.CreateObject("Arena")->AddComponent<EnvironmentHandler>();
  gm->environmentHandler = env;
  auto* b = Bot();
  Values(b, 99, 0, 100, 0, 0);
  b->environmentHandler = env;
  b->myAiBrain->TakeDecision();
  EXPECT_EQ(b->myAiBrain->state(), AiStates::MoveToCannon);
  EXPECT_TRUE(b->isMoving);
  EXPECT_LE(glm::length(b->targetPoint), 15.f * 1.8f);
}

// --- perception ----------------------------------------------------------------------------------

TEST_F(BotTest, ABombWithinReachCausesOneDodgePerDelayAndAFarOneNone) {
  auto* b = Bot();
  rt.RunFrames(2);
  Values(b, 0, 0, 100, 99, 0);
  auto* dp = b->GetComponentInChildren<DetectPlayers>();
  ASSERT_NE(dp, nullptr);
  engine::GameObject* bombGo;
  engine::SphereCollider* col;
  {
    engine::ConstructionScope scope(rt);
    bombGo = rt.CreateObject("Bomb");
    bombGo->SetLayer(scenes::layers::Bomb);
    col = bombGo->AddComponent<engine::SphereCollider>(0.3f, true);
    bombGo->AddComponent<BombExecution>();
  }
  // The bot runs when it dodges: the bomb is placed relative to where it stands.
  auto place = [&](float d) { bombGo->transform().SetPosition(b->transform().position() + Vec3(d, 1, 0)); };
  place(dp->minDist + 1);
  dp->OnTriggerStay(*col);
  EXPECT_EQ(dp->dodgesStarted, 0);
  place(dp->minDist - 1.2f);
  dp->OnTriggerStay(*col);
  dp->OnTriggerStay(*col);
  EXPECT_EQ(dp->dodgesStarted, 1);
  EXPECT_EQ(b->myAiBrain->state(), AiStates::DodgePlayer);
  Run(dp->dodgeBombDelay - 0.2f);
  place(dp->minDist - 1.2f);
  dp->OnTriggerStay(*col);
  EXPECT_EQ(dp->dodgesStarted, 1);
  Run(0.3f);
  place(dp->minDist - 1.2f);
  dp->OnTriggerStay(*col);
  EXPECT_EQ(dp->dodgesStarted, 2);
  // Its own bomb does not scare it.
  Run(dp->dodgeBombDelay + 0.1f);
  bombGo->GetComponent<BombExecution>()->owner = b;
  place(dp->minDist - 1.2f);
  dp->OnTriggerStay(*col);
  EXPECT_EQ(dp->dodgesStarted, 2);
}

TEST_F(BotTest, AnArmedBotThatSeesThePlayerThrowsAfterItsAimingDelayAndDecidesAnew) {
  auto* human = Combatant("Player", {0, 0, 5}, true);
  gm->playerTransform = &human->transform();
  auto* b = Bot({0, 0, 0});
  Values(b, 0, 0, 100, 0, 0);
  rt.RunFrames(2);
  Arm(b);
  b->isMoveTowardsPlayer = true;
  float t0 = rt.time().time;
  bool sawFiring = false;
  float thrownAt = -1;
  while (rt.time().time - t0 < 3.f) {
    Run(0.02f);
    if (b->myAiBrain->state() == AiStates::Firing) sawFiring = true;
    if (b->throwsMade > 0 && thrownAt < 0) thrownAt = rt.time().time - t0;
  }
  ASSERT_GT(thrownAt, 0) << "no throw";
  EXPECT_GE(thrownAt, 1.0f);
  EXPECT_LE(thrownAt, 2.1f);
  EXPECT_TRUE(sawFiring);
  EXPECT_FALSE(b->isMoveTowardsPlayer);
  EXPECT_NE(b->myAiBrain->state(), AiStates::Firing);  // half a second later it decided anew
  EXPECT_FALSE(b->myWeaponController->fireActive);
}

TEST_F(BotTest, AnArmedBotDrawsItsArcOnlyWhileTakingAimAtThePlayer) {
  auto* human = Combatant("Player", {0, 0, 5}, true);
  gm->playerTransform = &human->transform();
  auto* b = Bot({0, 0, 0});
  Values(b, 0, 0, 100, 0, 0);
  rt.RunFrames(2);
  Arm(b);
  auto* line = b->myWeaponController->projectileArc->lineRenderer;
  rt.RunFrames(1, 0.01f);
  EXPECT_FALSE(line->enabled()) << "armed, no target yet";
  bool shownBeforeThrow = false;
  float t0 = rt.time().time;
  while (b->throwsMade == 0 && rt.time().time - t0 < 3.f) {
    Run(0.02f);
    if (line->enabled() && line->isActiveAndEnabled()) shownBeforeThrow = true;
  }
  ASSERT_GT(b->throwsMade, 0) << "no throw";
  EXPECT_TRUE(shownBeforeThrow);
  EXPECT_LT(line->endColor.a, line->startColor.a);  // the tail fades

  // Armed again later, the old target is no reason to draw an arc.
  human->transform().SetPosition({0, 0, 40});
  Run(2.f);
  Arm(b);
  Run(0.1f);
  EXPECT_FALSE(line->enabled());
}

TEST_F(BotTest, ABotWithNoBombsChecksThePlayerAndGivesUpAtOnce) {
  auto* human = Combatant("Player", {0, 0, 4}, true);
  auto* b = Bot({0, 0, 0});
  rt.RunFrames(2);
  auto* dp = b->GetComponentInChildren<DetectPlayers>();
  engine::LogCapture log;
  Run(1.3f);
  EXPECT_GE(log.Count("Check player visibility"), 2u);  // each pick of the player may start one
  EXPECT_FALSE(dp->checkPlayerVisibilityCache);
  EXPECT_EQ(b->throwsMade, 0);
  (void)human;
}

TEST_F(BotTest, AStatueNeverShootsAStillCombatantAndShootsAMovingOneOncePerDelay) {
  FieldOfView* fov;
  {
    engine::ConstructionScope scope(rt);
    fov = rt.CreateObject("Statue")->AddComponent<FieldOfView>();
    fov->positionChangeThreshold = 0.5f;
    fov->nextShotDelay = 1.f;
  }
  auto* still = Combatant("Still", {0, 0, 3});
  auto* mover = Combatant("Mover", {2, 0, 3});
  fov->OnTriggerEnter(*still->GetComponent<engine::Collider>());
  fov->OnTriggerEnter(*mover->GetComponent<engine::Collider>());
  fov->OnTriggerEnter(*mover->GetComponent<engine::Collider>());
  ASSERT_EQ(fov->targetsInFovs.size(), 2u);
  Run(3);
  EXPECT_EQ(fov->shotsFired, 0);
  // Keeps moving: shot, then again only after the delay, measured from the last shot's spot.
  for (int i = 0; i < 150; ++i) {
    mover->transform().SetPosition(mover->transform().position() + Vec3(0.02f, 0, 0));
    Run(0.02f);
  }
  EXPECT_GE(fov->shotsFired, 2);
  EXPECT_LE(fov->shotsFired, 3);
  fov->OnTriggerExit(*mover->GetComponent<engine::Collider>());
  EXPECT_EQ(fov->targetsInFovs.size(), 1u);
}

TEST_F(BotTest, LeavingAStatuesViewRestartsAStandingBotButOtherVolumesOnlyCancelTheCountdown) {
  auto* b = Bot();
  rt.RunFrames(2);
  b->myAiBrain->SetState(AiStates::FovDetect);
  b->DisableMovement(-1);
  engine::ConstructionScope scope(rt);  // the volumes need no lifecycle here
  auto* other = rt.CreateObject("PlayerFov");
  other->SetTag("PlayerFOV");
  auto* oc = other->AddComponent<engine::SphereCollider>(1.f, true);
  b->OnTriggerStay(*oc);
  EXPECT_TRUE(b->isChased);
  b->OnTriggerExit(*oc);
  EXPECT_FALSE(b->isChased);
  EXPECT_FALSE(b->isMoving);
  auto* view = rt.CreateObject("View");
  auto* vc = view->AddComponent<engine::SphereCollider>(1.f, true);
  view->AddComponent<FieldOfView>();
  b->OnTriggerExit(*vc);
  EXPECT_TRUE(b->isMoving);
  EXPECT_EQ(b->myAiBrain->state(), AiStates::FovDetect);  // the state is left as it was
}

TEST_F(BotTest, AutoFirePressesOnceForBotsArrivingWithinAQuarterSecond) {
  PrefKeys::AutoFire.Set("True");
  engine::ConstructionScope scope(rt);
  auto* zoneGo = rt.CreateObject("Zone");
  auto* zone = zoneGo->AddComponent<PlayerDetectZone>();
  int presses = 0;
  zone->fire = [&] { ++presses; };
  auto* a = Bot({2, 0, 0});
  auto* c = Bot({-2, 0, 0});
  zone->OnTriggerEnter(*a->GetComponent<engine::Collider>());
  Run(0.1f);
  zone->OnTriggerEnter(*c->GetComponent<engine::Collider>());
  Run(0.3f);
  EXPECT_EQ(presses, 1);
  zone->OnTriggerExit(*c->GetComponent<engine::Collider>());
  zone->OnTriggerEnter(*c->GetComponent<engine::Collider>());
  Run(0.3f);
  EXPECT_EQ(presses, 2);
  // Any other value than "True" never presses; neither does a bot's zone.
  PrefKeys::AutoFire.Set("true");
  zone->OnTriggerExit(*c->GetComponent<engine::Collider>());
  zone->OnTriggerEnter(*c->GetComponent<engine::Collider>());
  Run(0.3f);
  EXPECT_EQ(presses, 2);
}

TEST_F(BotTest, ThePlayersAimFollowsTheFirstBotInRangeAndReturnsToTheDefault) {
  PlayerFieldOfView* pf;
  engine::SpriteRenderer* drawn;
  {
    engine::ConstructionScope scope(rt);
    auto* range = rt.CreateObject("PlayerRange");
    pf = range->AddComponent<PlayerFieldOfView>();
    drawn = range->AddComponent<engine::SpriteRenderer>();
    pf->spriteRenderer = drawn;
    pf->defaultTargetPos = {0, 0, 9};
  }
  // Shared: the range announces its default once more when the fixture's runtime disables it,
  // after this body's locals are gone.
  auto seen = std::make_shared<std::vector<Vec3>>();
  auto& announced = *seen;
  pf->FovEvents.push_back([seen](Vec3 p) { seen->push_back(p); });
  auto* a = Bot({3, 0, 0});
  auto* c = Bot({-3, 0, 0});
  rt.RunFrames(1);
  ASSERT_FALSE(announced.empty());
  EXPECT_EQ(announced.back(), Vec3(0, 0, 9));
  pf->OnTriggerEnter(*a->GetComponent<engine::Collider>());
  pf->OnTriggerEnter(*c->GetComponent<engine::Collider>());
  EXPECT_EQ(pf->targetToFireAt, a->transform().position());
  EXPECT_EQ(drawn->color, pf->playerDanger);
  pf->OnTriggerExit(*a->GetComponent<engine::Collider>());
  EXPECT_EQ(pf->targetToFireAt, c->transform().position());
  pf->OnTriggerExit(*c->GetComponent<engine::Collider>());
  EXPECT_EQ(announced.back(), Vec3(0, 0, 9));
  EXPECT_EQ(drawn->color, pf->playerNormal);
  EXPECT_TRUE(pf->enemiesInFov.empty());
}
