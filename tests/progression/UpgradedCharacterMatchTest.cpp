/*
 * Plays the same short match twice, once with character 0 at its first level and once at its last,
 * to show that upgrades reach the field. PlayWithLevel raises the profile, loads the scene, waits
 * for the match to start and reads the stats from the human's combatant before walking it forward.
 * The test compares those figures with the catalogue and the two walked distances with the ratio
 * of the speeds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "combatants/HealthManager.h"
#include "combatants/LocomotionInputs.h"
#include "combatants/PlayerController.h"
#include "bombs/WeaponController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Prefs.h"
#include "match/GameManager.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventoryManager.h"
#include "services/AnalyticsService.h"
#include "support/QuietMatch.h"

using namespace engine;

namespace {

// What one match yields; the distance is in metres.
struct Figures {
  float health = 0, range = 0, stamina = 0, walked = 0;
};

// One match with character 0 raised `levels` times: what the human's combatant has, and how far
// it walks in one second of holding forward.
Figures PlayWithLevel(int levels) {
  // A new store for each call, so the second match does not start from the levels raised in the
  // first.
  ScopedPrefStore prefs;
  // The instance is static and outlives a single call, so it is cleared before the next match is
  // set up.
  GameManager::Instance.reset();
  services::SetAnalytics(std::make_shared<services::MemoryAnalyticsService>());
  Figures f;
  {
    Runtime rt;
    testsupport::PrepareQuietMatch(rt, 1, 3);
    auto profile = rt.assets().Get<PlayerInventoryManager>("StartingProfile");
    for (int i = 0; i < levels; ++i) profile->UpdatePowerIndex(0);
    // Selecting after the upgrades makes the selection take the owned character's raised level.
    // Both have to happen before the scene loads.
    profile->UpdateCurrentCharacter(0);
    rt.scenes().LoadSceneNow("Blastara");
    int started = 0;
    testsupport::RunUntilMatchStart(rt, started, 10);
    GameManager* gm = GameManager::Instance.get();
    if (!gm || !gm->mainPlayer.get()) {
      ADD_FAILURE() << "no human in the match";
      return f;
    }
    auto* p = dynamic_cast<PlayerController*>(gm->mainPlayer.get());
    if (!p) {
      ADD_FAILURE() << "the human is not a PlayerController";
      return f;
    }
    f.health = p->myHealthManager->PlayerHealth;
    f.range = p->myWeaponController->AdjustSpeed;
    f.stamina = p->getStaminaValue();
    auto* in = p->GetComponent<LocomotionInputs>();
    const Vec3 from = p->transform().position();
    for (int i = 0; i < 60; ++i) {
      // Set again before every step, so the input stays forward for the full 60 steps of 1/60
      // second.
      in->move = {0, 1};
      rt.Step(1.f / 60);
    }
    Vec3 d = p->transform().position() - from;
    // Only x and z count, so a change in height does not add to the distance.
    f.walked = std::sqrt(d.x * d.x + d.z * d.z);
  }
  services::SetAnalytics(nullptr);
  return f;
}

TEST(UpgradedCharacterMatch, AnUpgradedCharacterPlaysWithItsHigherLevelsStats) {
  Runtime rt;
  auto cat = rt.assets().Get<CharactersData>("Characters");
  // Levels count from 0, so the last one is the total less one.
  const int top = cat->GetCharacterTotalPowers(0) - 1;
  const PowerUps& base = cat->GetPowerUp(0, 0);
  const PowerUps& best = cat->GetPowerUp(0, top);
  ASSERT_GT(best.speed, base.speed);

  Figures low = PlayWithLevel(0), high = PlayWithLevel(top);
  std::printf("walked %.3f m at level 0, %.3f m at level %d\n", low.walked, high.walked, top + 1);
  EXPECT_FLOAT_EQ(low.health, float(base.health));
  EXPECT_FLOAT_EQ(high.health, float(best.health));
  EXPECT_FLOAT_EQ(low.range, base.bombRange);
  EXPECT_FLOAT_EQ(high.range, best.bombRange);
  EXPECT_FLOAT_EQ(low.stamina, base.stamina);
  EXPECT_FLOAT_EQ(high.stamina, best.stamina);
  // The walk itself is faster by about the ratio of the speeds (the start of the walk ramps up).
  ASSERT_GT(low.walked, 1.f);
  // A ratio is compared because the distances also contain the ramp-up; the tolerance of 0.05
  // leaves room for it.
  EXPECT_NEAR(high.walked / low.walked, best.speed / base.speed, 0.05f) << low.walked << " m against " << high.walked << " m";
}

}  // namespace
