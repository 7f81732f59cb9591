/*
 * Drives the tuning panel inside a running Blastara match and checks that its steps reach the live
 * objects. The fixture prepares a player profile, loads the scene and waits for the match to
 * start, then keeps pointers to the panel, the player and its movement controller. One test
 * follows the player's speed through sprints and a tester's step. The other walks the panel's rows
 * and measures what each connected one changes.
 */
#include <gtest/gtest.h>

#include <map>

#include <fmt/format.h>

#include "bombs/CannonInterface.h"
#include "bots/BotHandler.h"
#include "bots/FieldOfView.h"
#include "bots/NPCMovement.h"
#include "bots/NpcController.h"
#include "camera/SmoothCamera.h"
#include "combatants/PlayerController.h"
#include "combatants/ThirdPersonController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/storage/Prefs.h"
#include "match/GameManager.h"
#include "match/TuningPanel.h"
#include "preferences/PreferenceHandler.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventoryManager.h"
#include "support/QuietMatch.h"

using namespace engine;

namespace {

// Returns the normal speed of the first spawned bot that is an NpcController with a movement
// component, letting one bot stand for the rest. It gives 0 if there is none, so a speed step
// would then measure as no change.
float BotNormalSpeed(const BotHandler& bots) {
  for (auto& b : bots.spawnedBots)
    if (auto* npc = dynamic_cast<NpcController*>(b.get()); npc && npc->npcMovement)
      return npc->npcMovement->defaultNavAgentSpeed;
  return 0;
}

// The same pair goes into the profile and into the stats lookup, so the tests expect exactly the
// stats of the character being played.
constexpr int kCharacter = 0, kUpgrade = 3;

// The match scene with the tuning panel as testers get it, the player on an upgraded character
// and the match started.
class TuningPanelMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::Instance.reset();
    Input::Get().Reset();
    testsupport::PrepareQuietMatch(rt, 3, 5);
    auto profile = rt.assets().Get<PlayerInventoryManager>("StartingProfile");
    // The profile is changed before the scene loads, so the player is set up with this character
    // from the start.
    profile->playerInventory.selectedCharacter = {kCharacter, kUpgrade};
    profile->playerInventory.characters = {{kCharacter, kUpgrade}};
    stats = rt.assets().Get<CharactersData>("Characters")->GetPowerUp(kCharacter, kUpgrade);
    rt.scenes().LoadSceneNow("Blastara");
    rt.RunFrames(1);
    GameManager* gm = GameManager::Instance.get();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the pointers
    // found here without checking them again.
    ASSERT_NE(gm, nullptr);
    testsupport::RunUntilMatchStart(rt, started, 8.f);  // a member: the event outlives this call
    rt.RunFrames(2);
    panel = rt.FindObjectOfType<MechanicsAdjuster>();
    player = rt.FindObjectOfType<PlayerController>();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(player, nullptr);
    tpc = player->thirdPersonController.get();
    ASSERT_NE(tpc, nullptr);
  }
  // Runs before the members are destroyed, so the global reference to the game manager is dropped
  // while the runtime still exists.
  void TearDown() override { GameManager::Instance.reset(); }

  // Declared before the runtime, so it is built first and destroyed last, and the runtime's whole
  // life falls inside the scoped store.
  ScopedPrefStore prefs;
  Runtime rt;
  int started = 0;
  PowerUps stats;
  MechanicsAdjuster* panel = nullptr;
  PlayerController* player = nullptr;
  ThirdPersonController* tpc = nullptr;
};

