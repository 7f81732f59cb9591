#include <fstream>

#include "bombs/WeaponController.h"
#include "bots/NPCBrain.h"
#include "bots/NPCMovement.h"
#include "combatants/HealingCollectableItem.h"
#include "combatants/HealthManager.h"
#include "engine/core/Assets.h"
#include "onboarding/OnBoardingFixture.h"
#include "onboarding/LoadOnBoardingScene.h"
#include "onboarding/OnBoardingLayout.h"
#include "engine/ui/Ui.h"
#include "storage/TempDir.h"

// Any explosive hit fells a tutorial bot, whatever its damage; a second hit on the fallen bot
// changes nothing. In level 2 it leaves a kit and goes two seconds later.
TEST_F(OnBoardingTest, ATutorialBotFallsToAnyExplosiveHitAndOnlyOnce) {
  OnBoardingManager* m = Load(2);
  ASSERT_NE(m, nullptr);
  NPCTutorialController& bot = *m->aiBotsToMove[0];
  ASSERT_EQ(bot.myHealthManager->PlayerHealth, 100);
  bot.OnExplosiveBombHit(1, false, nullptr);
  EXPECT_TRUE(bot.isKilled);
  EXPECT_LE(bot.myHealthManager->PlayerHealth, 0);
  const float health = bot.myHealthManager->PlayerHealth;
  analytics->Clear();
  bot.OnExplosiveBombHit(50, false, m->mainPlayer.get());
  EXPECT_EQ(bot.myHealthManager->PlayerHealth, health);
  EXPECT_EQ(Tutorial(), std::vector<std::string>{});
  rt.RunFrames(60 * 2 + 5);
  EXPECT_FALSE(bot.gameObject().activeSelf());
  EXPECT_EQ(rt.FindObjectsOfType<HealingCollectableItem>().size(), 1u);
}

// An armed bot whose hit check fails plays the throw but keeps its bomb; one whose check passes
// throws it at whoever stepped into its volume.
TEST_F(OnBoardingTest, AnArmedTutorialBotThrowsOnlyWhenItsHitCheckPasses) {
  for (float hit : {0.f, 100.f}) {
    SCOPED_TRACE(hit);
    OnBoardingManager* m = Load(2);
    rt.RunFrames(30);  // past the weapon's cool-down from the start
    NPCTutorialController& bot = *m->aiBotsToMove[1];
    bot.myAiBrain->myBrainValues.hit = hit;
    bot.OnWeaponEquiped(BombTypes::Regular);
    ASSERT_TRUE(bot.Armed());
    auto* volume = bot.GetComponentInChildren<OnBoardingDetectPlayers>(true);
    ASSERT_NE(volume, nullptr);
    volume->Fire(m->mainPlayer->gameObject());
    EXPECT_EQ(bot.Armed(), hit == 0.f);
    EXPECT_EQ(volume->throwsMade, hit == 0.f ? 0 : 1);
  }
}

// A chasing bot that loses its bomb stops at the next 0.2 s tick, without the random walk; one
// whose chase time runs out armed walks off at random.
TEST_F(OnBoardingTest, AChaseEndsWithTheBombOrWithTheTime) {
  OnBoardingManager* m = Load(2);
  NPCTutorialController& bot = *m->aiBotsToMove[2];
  bot.myAiBrain->myBrainValues.chaseTime = 3;
  bot.OnWeaponEquiped(BombTypes::Regular);
  bot.MoveTowardsPlayer();
  EXPECT_TRUE(bot.isMoveTowardsPlayer);
  rt.RunFrames(20);
  const engine::Vec3 chased = bot.targetPoint;
  EXPECT_EQ(chased, m->mainPlayer->transform().position());
  bot.OnDisableWeapon();
  rt.RunFrames(13);  // past the next tick, still far from the player
  EXPECT_FALSE(bot.isMoveTowardsPlayer);
  EXPECT_EQ(bot.targetPoint, chased) << "no random walk after a lost bomb";

  bot.OnWeaponEquiped(BombTypes::Regular);
  bot.myAiBrain->myBrainValues.chaseTime = 0.5f;
  bot.MoveTowardsPlayer();
  // Held far from the player, so the chase cannot end by arriving.
  bot.npcMovement->StopAgent();
  rt.RunFrames(50);
  EXPECT_FALSE(bot.isMoveTowardsPlayer);
  EXPECT_TRUE(bot.isMoving) << "the time ran out armed: a random walk";
}

