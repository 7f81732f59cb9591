/*
 * Exercises the player by calling its handlers directly and then reading health, speeds, flags and
 * the match state. Time moves only when a test runs frames, so cooldowns, thaws, burst throws and
 * the delayed end of the match are checked by running to just before or just after the moment they
 * are due. Level and onboarding values are set before the player is built, so its start-up sees
 * them. Tests that land explosive hits first run past the opening protection, which would
 * otherwise swallow the hit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PlayerFixture.h"
#include "architecture/events/GameEventWithParam.h"
#include "bombs/BombCollection.h"
#include "bombs/WeaponController.h"
#include "bots/FieldView.h"
#include "combatants/AnimatorController.h"
#include "combatants/HealingCollectableItem.h"
#include "combatants/IceCubeVfx.h"
#include "combatants/HealthManager.h"
#include "combatants/SprintBooster.h"
#include "combatants/ThirdPersonController.h"
#include "combatants/LocomotionInputs.h"
#include "engine/animation/Animator.h"
#include "input/SprintButton.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventoryManager.h"

namespace playertest {
using namespace engine;

namespace {
// A bomb owner that counts the health it regains for the kill.
class Killer : public scenes::SparringCombatant {};
}  // namespace

TEST_F(PlayerTest, ExplosiveAndBulletHitsCostTenUpToLevelThreeAndTheFullDamageAfter) {
  struct Case {
    int level;
    bool bullet;
    float damage;
    float expectedLoss;
  };
  // Levels 3 and 4 straddle the limit: the same 40 damage costs 10 at level 3 and the full 40 at
  // level 4. The bullet rows show that both kinds of hit follow one rule.
  const Case cases[] = {{1, false, 40, 10}, {3, false, 40, 10}, {3, true, 25, 10}, {4, false, 40, 40}, {7, true, 25, 25}};
  for (const Case& c : cases) {
    level->Value = c.level;
    PlayerController* p = Player();
    Run(2.1f);  // past the protection of the first seconds
    // The loss is measured as a difference, so the case does not depend on how much health the
    // player starts with.
    float before = p->myHealthManager->PlayerHealth;
    p->OnExplosiveBombHit(c.damage, c.bullet, nullptr);
    EXPECT_FLOAT_EQ(before - p->myHealthManager->PlayerHealth, c.expectedLoss)
        << "level " << c.level << (c.bullet ? " bullet" : " bomb");
    // Each case gets a new player, so no lost health or running cooldown carries over. The extra
    // frame lets the removal take effect before the next one is built.
    rt.Destroy(&p->gameObject());
    rt.RunFrames(1);
  }
}

TEST_F(PlayerTest, HitCooldownDropsTheSecondExplosiveHitButNotAnIceHit) {
  PlayerController* p = Player();
  Run(2.1f);
  HealthManager* hm = p->myHealthManager;
  const float full = hm->PlayerHealth;
  p->OnExplosiveBombHit(30, false, nullptr);
  // The hit costs its full 30 and not 10, so the fixture's default level lies above three.
  EXPECT_FLOAT_EQ(hm->PlayerHealth, full - 30);
  Run(1.f);
  p->OnExplosiveBombHit(30, false, nullptr);
  EXPECT_FLOAT_EQ(hm->PlayerHealth, full - 30) << "inside the 2 s cooldown";
  // This lands 1 s after the first hit, inside its cooldown. Only the first hit and this one
  // count, 30 + 15 = 45.
  p->OnIceBombHit(15, 1.f, nullptr);
  EXPECT_FLOAT_EQ(hm->PlayerHealth, full - 45) << "ice hits have no cooldown";
  EXPECT_TRUE(p->isFreeze);
  // The shield also drops explosive hits, once the cooldown is over.
  Run(2.5f);
  // By now 3.5 s have passed since the hit that counted, so the cooldown cannot be what drops the
  // next one; only the shield can.
  p->isShieldActive = true;
  p->OnExplosiveBombHit(30, false, nullptr);
  EXPECT_FLOAT_EQ(hm->PlayerHealth, full - 45);
}

TEST_F(PlayerTest, SprintDoublesBothSpeedsAndRestoresTheDefaultAndIsIgnoredWhileFrozen) {
  PlayerController* p = Player();
  ThirdPersonController* tpc = p->thirdPersonController.get();
  ASSERT_NE(tpc, nullptr);
  WeaponController* wc = p->myWeaponController;
  // All three speeds start equal, so doubling reads as exactly 10 and any return to the default as
  // exactly 5.
  p->defaultSpeed = 5;
  tpc->MoveSpeed = tpc->SprintSpeed = 5;
  // Sprinting also scales the throw speed by 1.1. The starting multiplier is read here so that the
  // check holds whatever the rig sets.
  const float throwBase = wc->speedMultiplier;
  p->TogglePlayerSprint(true);
  EXPECT_FLOAT_EQ(tpc->MoveSpeed, 10);
  EXPECT_FLOAT_EQ(tpc->SprintSpeed, 10);
  EXPECT_NEAR(wc->speedMultiplier, throwBase * 1.1f, 1e-5f);
  EXPECT_TRUE(p->SprintTrailParticle->gameObject().activeSelf());
  p->TogglePlayerSprint(true);  // a repeated start does not compound
  EXPECT_FLOAT_EQ(tpc->MoveSpeed, 10);
  p->TogglePlayerSprint(false);
  EXPECT_FLOAT_EQ(tpc->MoveSpeed, 5);
  EXPECT_FLOAT_EQ(tpc->SprintSpeed, 5);
  EXPECT_NEAR(wc->speedMultiplier, throwBase, 1e-5f);
  EXPECT_FALSE(p->SprintTrailParticle->gameObject().activeSelf());

  // The freeze comes first here, so the sprint must be refused outright: neither the speeds nor
  // the throw multiplier may move.
  p->FreezeCharacter();
  p->TogglePlayerSprint(true);
  EXPECT_FLOAT_EQ(tpc->MoveSpeed, 5);
  EXPECT_FALSE(p->isSprinting());
  EXPECT_NEAR(wc->speedMultiplier, throwBase, 1e-5f);
  p->UnFreezeCharacter();

  // A sprint that ends during a freeze still restores the walking speed.
  p->TogglePlayerSprint(true);
  // The sprint is on when the freeze begins and is switched off before the thaw. If the thaw put
  // back the speed found at freezing, the player would be left walking at 10.
  p->FreezeCharacter();
  p->TogglePlayerSprint(false);
  p->UnFreezeCharacter();
  EXPECT_FLOAT_EQ(tpc->MoveSpeed, 5);
  EXPECT_NEAR(wc->speedMultiplier, throwBase, 1e-5f);
}

TEST_F(PlayerTest, RegularMatchRegistersAndTakesTheSelectedCharactersStats) {
  GameManager* gm = Match();
  auto catalogue = rt.assets().Get<CharactersData>("Characters");
  const int character = 0;
  // Powers are indexed from 0, so the last one is the count minus one. The highest level is chosen
  // so that using level 0 by mistake shows wherever the two differ.
  const int top = catalogue->GetCharacterTotalPowers(character) - 1;
  const PowerUps& stats = catalogue->GetPowerUp(character, top);
  const float base = catalogue->GetPowerUp(character, 0).bombRange;
  auto profile = std::make_shared<PlayerInventoryManager>();
  profile->playerInventory.selectedCharacter = {character, top};
  profile->playerInventory.characters = {{character, top}};

  PlayerController* p = scenes::BuildPlayer(rt, {0, 0.05f, 0});
  // The profile must be in place before the first frames run, because the player looks up its
  // selected character during them.
  p->playerInventoryManager = profile;
  // Taken before any frame, since start-up rescales the cone and the check needs the original
  // size.
  const Vec3 fovScale = p->playerFov->transform().localScale();
  rt.RunFrames(2);
  ASSERT_EQ(gm->players.size(), 1u);
  EXPECT_EQ(gm->players[0].player.get(), p);
  EXPECT_EQ(gm->mainPlayer.get(), p);
  ASSERT_TRUE(p->powerUps.has_value());
  EXPECT_EQ(*p->powerUps, stats);
  EXPECT_FLOAT_EQ(p->defaultSpeed, stats.speed);
  EXPECT_FLOAT_EQ(p->thirdPersonController->MoveSpeed, stats.speed);
  EXPECT_FLOAT_EQ(p->thirdPersonController->SprintSpeed, stats.speed);
  EXPECT_FLOAT_EQ(p->myHealthManager->PlayerHealth, float(stats.health));
  EXPECT_FLOAT_EQ(p->myHealthManager->defaultHealth, float(stats.health));
  EXPECT_FLOAT_EQ(p->myWeaponController->AdjustSpeed, stats.bombRange);
  EXPECT_FLOAT_EQ(p->getStaminaValue(), stats.stamina);
  EXPECT_FLOAT_EQ(p->getStaminaCoolDownValue(), stats.staminaCoolDown);
  // The cone grows by the range gained over level 0. With a base of 4 and a range of 5 the factor
  // is 1 + 1 / 4 = 1.25, applied to x and z.
  const float widen = 1 + (stats.bombRange - base) / base;
  EXPECT_NEAR(p->playerFov->transform().localScale().x, fovScale.x * widen, 1e-4f);
  EXPECT_NEAR(p->playerFov->transform().localScale().z, fovScale.z * widen, 1e-4f);
}

TEST_F(PlayerTest, ViewConeWidensByTheRangeGainOverTheBaseLevel) {
  // The result is a percentage: going from 4 to 5 gains 1 on a base of 4, which is 25. A base of 0
  // gives 0, where the plain formula would divide by zero.
  EXPECT_FLOAT_EQ(PlayerController::RangeIncreasePercentage(4, 5), 25);
  EXPECT_FLOAT_EQ(PlayerController::RangeIncreasePercentage(4, 4), 0);
  EXPECT_FLOAT_EQ(PlayerController::RangeIncreasePercentage(0, 5), 0) << "no base range, no widening";
}

TEST_F(PlayerTest, OnboardingMatchKeepsTheEditorStatsAndDoesNotRegister) {
  GameManager* gm = Match();
  // A match exists here, so the empty player list below comes from the onboarding value and not
  // from a missing manager.
  onBoarding->Value = 2;
  PlayerController* p = Player();
  EXPECT_TRUE(gm->players.empty());
  EXPECT_FALSE(p->powerUps.has_value());
  EXPECT_FLOAT_EQ(p->getStaminaValue(), 2.f);
  EXPECT_FLOAT_EQ(p->getStaminaCoolDownValue(), 3.1f);
  EXPECT_FLOAT_EQ(p->thirdPersonController->MoveSpeed, p->defaultSpeed);
}

TEST_F(PlayerTest, PickupArmsAndRaisesTheFireButtonAndABurstDisarmsAfterTheLastThrow) {
  Ground();
  PlayerController* p = Player();
  std::vector<bool> fireButton;
  // Keeps every value the event raises, in order, so that extra or missing raises show up as well
  // as wrong ones.
  p->onPlayerFireBtnStatus->Handler.Subscribe([&](bool on) { fireButton.push_back(on); });
  p->PlayerFire();  // nothing in hand: nothing leaves
  EXPECT_EQ(p->myWeaponController->bomb.get(), nullptr);

  p->bombsToEquip = 2;
  p->OnWeaponEquiped(BombTypes::Ice);
  EXPECT_TRUE(p->IsWeaponEquiped());
  EXPECT_TRUE(p->_playerAnimator->animator->GetBool("HoldBomb"));
  // Exactly one entry is expected, which also shows that the empty-handed PlayerFire above raised
  // nothing.
  ASSERT_EQ(fireButton, std::vector<bool>{true});
  Run(0.3f);
  p->PlayerFire();
  GameObject* first = p->myWeaponController->bomb.get();
  ASSERT_NE(first, nullptr);
  // With two bombs equipped, the first throw leaves at once and takes the count from 2 to 1. The
  // player stays armed until the second throw brings it to 0.
  EXPECT_EQ(p->casheBombsEquip, 1);
  EXPECT_TRUE(p->IsWeaponEquiped());
  Run(0.3f);  // the second throw follows 0.25 s later
  EXPECT_NE(p->myWeaponController->bomb.get(), first);
  EXPECT_FALSE(p->IsWeaponEquiped());
  EXPECT_EQ(p->casheBombsEquip, 0);
  EXPECT_FALSE(fireButton.back());
}

TEST_F(PlayerTest, IceKillWhileHoldingABombDisarmsRanksAndEndsTheMatchHalfASecondLater) {
  GameManager* gm = Match();
  Killer* killer = nullptr;
  {
    ConstructionScope scope(rt);
    auto* go = rt.CreateObject("Bot");
    go->transform().SetPosition({5, 0, 0});
    killer = go->AddComponent<Killer>();
    scenes::AttachCombatantRig(*go, {1, 0, 0});
  }
  PlayerController* p = Player();
  // The bot is listed by hand. Together with the human that makes two players, so availableRank
  // starts at 2 and the human, falling first, is ranked 2.
  gm->players.push_back({killer, 0});
  gm->availableRank = int(gm->players.size());
  killer->healthRegeneratePercentage = 25;
  killer->myHealthManager->PlayerHealth = 40;
  p->OnWeaponEquiped(BombTypes::Regular);
  // Health of 5 makes the 10-point ice hit fatal. No wait comes before it, because the opening
  // protection does not hold back ice as it does explosive hits.
  p->myHealthManager->PlayerHealth = 5;
  p->OnIceBombHit(10, 3.f, killer);
  EXPECT_TRUE(p->killed);
  EXPECT_FALSE(p->IsWeaponEquiped());
  EXPECT_FALSE(p->_playerAnimator->animator->GetBool("HoldBomb"));
  EXPECT_FALSE(p->isFreeze) << "a fatal ice hit does not freeze";
  // From 40 the killer rises to 50: the gain of 10 is 25 percent of 40.
  EXPECT_FLOAT_EQ(killer->myHealthManager->PlayerHealth, 50) << "the killer regains a quarter";
  EXPECT_EQ(gm->GetPlayer()->playerRank, 2) << "two still standing when the human fell";
  EXPECT_FALSE(p->thirdPersonController->enabled());
  // The two checks bracket the half-second delay: still running at 0.4 s, over by 0.6 s.
  Run(0.4f);
  EXPECT_FALSE(gm->HasGameEnded());
  Run(0.2f);
  EXPECT_TRUE(gm->HasGameEnded());
  // A later hit does not report a second death.
  Run(2.1f);
  // The 2.1 s before this rule out the hit cooldown. A second death would heal the killer again,
  // so its health staying at 50 shows none was reported.
  p->OnExplosiveBombHit(50, false, killer);
  EXPECT_FLOAT_EQ(killer->myHealthManager->PlayerHealth, 50);
}

TEST_F(PlayerTest, FreezeStopsTheBodyAndTheThawGivesItBack) {
  PlayerController* p = Player();
  p->OnIceBombHit(5, 1.f, nullptr);
  EXPECT_TRUE(p->isFreeze);
  EXPECT_FALSE(p->playerControls);
  EXPECT_FALSE(p->thirdPersonController->enabled());
  EXPECT_TRUE(p->iceCubeVfx->iceCubeVfx->activeSelf());
  // An animator speed of 0 holds the body in its current pose; the thaw sets it back to 1.
  EXPECT_FLOAT_EQ(p->_playerAnimator->animator->speed, 0);
  Run(1.1f);
  EXPECT_FALSE(p->isFreeze);
  EXPECT_TRUE(p->playerControls);
  EXPECT_TRUE(p->thirdPersonController->enabled());
  EXPECT_FALSE(p->iceCubeVfx->iceCubeVfx->activeSelf());
  EXPECT_FLOAT_EQ(p->_playerAnimator->animator->speed, 1);

  // Killed while frozen: the thaw that follows does not stand the body up again.
  p->OnIceBombHit(5, 5.f, nullptr);
  Run(2.1f);  // still frozen, past the hit cooldown
  ASSERT_TRUE(p->isFreeze);
  // With 1 health left the next hit is sure to kill, while about 2.9 s of the 5 s freeze still
  // remain.
  p->myHealthManager->PlayerHealth = 1;
  p->OnExplosiveBombHit(50, false, nullptr);
  ASSERT_TRUE(p->killed);
  // This brings the time since the freeze to 5.3 s, so the thaw has come. It clears the freeze
  // flag but must leave the controls and the body's movement off.
  Run(3.2f);
  EXPECT_FALSE(p->isFreeze);
  EXPECT_FALSE(p->thirdPersonController->enabled());
  EXPECT_FALSE(p->playerControls);
}

TEST_F(PlayerTest, SecondOnboardingLevelHitsCostTenAtStepFourElseFiftyAndTheScriptedHitHoldsOff) {
  FakeOnBoarding onboarding;
  PlayerOnBoardingLink::Instance = &onboarding;
  onBoarding->Value = 2;
  PlayerController* p = Player();
  p->myHealthManager->PlayerHealth = 100;
  Run(2.1f);
  // At any step but the fourth the cost is a flat 50, whatever damage is passed in; here 5 is
  // passed and health drops from 100 to 50.
  onboarding.step = 2;
  p->OnExplosiveBombHit(5, false, nullptr);
  EXPECT_FLOAT_EQ(p->myHealthManager->PlayerHealth, 50);
  EXPECT_EQ(analytics->DesignIds(), std::vector<std::string>{"Tutorial:HitDamge"});
  EXPECT_TRUE(p->playerHitOnce);
  EXPECT_EQ(rt.FindObjectsOfType<HealingCollectableItem>().size(), onboarding.kits.size());
  Run(2.1f);
  // The cooldown is over, so it is playerHitOnce that drops this hit.
  p->OnExplosiveBombHit(5, false, nullptr);
  EXPECT_FLOAT_EQ(p->myHealthManager->PlayerHealth, 50) << "held off until a kit is taken";
  // Taking the kit clears the flag and restores 50, bringing health back to 100.
  p->OnHealthCollected(50);
  EXPECT_FALSE(p->playerHitOnce);
  EXPECT_EQ(onboarding.calls.back(), "LevelTwoStepFour");
  onboarding.step = 4;
  // No wait is needed, because the hit that was held off did not restart the cooldown. Step four
  // costs 10 and not the 40 passed in, so 100 becomes 90, and the flag stays clear.
  p->OnExplosiveBombHit(40, false, nullptr);
  EXPECT_FLOAT_EQ(p->myHealthManager->PlayerHealth, 90);
  EXPECT_FALSE(p->playerHitOnce);
}

TEST_F(PlayerTest, ArmedAimRestsAheadAndFollowsTheFirstBotInRange) {
  Ground();
  PlayerController* p = Player();
  p->OnWeaponEquiped(BombTypes::Regular);
  Run(0.1f);
  WeaponController* wc = p->myWeaponController;
  EXPECT_NEAR(wc->_distance, scenes::kPlayerViewRadius * 0.85f, 0.3f) << "rests at the front of the range";
  scenes::SparringCombatant* bot = nullptr;
  {
    ConstructionScope scope(rt);
    auto* go = rt.CreateObject("Bot");
    go->transform().SetPosition({3, 0, 0});
    bot = go->AddComponent<scenes::SparringCombatant>();
    scenes::AttachCombatantRig(*go, {1, 0, 0});
  }
  Run(0.2f);
  auto* range = dynamic_cast<PlayerFieldOfView*>(p->playerFov.get());
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->currentTarget(), &bot->gameObject());
  // The bot stands 3 units from the player along x, so the throw distance shrinks from the resting
  // 0.85 of the view radius to about 3.
  EXPECT_NEAR(wc->_distance, 3.f, 0.3f) << "the arc now ends at the bot";
}

TEST_F(PlayerTest, ADeadPlayerNeitherSprintsJumpsThrowsNorPicksUp) {
  Ground();
  Match();
  PlayerController* p = Player();
  SpeedBooster* booster = BuildSprintButton(rt, nullptr, p, onBoarding);
  Run(2.1f);  // past the hit cooldown
  // Sprinting, a burst of three under way, when the fatal hit lands.
  p->TogglePlayerSprint(true);
  ASSERT_TRUE(p->SprintTrailParticle->gameObject().activeSelf());
  // One of the three bombs leaves before the fatal hit, so two throws are still pending when the
  // player dies.
  p->MoreBombsToEquip(3);
  p->OnWeaponEquiped(BombTypes::Regular);
  Run(0.3f);
  p->PlayerFire();
  // Kept only to compare with later values and not to be followed, because the bomb may be
  // destroyed in the meantime.
  GameObject* first = p->myWeaponController->bomb.get();
  ASSERT_NE(first, nullptr);
  p->myHealthManager->PlayerHealth = 1;
  p->OnExplosiveBombHit(50, false, nullptr);
  ASSERT_TRUE(p->killed);
  EXPECT_TRUE(p->isKilled) << "others see the body as down";
  EXPECT_FALSE(p->isSprinting()) << "the sprint ends with the player";
  EXPECT_FALSE(p->SprintTrailParticle->gameObject().activeSelf());
  const Vec3 body = p->transform().position();

  // Long enough for both pending throws, which would have followed at 0.25 s intervals.
  Run(0.6f);
  // The first bomb may have landed and gone by now; what must not exist is a second one.
  auto noNewBomb = [&] {
    GameObject* now = p->myWeaponController->bomb.get();
    return now == nullptr || now == first;
  };
  EXPECT_TRUE(noNewBomb()) << "the rest of the burst never leaves";
  // What the controls still try afterwards.
  booster->Sprint();
  EXPECT_FALSE(p->isSprinting());
  EXPECT_FALSE(p->SprintTrailParticle->gameObject().activeSelf());
  EXPECT_TRUE(booster->IsReady()) << "a press that cannot sprint spends nothing";
  // Sets the jump flag directly, past any input device, so that only the player's own state can
  // stop the jump.
  p->GetComponent<LocomotionInputs>()->jump = true;
  // The pad appears exactly where the body lies, so a pickup would happen during the next run if
  // the dead could still collect.
  GameObject* padGo = Templates::Instantiate(scenes::combat_paths::RegularPad, Placement{body, {}});
  auto* pad = padGo->GetComponent<BombCollection>();
  Run(0.6f);
  EXPECT_NEAR(p->transform().position().y, body.y, 0.05f) << "no jump";
  EXPECT_TRUE(pad->IsFull()) << "a pad under the body stays full";
  EXPECT_FALSE(p->IsWeaponEquiped());
  p->PlayerFire();
  EXPECT_TRUE(noNewBomb());
}

TEST_F(PlayerTest, ABotKilledInRangeLeavesTheAimTheFrameItFalls) {
  Ground();
  Match();
  PlayerController* p = Player();
  p->OnWeaponEquiped(BombTypes::Regular);
  auto bot = [&](Vec3 at) {
    ConstructionScope scope(rt);
    auto* go = rt.CreateObject("Bot");
    go->transform().SetPosition(at);
    auto* c = go->AddComponent<scenes::SparringCombatant>();
    scenes::AttachCombatantRig(*go, {1, 0, 0});
    return c;
  };
  // The bots stand in different directions at 3 and 4.5 units, both in range. The test does not
  // assume which one is aimed at first.
  scenes::SparringCombatant* bots[] = {bot({3, 0, 0}), bot({0, 0, -4.5f})};
  Run(0.2f);
  auto* range = dynamic_cast<PlayerFieldOfView*>(p->playerFov.get());
  ASSERT_NE(range, nullptr);
  ASSERT_EQ(range->enemiesInFov.size(), 2u);
  WeaponController* wc = p->myWeaponController;
  // Kill whichever is aimed at, then the other: each time the aim moves on in the same frame,
  // to the bot still standing and then back to the front of the range.
  for (int kill = 0; kill < 2; ++kill) {
    SCOPED_TRACE(kill);
    auto* aimed = range->currentTarget();
    ASSERT_NE(aimed, nullptr);
    auto* victim = aimed->GetComponent<scenes::SparringCombatant>();
    victim->myHealthManager->PlayerHealth = 1;
    victim->OnExplosiveBombHit(50, false, p);
    ASSERT_TRUE(victim->isKilled);
    // The body stays active, so the aim has to leave it because of the death and not because the
    // object disappeared.
    ASSERT_TRUE(victim->gameObject().activeInHierarchy()) << "the body lies there a while";
    // After the first kill the other bot is expected: if bot 0 was aimed at, that is bot 1, and
    // the reverse. After the second there is no target.
    GameObject* next = kill == 0 ? &bots[aimed == &bots[0]->gameObject() ? 1 : 0]->gameObject() : nullptr;
    // Read before any frame runs, so the dead bot must already be out of the answer.
    EXPECT_EQ(range->currentTarget(), next);
    rt.RunFrames(1);
    const Vec3 expected = next ? next->transform().position() : range->defaultTargetAnchor->position();
    EXPECT_LT(glm::distance(range->targetToFireAt, expected), 1e-3f);
    Run(0.1f);
    // Heights are zeroed because the throw distance is measured along the ground. The far bot
    // gives about 4.5, and with no bot left the resting distance applies again.
    const float reach = next ? glm::distance(Vec3(next->transform().position().x, 0, next->transform().position().z),
                                             Vec3(p->transform().position().x, 0, p->transform().position().z))
                             : scenes::kPlayerViewRadius * 0.85f;
    EXPECT_NEAR(wc->_distance, reach, 0.3f) << "the arc ends at the new aim";
  }
}

}  // namespace playertest
