/*
 * Pins the numbers behind health, freezing and pickups: colour bands, damage floor, cooldown,
 * healing caps, fade values and kit rules. Some tests call a method directly on a bare
 * HealthManager or a rigged combatant, others let physics triggers start the same path. The
 * persisted onBoardingLevel changes what pads and kits do, so the pickup tests set it before they
 * act. Time moves only through Run and RunFrames, which is why tweens and timers are checked after
 * a stated wait.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "bombs/BombCollection.h"
#include "combatants/HealingCollectableItem.h"
#include "combatants/IceCubeVfx.h"
#include "combatants/InteractionHandler.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/combat/CombatFixture.h"

using namespace engine;
using namespace combattest;
using BaseArchitecture::Variables::DBInt;

namespace {

// A HealthManager with no rig around it, for rules that need only the number.
HealthManager* BareHealth(Runtime& rt, float health) {
  ConstructionScope scope(rt);
  auto* go = rt.CreateObject("Health");
  auto* hm = go->AddComponent<HealthManager>();
  hm->PlayerHealth = health;
  return hm;
}

TEST_F(CombatTest, BarColourFollowsHealthBandsWithAlpha220) {
  const Color green = HealthManager::HexToColor("24FF1F"), yellow = HealthManager::HexToColor("F9FF1E"),
              red = HealthManager::HexToColor("FF3621");
  EXPECT_FLOAT_EQ(green.a, 220.f / 255.f);
  EXPECT_FLOAT_EQ(red.r, 1.f);
  EXPECT_FLOAT_EQ(red.g, 0x36 / 255.f);
  // Eight digits carry their own alpha in the last pair, here 0x40, or 64 of 255; six digits get
  // the fixed 220.
  EXPECT_FLOAT_EQ(HealthManager::HexToColor("10203040").a, 0x40 / 255.f);
  struct Case {
    float health;
    Color expect;
  } cases[] = {{150, green}, {71, green}, {70, yellow}, {41, yellow}, {40, red}, {-5, red}};
  // The pairs 71/70 and 41/40 sit on the band edges: 70 is already yellow and 40 already red.
  // Green and yellow share the same green channel, so red has to be compared as well.
  for (auto& c : cases) {
    HealthManager* hm = BareHealth(rt, c.health);
    hm->ChangeColorOFHealthBar();
    EXPECT_EQ(hm->barColor.g, c.expect.g) << c.health;
    EXPECT_EQ(hm->barColor.r, c.expect.r) << c.health;
  }
}

TEST_F(CombatTest, EarlyLevelsStopDamagingTheHumanAtTwentyAndCooldownIsStrict) {
  auto level = std::make_shared<DBInt>();
  level->Value = 3;
  HealthManager* hm = BareHealth(rt, 20);
  EXPECT_FALSE(hm->CheckIfCoolDownTimeComplete());  // last hit time starts at 0
  Run(1.f);
  hm->ApplyDamage(10, level.get());
  EXPECT_FLOAT_EQ(hm->PlayerHealth, 20);
  EXPECT_FLOAT_EQ(hm->lastHitTime, 0);  // an ignored hit leaves no time stamp
  Run(1.2f);
  // 2.2 s have passed since time 0. Had the ignored hit been stamped at 1 s, only 1.2 s would
  // count and this would still be false.
  EXPECT_TRUE(hm->CheckIfCoolDownTimeComplete());

  hm->PlayerHealth = 21;
  // The floor looks at health before the hit and does not clamp the result: 21 - 10 gives 11,
  // under twenty. At 11 the next hit changes nothing.
  hm->ApplyDamage(10, level.get());
  EXPECT_FLOAT_EQ(hm->PlayerHealth, 11);
  EXPECT_FALSE(hm->CheckIfCoolDownTimeComplete());
  hm->ApplyDamage(10, level.get());
  EXPECT_FLOAT_EQ(hm->PlayerHealth, 11);
  Run(1.9f);
  EXPECT_FALSE(hm->CheckIfCoolDownTimeComplete());
  Run(0.2f);
  EXPECT_TRUE(hm->CheckIfCoolDownTimeComplete());

  // From level 4 on, and always for bots, there is no floor and no lower clamp.
  level->Value = 4;
  hm->ApplyDamage(30, level.get());
  EXPECT_FLOAT_EQ(hm->PlayerHealth, -19);
  EXPECT_TRUE(hm->HealthEnd());
  HealthManager* bot = BareHealth(rt, 15);
  bot->ApplyDamage(10, nullptr);
  EXPECT_FLOAT_EQ(bot->PlayerHealth, 5);
}

TEST_F(CombatTest, HealingAndRegenerationCapAtFullAndTweenTheBar) {
  auto* c = Combatant("Bot", {0, 0, 0});
  HealthManager* hm = c->myHealthManager;
  hm->PlayerHealth = 40;
  hm->RegenerateHealthAbility(25);
  EXPECT_FLOAT_EQ(hm->PlayerHealth, 50);  // a share of current health, not of full health
  EXPECT_TRUE(hm->regenerateHealthParticle->activeSelf());
  Run(0.8f);
  EXPECT_NEAR(hm->HealthFillImage->fillAmount, 0.5f, 1e-4);
  Run(1.4f);
  EXPECT_FALSE(hm->regenerateHealthParticle->activeSelf());
  hm->PlayerHealth = 90;
  // A quarter of 90 is 22.5, and 112.5 is cut to 100.
  hm->RegenerateHealthAbility(25);
  EXPECT_FLOAT_EQ(hm->PlayerHealth, 100);
  hm->PlayerHealth = 95;
  hm->HealPlayer(20);
  EXPECT_FLOAT_EQ(hm->PlayerHealth, 100);

  // A hit shakes the frame and it comes back to rest.
  Vec3 rest = hm->HealthBarContainer->localPosition();
  hm->ApplyDamage(35, nullptr);
  Run(0.3f);
  EXPECT_GT(glm::length(hm->HealthBarContainer->localPosition() - rest), 0.f);
  Run(0.6f);
  EXPECT_NEAR(glm::length(hm->HealthBarContainer->localPosition() - rest), 0.f, 1e-4);
  EXPECT_NEAR(hm->HealthFillImage->fillAmount, 0.65f, 1e-4);

  // The frame goes with the last point and returns with a heal.
  auto* frame = hm->HealthFillImage->frameSprite;
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->enabled());
  // 65 - 100 leaves -35. The frame is checked a second later, when the bar has had time to empty.
  hm->ApplyDamage(100, nullptr);
  Run(1.f);
  EXPECT_FALSE(frame->enabled());
  // Starts the heal from an empty bar and not from the -35 left by the last hit.
  hm->PlayerHealth = 0;
  hm->HealPlayer(50);
  Run(1.f);
  EXPECT_TRUE(frame->enabled());
}

TEST_F(CombatTest, SecondIceHitRestartsTheWholeFreeze) {
  auto* c = Combatant<CountingCombatant>("Bot", {0, 0, 0});
  Run(0.5f);
  c->OnIceBombHit(5, 3, nullptr);
  EXPECT_TRUE(c->isFreeze);
  Run(1.f);
  c->OnIceBombHit(5, 3, nullptr);
  // The first freeze would have ended 2 s after the second hit. Still frozen at 2.9 s, and a
  // single unfreeze by 3.1 s, show that the old timer no longer fires.
  Run(2.9f);
  EXPECT_TRUE(c->isFreeze);
  EXPECT_EQ(c->unfreezes, 0);
  Run(0.2f);
  EXPECT_FALSE(c->isFreeze);
  EXPECT_EQ(c->unfreezes, 1);
  EXPECT_EQ(c->disarms, 2);  // each ice hit disarms
}

TEST_F(CombatTest, IceBlockFadesFromClearToFrozenLook) {
  auto* c = Combatant("Bot", {0, 0, 0});
  c->FreezeCharacter();
  GameObject* block = c->iceCubeVfx->iceCubeVfx.get();
  ASSERT_TRUE(block->activeInHierarchy());
  auto* fade = block->GetComponent<SetFreezeVfxOpacity>();
  auto* mr = block->GetComponent<MeshRenderer>();
  rt.RunFrames(1);
  EXPECT_NEAR(fade->propertyBlock.GetFloat("_Opacity"), -1.f, 0.06f);
  EXPECT_LT(mr->effectiveOpacity(), 0.05f);
  Run(fade->duration / 2);
  float mid = fade->propertyBlock.GetFloat("_Opacity");
  EXPECT_GT(mid, -0.9f);
  EXPECT_LT(mid, -0.2f);
  Run(fade->duration);
  EXPECT_FLOAT_EQ(fade->propertyBlock.GetFloat("_Opacity"), -0.13f);
  // The drawn opacity is 0.7 * (1 + _Opacity): -1 gives 0, and -0.13 gives 0.609.
  EXPECT_NEAR(mr->effectiveOpacity(), 0.7f * 0.87f, 1e-3);  // translucent, not solid
  EXPECT_TRUE(mr->isTransparent());
  // Every freeze fades in again.
  c->UnFreezeCharacter();
  c->FreezeCharacter();
  rt.RunFrames(1);
  EXPECT_LT(fade->propertyBlock.GetFloat("_Opacity"), -0.9f);
}

TEST_F(CombatTest, PickupTriggerArmsHealsAndLeavesPadsAloneWhenArmed) {
  auto onboarding = Persisted("onBoardingLevel");
  onboarding->Value = 5;
  auto* c = Combatant<CountingCombatant>("Player", {0, 0, 0}, true);
  InteractionHandler* ih = c->MyInteractionHandler;
  // The pads stand 8 units away, so the pickups below come from the direct Interact calls and not
  // from touching a trigger.
  GameObject* padObj = Templates::Instantiate(scenes::combat_paths::IcePad, Placement{{0, 0, 8}, {}});
  auto* pad = padObj->GetComponent<BombCollection>();
  rt.RunFrames(2);

  ih->Interact(*pad);
  EXPECT_EQ(c->equipped, 1);
  EXPECT_EQ(c->lastKind, BombTypes::Ice);
  EXPECT_TRUE(c->IsWeaponEquiped());
  EXPECT_FALSE(pad->IsFull());

  // Already armed: the next pad keeps its bomb.
  GameObject* second = Templates::Instantiate(scenes::combat_paths::StingerPad, Placement{{0, 0, -8}, {}});
  auto* pad2 = second->GetComponent<BombCollection>();
  rt.RunFrames(2);
  ih->Interact(*pad2);
  EXPECT_EQ(c->equipped, 1);
  EXPECT_TRUE(pad2->IsFull());
  EXPECT_TRUE(pad2->bombMesh->activeSelf());

  // In the first onboarding levels every pad hands out a regular bomb.
  c->OnDisableWeapon();
  onboarding->Value = 2;
  ih->Interact(*pad2);
  // lastKind still held Ice from the first pad, so Regular can only come from this pickup. The
  // disarm beforehand is needed, as an armed combatant leaves the pad alone.
  EXPECT_EQ(c->lastKind, BombTypes::Regular);
}

TEST_F(CombatTest, PickupThroughPhysicsAndKitsHealFiftyInOnboardingLevelTwo) {
  auto onboarding = Persisted("onBoardingLevel");
  onboarding->Value = 2;
  auto* c = Combatant<CountingCombatant>("Player", {0, 0, 0}, true);
  GameObject* kit = Templates::Instantiate(scenes::combat_paths::HealingKit, Placement{{3, 0, 0}, {}});
  GameObject* plain = rt.CreateObject("Crate");  // a trigger with no Collectable is ignored
  plain->transform().SetPosition({-3, 0.5f, 0});
  plain->AddComponent<SphereCollider>(0.5f, true);
  Run(0.1f);
  Ref<GameObject> kitRef(kit);
  // Walks towards the kit in steps of 0.1 with a physics step after each, so the overlap is found
  // on the way. The Ref turns empty once the kit is destroyed, which ends the loop early.
  for (int i = 0; i < 40 && kitRef; ++i) {
    c->transform().SetPosition({0.1f * float(i), 0, 0});
    Run(0.02f);
  }
  EXPECT_FALSE(kitRef);  // taken and destroyed
  EXPECT_EQ(c->healed, 50);
  size_t tutorialEvents = 0;
  for (auto& id : analytics->DesignIds()) tutorialEvents += id == "Tutorial:HealthCollection";
  EXPECT_EQ(tutorialEvents, 1u);
  c->transform().SetPosition({-3, 0, 0});
  Run(0.1f);
  EXPECT_EQ(c->healed, 50);
}

TEST_F(CombatTest, DroppedKitsAreListedForBotsOnlyAfterOnboarding) {
  auto onboarding = Persisted("onBoardingLevel");
  // The list of kits lives on the match controller, so one must exist before a kit is dropped.
  GameManager* gm = Match();
  auto* c = Combatant("Bot", {2, 0, 2});
  onboarding->Value = 3;
  GameObject* tutorialKit = c->myHealthManager->SetupHealingKit();
  ASSERT_NE(tutorialKit, nullptr);
  EXPECT_NEAR(tutorialKit->transform().position().y, 1.f, 1e-5);
  EXPECT_TRUE(gm->healingKits.empty());
  onboarding->Value = 4;
  GameObject* kit = c->myHealthManager->SetupHealingKit();
  ASSERT_EQ(gm->healingKits.size(), 1u);
  Ref<GameObject> kitRef(kit);
  // Collecting takes the kit off the list at once, while the object itself is gone a frame later.
  kit->GetComponent<HealingCollectableItem>()->OnCollected();
  EXPECT_TRUE(gm->healingKits.empty());
  rt.RunFrames(1);
  EXPECT_FALSE(kitRef);

  // Only x and z of the given points can matter for placement: the second asks for height 7 and
  // still lands at 0 + 1.
  auto kits = c->myHealthManager->OnBoardingHealingKit({{5, 0, 5}, {-5, 7, -5}});
  ASSERT_EQ(kits.size(), 2u);
  EXPECT_NEAR(kits[1]->transform().position().y, 1.f, 1e-5);  // the combatant's height + 1
  EXPECT_TRUE(kits[0]->GetComponent<HealingCollectableItem>()->arrow->activeSelf());
}

}  // namespace
