#include <gtest/gtest.h>

#include "bombs/BombExecution.h"
#include "bombs/ProjectileArc.h"
#include "bombs/WeaponController.h"
#include "engine/render/LineRenderer.h"
#include "engine/core/Math.h"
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

// A burst belongs to the bombs in hand: once they are taken away (a hit, a freeze, death) the
// rest of it never throws, not even a bomb picked up before the next throw was due.
TEST_F(BotTest, ABurstStopsWhenItsThrowerIsDisarmedFrozenOrKilled) {
  enum class Stop { Hit, Ice, Killed };
  for (Stop stop : {Stop::Hit, Stop::Ice, Stop::Killed}) {
    SCOPED_TRACE(int(stop));
    auto* b = Bot(Vec3(float(int(stop)) * 6.f, 0, 0));
    Run(0.5f);  // past the weapon's first cooldown
    Arm(b);
    b->bombsToEquip = 3;
    b->DoubleFire();
    ASSERT_EQ(b->throwsMade, 1);
    if (stop == Stop::Hit) b->OnExplosiveBombHit(10, false, nullptr);
    if (stop == Stop::Ice) b->OnIceBombHit(10, 3, nullptr);
    if (stop == Stop::Killed) b->OnExplosiveBombHit(500, false, nullptr);
    if (stop == Stop::Hit) b->myWeaponController->EnableFire(BombTypes::Regular);  // a pad right away
    Run(1.f);
    EXPECT_EQ(b->throwsMade, 1);
    EXPECT_EQ(b->casheBombsEquip, 0);
    EXPECT_EQ(b->myWeaponController->fireActive, stop == Stop::Hit);  // the new bomb is still in hand
  }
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

// A walk that gets nowhere (an agent that cannot move, two bodies pushing against each other) is
// no reason to stand for good: after a while the bot decides again, and a bot standing still for
// the right reasons (a statue, a throw) is left alone.
TEST_F(BotTest, AWalkThatMakesNoHeadwayEndsInANewDecision) {
  auto* b = Bot();
  Values(b, 0, 0, 100, 0, 0);
  b->OnGameplayStart();
  Run(0.2f);
  ASSERT_TRUE(b->isMoving);
  b->npcMovement->SetNavAgentSpeed(0);  // as if walled in
  int before = b->myAiBrain->decisions;
  float longest = 0;
  ASSERT_TRUE(rt.RunUntil(
      [&] {
        longest = std::max(longest, b->standingFor);
        return b->myAiBrain->decisions > before;
      },
      NpcController::kBlockedWalk + 1));
  EXPECT_GE(longest, NpcController::kBlockedWalk - 0.05f);  // not before it had stood that long
  Run(0.05f);
  EXPECT_LT(b->standingFor, 0.1f);

  // Standing on purpose is not a blocked walk.
  b->myAiBrain->SetState(AiStates::FovDetect);
  b->DisableMovement(-1);
  before = b->myAiBrain->decisions;
  Run(NpcController::kBlockedWalk + 1);
  EXPECT_EQ(b->myAiBrain->decisions, before);
  EXPECT_FALSE(b->isMoving);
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
  auto* mover = Combatant("Mover", {1, 0, 3});
  fov->OnTriggerEnter(*still->GetComponent<engine::Collider>());
  fov->OnTriggerEnter(*mover->GetComponent<engine::Collider>());
  fov->OnTriggerEnter(*mover->GetComponent<engine::Collider>());
  ASSERT_EQ(fov->targetsInFovs.size(), 2u);
  Run(3);
  EXPECT_EQ(fov->shotsFired, 0);
  // Keeps moving: shot, then again only after the delay, measured from the last shot's spot.
  for (int i = 0; i < 150; ++i) {
    mover->transform().SetPosition(mover->transform().position() + Vec3(0, 0, 0.02f));
    Run(0.02f);
  }
  EXPECT_GE(fov->shotsFired, 2);
  EXPECT_LE(fov->shotsFired, 3);
  fov->OnTriggerExit(*mover->GetComponent<engine::Collider>());
  EXPECT_EQ(fov->targetsInFovs.size(), 1u);
}

TEST_F(BotTest, OtherVolumesOnlyCancelTheChaseCountdown) {
  auto* b = Bot();
  rt.RunFrames(2);
  b->myAiBrain->SetState(AiStates::FovDetect);
  b->DisableMovement(-1);
  engine::ConstructionScope scope(rt);  // the volume needs no lifecycle here
  auto* other = rt.CreateObject("PlayerFov");
  other->SetTag("PlayerFOV");
  auto* oc = other->AddComponent<engine::SphereCollider>(1.f, true);
  b->OnTriggerStay(*oc);
  EXPECT_TRUE(b->isChased);
  b->OnTriggerExit(*oc);
  EXPECT_FALSE(b->isChased);
  EXPECT_FALSE(b->isMoving);
}

namespace {

// A statue from the real template at the origin looking along +z, its view switched on and not
// turning unless told.
struct StatueRig {
  EnemyHandler* guard = nullptr;
  FieldOfView* view = nullptr;
};
StatueRig Statue(float degreesPerSecond = 0) {
  engine::GameObject* go = engine::Templates::Instantiate(scenes::bot_paths::Statue,
                                                         engine::Placement{Vec3(0), engine::Quat(1, 0, 0, 0)});
  StatueRig r;
  r.guard = go->GetComponent<EnemyHandler>();
  r.guard->enemySpeed = int(degreesPerSecond);
  r.guard->StartLineGuard();
  r.view = go->GetComponentInChildren<FieldOfView>(true);
  return r;
}
void TurnAway(StatueRig& s, float degrees) {
  s.guard->transform().SetRotation(engine::math::AngleAxis(degrees, Vec3(0, 1, 0)));
}

}  // namespace

// The volume that makes a bot stand is the cone the statue shoots in, drawn from the same numbers;
// the box around it only bounds it. In the cone a bot may stand; beside it, inside the box, it
// walks on; and a standing bot goes on as soon as the cone has left it, box or no box.
TEST_F(BotTest, ABotStandsForAStatueExactlyWhileItIsInTheShootingCone) {
  StatueRig statue = Statue();
  FieldOfView* view = statue.view;
  ASSERT_NE(view, nullptr);
  const float L = view->viewLength, r = view->FarHalfWidth();
  auto* box = view->GetComponent<engine::BoxCollider>();
  EXPECT_NEAR(box->size().x, 2 * r, 1e-4f);
  EXPECT_NEAR(box->size().z, L, 1e-4f);
  auto* edge = view->GetComponentInChildren<engine::LineRenderer>();
  ASSERT_NE(edge, nullptr);
  ASSERT_GE(edge->positionCount(), 3u);
  EXPECT_NEAR(edge->positions[1].x, -r, 1e-4f);
  EXPECT_NEAR(edge->positions[2].x, r, 1e-4f);
  EXPECT_NEAR(edge->positions[2].z, L, 1e-4f);

  const Vec3 origin = view->transform().position();
  struct Case {
    Vec3 local;  // in the view's frame
    bool inCone;
  } cases[] = {{{0, 0, 5}, true}, {{1, 0, 3}, true}, {{2.4f, 0, 3}, false}, {{5.4f, 0, 11}, false}, {{4.5f, 0, 10}, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.local.x);
    EXPECT_EQ(view->InCone(origin + c.local), c.inCone);
    auto* b = Bot(origin + c.local);
    Values(b, 0, 0, 100, 0, 99);
    Run(0.1f);
    EXPECT_EQ(b->myAiBrain->state() == AiStates::FovDetect, c.inCone);
    EXPECT_EQ(b->InStatueView(), c.inCone);
    b->gameObject().SetActive(false);
    Run(0.05f);
  }

  // A bot standing in the cone restarts once the cone turns off it, while it is still in the box.
  auto* b = Bot(origin + Vec3(0, 0, 5));
  Values(b, 0, 0, 100, 0, 99);
  Run(0.1f);
  ASSERT_EQ(b->myAiBrain->state(), AiStates::FovDetect);
  ASSERT_FALSE(b->isMoving);
  TurnAway(statue, 35);  // the bot is now beside the cone, within the box
  Run(0.05f);
  EXPECT_FALSE(view->InCone(b->transform().position()));
  EXPECT_TRUE(b->isMoving);
}

// A cone that sweeps over a bot in the half second after its throw has let it go again by the
// time the throw's pause ends: the bot decides then instead of standing for a statue it is not in.
TEST_F(BotTest, AConeThatPassesOverABotDuringItsThrowsPauseLeavesItDeciding) {
  StatueRig statue = Statue();
  const Vec3 inCone = statue.view->transform().position() + Vec3(0, 0, 5);
  TurnAway(statue, 90);
  auto* b = Bot(inCone);
  Values(b, 0, 0, 100, 0, 99);
  Run(0.1f);
  ASSERT_FALSE(b->InStatueView());
  b->OnWeaponEquiped(BombTypes::Regular);
  auto* dp = b->GetComponentInChildren<DetectPlayers>();
  ASSERT_NE(dp, nullptr);
  ASSERT_TRUE(b->myWeaponController && b->myWeaponController->fireActive);
  engine::GameObject* target;
  {
    engine::ConstructionScope scope(rt);
    target = rt.CreateObject("Target");
    target->transform().SetPosition(inCone + Vec3(4, 0, 0));
  }
  dp->FireAtEnemy(target);
  TurnAway(statue, 0);  // the cone comes over the bot: it stands for it
  Run(0.1f);
  ASSERT_EQ(b->myAiBrain->state(), AiStates::FovDetect);
  b->npcMovement->MoveToDestination(inCone + Vec3(-8, 0, 0));  // the walk it was on
  TurnAway(statue, 90);  // the cone moves on before the throw's pause is over
  Run(0.1f);
  ASSERT_FALSE(b->InStatueView());
  ASSERT_EQ(b->myAiBrain->state(), AiStates::FovDetect) << "it walks on without a new decision";
  const int before = b->myAiBrain->decisions;
  Run(0.5f);
  EXPECT_NE(b->myAiBrain->state(), AiStates::FovDetect);
  EXPECT_GT(b->myAiBrain->decisions, before);
  EXPECT_TRUE(b->isMoving) << "nothing else would restart it";
}

// However a bot came to stand (for a statue, for a throw's pause), once it thaws it decides again,
// and a bot still standing for a statue keeps its way back: the cone moving off it.
TEST_F(BotTest, AThawedBotDecidesAgainWhetherFrozenInOrOutOfAStatuesView) {
  struct Case {
    const char* name;
    bool standForStatue;   // it stood in the cone when the ice hit
    bool coneLeftMeanwhile;  // the cone turned off it while it was frozen
    float fovAtThaw;       // its stand-still percentage when it thaws
    bool standsAgain;      // the thaw's decision is to stand for the statue again
  } cases[] = {
      {"statue, cone gone while frozen", true, true, 99, false},
      {"statue, still in the cone, walks on", true, false, 0, false},
      {"statue, still in the cone, stands again", true, false, 99, true},
      {"out of view, frozen in a throw's pause", false, false, 99, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    StatueRig statue = Statue();
    Vec3 at = statue.view->transform().position() + (c.standForStatue ? Vec3(0, 0, 5) : Vec3(0, 0, -6));
    auto* b = Bot(at);
    Values(b, 0, 0, 100, 0, 99);
    Run(0.1f);
    if (c.standForStatue) {
      ASSERT_EQ(b->myAiBrain->state(), AiStates::FovDetect);
    } else {
      b->myAiBrain->SetState(AiStates::Firing);
      b->DisableMovement(0.5f);  // as a throw does
    }
    ASSERT_FALSE(b->isMoving);
    b->OnIceBombHit(0, 1.f, nullptr);
    ASSERT_TRUE(b->isFrozen);
    if (c.coneLeftMeanwhile) TurnAway(statue, 90);
    Run(0.6f);
    EXPECT_FALSE(b->isMoving) << "frozen bots stay put";
    b->myAiBrain->myBrainValues.fovDetectProbability = c.fovAtThaw;
    Run(0.5f);
    ASSERT_FALSE(b->isFrozen);
    if (c.standsAgain) {
      EXPECT_EQ(b->myAiBrain->state(), AiStates::FovDetect);
      EXPECT_FALSE(b->isMoving);
      TurnAway(statue, 90);
      Run(0.05f);
    } else {
      EXPECT_NE(b->myAiBrain->state(), AiStates::FovDetect);
    }
    EXPECT_TRUE(b->isMoving) << "a living bot always finds its way back to deciding";
    b->gameObject().SetActive(false);
    statue.guard->gameObject().SetActive(false);
    Run(0.05f);
  }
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
  pf->FovEvents.clear();  // the range announces again when the scene goes, after `announced` is gone
}
