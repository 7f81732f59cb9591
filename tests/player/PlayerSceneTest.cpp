/*
 * Loads the whole "Blastara" match scene and checks the player inside it, rather than a player
 * built alone. One test follows the main camera from the countdown overview to the follow rig when
 * the match starts; the other waits out the countdown, arms the player, puts a bot in the
 * detection zone and watches whether the weapon is thrown. Both reach their objects through the
 * global GameManager, so they clear it before loading and again at the end.
 */
#include <gtest/gtest.h>

#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "bombs/WeaponController.h"
#include "bots/FieldView.h"
#include "combatants/PlayerController.h"
#include "combatants/SprintBooster.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Ui.h"
#include "match/GameManager.h"
#include "match/GameplayHandler.h"
#include "preferences/PreferenceHandler.h"
#include "scenes/MatchScene.h"
#include "scenes/templates/CombatTemplates.h"

namespace {

TEST(PlayerSceneTest, BlastaraSpawnsThePlayerAndHandsTheViewToItsCameraAtTheStart) {
  engine::Runtime rt;
  engine::LogCapture log;
  GameManager::Instance.reset();
  scenes::RegisterMatchScene(rt);
  // The match is loaded before the frames run, and GameManager::Instance is read after them, once
  // the scene has had time to set itself up.
  rt.scenes().LoadSceneNow("Blastara");
  rt.RunFrames(2);
  GameManager* gm = GameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  auto* player = dynamic_cast<PlayerController*>(gm->mainPlayer.get());
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->gameObject().name(), "Player");
  EXPECT_TRUE(player->gameObject().CompareTag("Player"));
  EXPECT_EQ(gm->playerTransform, &player->transform());
  ASSERT_NE(rt.FindObjectOfType<SpeedBooster>(), nullptr);
  EXPECT_EQ(rt.FindObjectOfType<SpeedBooster>()->playerController.get(), player);

  // The arena overview shows the countdown; the follow camera takes over at the start.
  engine::Camera* before = engine::Camera::main();
  ASSERT_NE(before, nullptr);
  // A parent is what tells the two cameras apart here: the overview has none, while the follow
  // camera hangs under its rig.
  const bool followBefore = before->transform().parent() != nullptr;
  EXPECT_FALSE(followBefore) << "the overview stands on its own";
  gm->OnGameStart->Invoke();
  rt.RunFrames(2);
  engine::Camera* after = engine::Camera::main();
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after, before);
  EXPECT_NE(after->transform().parent(), nullptr) << "the follow camera sits under the rig's pivot";
  // A new main camera is not enough; the old one must also be switched off.
  EXPECT_FALSE(before->enabled());
  // It frames the player: in front of the camera and near the middle of the view.
  engine::Vec3 toPlayer = player->transform().position() - after->transform().position();
  // The dot product of two unit vectors is the cosine of the angle between them, so above 0.9
  // means the player is within about 26 degrees of the view axis.
  EXPECT_GT(glm::dot(glm::normalize(toPlayer), after->transform().forward()), 0.9f);
  GameManager::Instance.reset();
}

// A whole match: the player waits through the countdown with the fire button hidden, and with
// "AutoFire" on, a bot stepping into the player's zone draws a throw a quarter second later.
TEST(PlayerSceneTest, AutoFireThrowsAtABotEnteringThePlayersZoneOnlyWhenSwitchedOn) {
  struct Case {
    const char* autoFire;
    bool throws;
  } cases[] = {{"True", true}, {"", false}, {"False", false}};
  // Each case gets its own preference store and runtime, so neither a stored "AutoFire" nor a
  // thrown bomb carries over to the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.autoFire);
    engine::ScopedPrefStore prefs;
    // Set before the scene loads, so the match sees the preference from its first frame.
    PrefKeys::AutoFire.Set(c.autoFire);
    engine::Runtime rt;
    GameManager::Instance.reset();
    // Past the tutorial: its levels throw through their own script.
    rt.assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/onBoardingLevel")->SetValue(4);
    scenes::RegisterMatchScene(rt);
    rt.scenes().LoadSceneNow("Blastara");
    rt.RunFrames(2);
    GameManager* gm = GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    auto* player = dynamic_cast<PlayerController*>(gm->mainPlayer.get());
    ASSERT_NE(player, nullptr);
    auto* zone = player->GetComponentInChildren<PlayerDetectZone>(true);
    ASSERT_NE(zone, nullptr) << "the match places the player's zone";
    EXPECT_EQ(zone->playerController.get(), player);
    bool started = false;
    gm->OnGameStart->Handler.Subscribe([&] { started = true; });
    // Runs the real countdown instead of invoking the start event, and gives up after 8 simulated
    // seconds.
    ASSERT_TRUE(rt.RunUntil([&] { return started; }, 8.f));
    rt.RunFrames(1);
    auto* fire = rt.FindObjectOfType<GameplayHandler>()->fireButton.get();
    EXPECT_FALSE(fire->gameObject().activeInHierarchy()) << "nothing in hand at the start";

    // Equipping is what brings the fire button up, and it must do so whether or not "AutoFire" is
    // on.
    player->OnWeaponEquiped(BombTypes::Regular);
    EXPECT_TRUE(fire->gameObject().activeInHierarchy());
    engine::GameObject* botGo = nullptr;
    {
      engine::ConstructionScope scope(rt);
      botGo = rt.CreateObject("Bot");
      // Three units to the side is near enough for the zone to detect the bot, as the assertion on
      // detectedBots confirms.
      botGo->transform().SetPosition(player->transform().position() + engine::Vec3(3, 0, 0));
      botGo->AddComponent<scenes::SparringCombatant>();
      scenes::AttachCombatantRig(*botGo, {1, 0, 0});
    }
    rt.RunFrames(10);  // 1/6 s: inside the zone, the press not yet due
    ASSERT_TRUE(std::any_of(zone->detectedBots.begin(), zone->detectedBots.end(),
                            [&](const engine::Ref<engine::GameObject>& r) { return r.get() == botGo; }));
    // Detection alone must not throw in the same moment, so no case has a bomb yet.
    EXPECT_EQ(player->myWeaponController->bomb.get(), nullptr);
    // With the 10 frames before, this makes 22, about 0.37 s, which is past the quarter second
    // delay.
    rt.RunFrames(12);
    EXPECT_EQ(player->myWeaponController->bomb.get() != nullptr, c.throws);
    // A throw empties the hand and hides the button; without one the weapon stays equipped and the
    // button stays up.
    EXPECT_EQ(player->IsWeaponEquiped(), !c.throws);
    EXPECT_EQ(fire->gameObject().activeInHierarchy(), !c.throws);
    GameManager::Instance.reset();
  }
}

}  // namespace
