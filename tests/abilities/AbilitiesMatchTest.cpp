/*
 * Loads a whole match and checks that abilities arrive where they belong. The test picks an
 * ability in the player profile, loads the scene, and then compares three sources: the objects in
 * the scene, the events in an in-memory analytics service and the drawn list of bot abilities.
 * Process-wide state, the analytics service and the game manager instance, is set up before the
 * runtime exists and cleared after it is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "abilities/Abilities.h"
#include "abilities/BotAbilitiesSO.h"
#include "abilities/DeflectBombs.h"
#include "abilities/PullNearbyBombs.h"
#include "architecture/db/DBInt.h"
#include "bots/BotHandler.h"
#include "combatants/Controller.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Prefs.h"
#include "match/GameManager.h"
#include "match/LevelData.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/MatchScene.h"
#include "scenes/templates/BotsTemplates.h"
#include "support/QuietMatch.h"
#include "services/AnalyticsService.h"

using namespace engine;

namespace {

// Compares by dynamic type: the cast gives null for an ability of another class, which converts to
// false.
bool Carries(IAbility* a, AbilityType type) {
  switch (type) {
    case AbilityType::MoreDamage: return dynamic_cast<MoreDamage*>(a);
    case AbilityType::CarryMoreBombs: return dynamic_cast<CarryMoreBombs*>(a);
    case AbilityType::DeflectBombs: return dynamic_cast<DeflectBombs*>(a);
    case AbilityType::HealthRegenerate: return dynamic_cast<HealthRegenerate*>(a);
    case AbilityType::MoreImpactRange: return dynamic_cast<MoreImpactRange*>(a);
    case AbilityType::PullNearbyBombs: return dynamic_cast<PullNearbyBombs*>(a);
    case AbilityType::None: return false;
  }
  return false;
}

// The level's ability draw reaches its first bots, and the profile's ability reaches the human.
TEST(AbilitiesMatchTest, MatchSceneEquipsTheDrawnBotAbilitiesAndTheProfileAbility) {
  ScopedPrefStore prefs;
  // The static instance can outlive a runtime, so one left by an earlier test is dropped before
  // the scene provides its own.
  GameManager::Instance.reset();
  auto analytics = std::make_shared<services::MemoryAnalyticsService>();
  services::SetAnalytics(analytics);
  {
    // Lives in an inner scope, so that the runtime is torn down before its analytics service is
    // removed below.
    Runtime rt;
    testsupport::PrepareQuietMatch(rt, 8, 5);
    // Chosen before the scene loads, so that the match starts with it.
    rt.assets().Get<PlayerInventoryManager>("StartingProfile")->SetAbility(AbilityType::DeflectBombs);
    rt.scenes().LoadSceneNow("Blastara");
    rt.RunFrames(2);

    GameManager* gm = GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(gm->mainPlayer.get(), nullptr);
    auto* shield = gm->mainPlayer->gameObject().GetComponentInChildren<Shield>();
    ASSERT_NE(shield, nullptr);
    EXPECT_TRUE(shield->IsShieldActive());
    auto ids = analytics->DesignIds();
    // Exactly one event: equipping twice during start-up would fail here.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "Abilities:Equipped:DeflectBombs"), 1);

    const LevelInformation* level = rt.assets().Get<LevelData>("Levels")->GetLevel(8);
    const int armed = level->noOfBotsWithAbilites;
    ASSERT_GT(armed, 0);
    // Together with the check above, this makes sure that the loop below meets both armed and
    // unarmed bots.
    ASSERT_LT(armed, int(level->TypeOfAiToSpawn.size()));  // some bots go without
    auto so = rt.assets().Get<BotAbilitiesSO>(BotAbilitiesSO::kPath);
    ASSERT_EQ(so->GetBotsWithAbilityListCount(), armed);
    BotHandler* roster = gm->botHandler.get();
    ASSERT_EQ(roster->BotCount(), int(level->TypeOfAiToSpawn.size()));
    for (int i = 0; i < roster->BotCount(); ++i) {
      auto carried = roster->spawnedBots[size_t(i)]->gameObject().GetComponents<IAbility>();
      // The list is matched by index: with 3 abilities for 5 bots, bots 0 to 2 carry one each and
      // bots 3 and 4 none.
      if (i < armed) {
        ASSERT_EQ(carried.size(), 1u) << "bot " << i;
        EXPECT_TRUE(Carries(carried[0], so->GetAbilityValue(i))) << "bot " << i;
      } else {
        EXPECT_TRUE(carried.empty()) << "bot " << i;
      }
    }
  }
  services::SetAnalytics(nullptr);
  GameManager::Instance.reset();
}

}  // namespace