// A tutorial layout missing what the script uses is refused when it loads, naming the file and
// the field.
TEST(OnBoardingLayoutTest, ALayoutMissingWhatTheScriptUsesIsRefusedNamingFileAndField) {
  std::ifstream in(std::string(BLASTARA_ASSET_DIR) + "/data/OnBoarding.json");
  const nlohmann::json authored = nlohmann::json::parse(in);
  struct Case {
    const char* what;
    std::function<void(nlohmann::json&)> edit;
    const char* field;
  } cases[] = {
      {"pickup 4", [](nlohmann::json& j) { j["pickups"].erase(4); }, "pickups"},
      {"no pickups", [](nlohmann::json& j) { j.erase("pickups"); }, "pickups"},
      {"a level-1 spawn", [](nlohmann::json& j) { j["spawnPointsTOne"].erase(2); }, "spawnPointsTOne"},
      {"a level-2 spawn", [](nlohmann::json& j) { j["spawnPointsTTwo"] = nlohmann::json::array(); }, "spawnPointsTTwo"},
      {"the walking bot's target", [](nlohmann::json& j) { j.erase("specificTargetForBot"); }, "specificTargetForBot"},
      {"the bomb spot", [](nlohmann::json& j) { j.erase("bombOnBoardingPosition"); }, "bombOnBoardingPosition"},
      {"level 2's start", [](nlohmann::json& j) { j.erase("playerTargetPoint"); }, "playerTargetPoint"},
      {"a bad spawn", [](nlohmann::json& j) { j["spawnPointsTTwo"][1] = "north"; }, "spawnPointsTTwo[1]"},
      {"the kits", [](nlohmann::json& j) { j["onBoardingHealingKitsPosition"] = nlohmann::json::array(); },
       "onBoardingHealingKitsPosition"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testutil::TempDir dir;
    std::filesystem::create_directories(dir.path() / "data");
    nlohmann::json j = authored;
    c.edit(j);
    std::ofstream(dir.path() / "data" / "OnBoarding.json") << j.dump(1);
    engine::Runtime rt(engine::Runtime::Options{1, dir.path()});
    try {
      rt.assets().Get<OnBoardingLayout>(OnBoardingLayout::kPath);
      ADD_FAILURE() << "loaded";
    } catch (const engine::AssetError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find("OnBoarding.json"), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.field), std::string::npos) << msg;
    }
  }
}

// The loader into the tutorial: a short pause, then the scene loads behind the bar, which is
// full before the scene takes over, never earlier than the minimum loading time.
TEST_F(OnBoardingTest, TheLoaderIntoTheTutorialHoldsItsMinimumTimeAndFillsItsBar) {
  rt.scenes().Register("Loader", {[](engine::Runtime& r) {
                                    engine::ConstructionScope scope(r);
                                    auto* go = engine::ui::CreateUiObject(r, "Bar");
                                    auto* bar = go->AddComponent<engine::ui::Image>();
                                    bar->fillAmount = 0;
                                    auto* loader = r.CreateObject("Loader")->AddComponent<LoadOnBoardingScene>();
                                    loader->loadingBarFiller = bar;
                                    loader->minLoadingTime = 1.5f;
                                  },
                                  {}});
  rt.scenes().LoadSceneNow("Loader");
  auto* bar = rt.FindObjectOfType<engine::ui::Image>();
  ASSERT_NE(bar, nullptr);
  const double start = rt.time().time;
  float lastFill = 0;
  ASSERT_TRUE(rt.RunUntil([&] {
    if (rt.scenes().activeSceneName() == "BlastaraOnBoarding") return true;
    if (auto* b = rt.FindObjectOfType<engine::ui::Image>()) lastFill = b->fillAmount;
    return false;
  }, 5.f));
  EXPECT_GE(rt.time().time - start, 1.5 + 0.2);
  EXPECT_EQ(lastFill, 1.f);
  EXPECT_NE(OnBoardingManager::Instance.get(), nullptr);
}