TEST_F(TuningPanelMatchTest, TheCharactersSpeedRulesAndEverySprintReturnsToTheSpeedBeforeIt) {
  ASSERT_NE(stats.speed, PreferenceHandler::PlayerSpeed.Get()) << "the fixture needs a speed the panel would not give";
  EXPECT_FLOAT_EQ(tpc->MoveSpeed, stats.speed);
  EXPECT_FLOAT_EQ(tpc->SprintSpeed, stats.speed);
  EXPECT_EQ(panel->playerSpeedText, fmt::format("{}", stats.speed));
  // Two rounds are needed: if a sprint remembered an already multiplied speed, or left part of it
  // behind, the second round would start from the wrong value.
  for (int sprint = 0; sprint < 2; ++sprint) {
    player->TogglePlayerSprint(true);
    EXPECT_FLOAT_EQ(tpc->MoveSpeed, stats.speed * player->sprintSpeedMultiplier) << "sprint " << sprint;
    player->TogglePlayerSprint(false);
    EXPECT_FLOAT_EQ(tpc->MoveSpeed, stats.speed) << "sprint " << sprint;
  }
  // A tester's step is the one thing that changes it, and a sprint comes back to the new speed.
  panel->PlayerSpeed(true);
  EXPECT_FLOAT_EQ(tpc->MoveSpeed, stats.speed + 0.5f);
  // The sprint must return to the stepped speed; going back to the character's original one would
  // undo the tester's change.
  player->TogglePlayerSprint(true);
  player->TogglePlayerSprint(false);
  EXPECT_FLOAT_EQ(tpc->MoveSpeed, stats.speed + 0.5f);
  EXPECT_FLOAT_EQ(tpc->SprintSpeed, stats.speed + 0.5f);
}

// Each row the panel shows is stepped up once; what it names changes by the step, live.
TEST_F(TuningPanelMatchTest, EveryRowShownChangesWhatItNamesLive) {
  auto* rig = rt.FindObjectOfType<SmoothCamera>();
  ASSERT_NE(rig, nullptr);
  Camera* lens = rig->gamePlayCamera.get();
  ASSERT_NE(lens, nullptr);
  ASSERT_TRUE(rig->pivot);
  auto* aim = rt.FindObjectOfType<CannonInterface>(true);  // shown only with a bomb in hand
  ASSERT_NE(aim, nullptr);
  BotHandler* bots = GameManager::Instance->botHandler.get();
  ASSERT_NE(bots, nullptr);
  ASSERT_GT(bots->BotCount(), 0);
  auto* statue = rt.FindObjectOfType<EnemyHandler>();
  ASSERT_NE(statue, nullptr);

  struct Effect {
    // Read before and after one upward step; the difference must equal step.
    std::function<float()> measure;
    float step;
  };
  Transform& pivot = rig->pivot->transform();
  // If this is null, the throw range measures 0 both times and its row fails when shown. Otherwise
  // the aim's offset and the fire angle are added, so the step of 2 is checked on their sum.
  Transform* defaultAim = panel->cannonShooter;
  const std::map<std::string, Effect> effects{
      {"Camera Y", {[&] { return pivot.localPosition().y; }, 0.1f}},
      {"Camera Z", {[&] { return pivot.localPosition().z; }, 0.1f}},
      {"Field of view", {[&] { return lens->fieldOfView; }, 1.f}},
      {"Throw range",
       {[&] { return defaultAim ? defaultAim->localPosition().z + aim->initialFireAngle : 0.f; }, 2.f}},
      {"Statue speed", {[&] { return float(statue->enemySpeed); }, 1.f}},
      // The bots' normal speed: the live one also follows a sprint or a stop in play.
      {"Bot speed", {[&] { return BotNormalSpeed(*bots); }, 0.5f}},
      {"Player speed", {[&] { return tpc->MoveSpeed; }, 0.5f}},
  };
  int shown = 0;
  for (const auto& row : panel->Rows()) {
    auto it = effects.find(row.label);
    // A row with nothing behind it in the match may not appear in the table of effects; one that
    // is connected must.
    if (!row.connected) {
      EXPECT_EQ(it, effects.end()) << row.label << " is not connected in the match";
      continue;
    }
    ++shown;
    ASSERT_NE(it, effects.end()) << row.label << " is shown but this test does not know its effect";
    const float before = it->second.measure();
    // Copied, because the row's text is read again through the same pointer after the step.
    const std::string textBefore = *row.value;
    row.step(true);
    rt.RunFrames(120);  // the camera rig blends toward its new offsets
    EXPECT_NEAR(it->second.measure() - before, it->second.step, 0.01f) << row.label;
    EXPECT_NE(*row.value, textBefore) << row.label << " shows its new value";
  }
  // Catches an expected row that the panel does not list at all, which the loop would never visit:
  // 7 effects need 7 connected rows.
  EXPECT_EQ(shown, int(effects.size()));
}

}  // namespace
