/*
 * Checks abilities on combatants in a small combat scene, then the parts that hand them out to the
 * player and to bots. Give adds and applies an ability, Pad lays a pickup, and Run, from the base
 * fixture, advances simulated time. Many tests probe a delay from both sides, once shortly before
 * it ends and once shortly after, so their steps add up and cannot be changed one at a time.
 * Aiming is set by hand, which keeps throws independent of target search.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "abilities/Abilities.h"
#include "abilities/AbilitiesManager.h"
#include "abilities/BotAbilitiesSO.h"
#include "abilities/DeflectBombs.h"
#include "abilities/PullNearbyBombs.h"
#include "architecture/db/DBInt.h"
#include "bombs/BombCollection.h"
#include "bombs/BombExecution.h"
#include "bots/NpcController.h"
#include "scenes/templates/BotsTemplates.h"
#include "engine/render/SpriteRenderer.h"
#include "match/LevelData.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/templates/AbilityTemplates.h"
#include "tests/combat/CombatFixture.h"

using namespace engine;
using scenes::SparringCombatant;

namespace {

class AbilitiesTest : public combattest::CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    scenes::RegisterAbilityTemplates();
  }
  // The ability of `type` added to `c` and applied, as both managers do it.
  template <class T>
  T* Give(Controller* c, AbilityType type) {
    IAbility* a = abilities::AddAbility(c->gameObject(), type);
    EXPECT_NE(a, nullptr);
    a->SetData();
    // Null when the ability that was added is not a T.
    return dynamic_cast<T*>(a);
  }
  // Counts the bombs now in the scene, so it rises with a throw and falls when a bomb is used up.
  size_t Bombs() { return rt.FindObjectsOfType<BombExecution>().size(); }
  BombCollection* Pad(Vec3 at, BombTypes kind = BombTypes::Regular) {
    // A kind other than Ice or Stinger gets the regular pad.
    const char* path = kind == BombTypes::Ice ? scenes::combat_paths::IcePad
                       : kind == BombTypes::Stinger ? scenes::combat_paths::StingerPad
                                                    : scenes::combat_paths::RegularPad;
    GameObject* go = Templates::Instantiate(path, Placement{at, Quat(1, 0, 0, 0)});
    auto* pad = go->GetComponent<BombCollection>();
    // A pickup that was taken stays empty, so IsFull tells for the rest of the test whether it was
    // pulled.
    pad->respawn = false;
    return pad;
  }
};

TEST_F(AbilitiesTest, ManagerLogsAndAddsEveryKindButNone) {
  struct Case {
    AbilityType type;
    const char* event;  // null: nothing logged
  };
  const Case cases[] = {{AbilityType::None, nullptr},
                        {AbilityType::MoreDamage, "Abilities:Equipped:MoreDamage"},
                        {AbilityType::CarryMoreBombs, "Abilities:Equipped:CarryMoreBombs"},
                        {AbilityType::DeflectBombs, "Abilities:Equipped:DeflectBombs"},
                        {AbilityType::HealthRegenerate, "Abilities:Equipped:HealthRegenerate"},
                        {AbilityType::MoreImpactRange, "Abilities:Equipped:MoreImpactRange"},
                        {AbilityType::PullNearbyBombs, "Abilities:Equipped:PullNearbyBombs"}};
  for (const Case& c : cases) {
    // Events of the previous case have to go, or the list compared below would hold more than one.
    analytics->records.clear();
    auto* player = Combatant("Player", {0, 0, 0}, true);
    // Taken before the manager equips anything, so that an ability shows as exactly one component
    // more.
    size_t before = player->gameObject().components().size();
    auto* manager = rt.CreateObject("AbilitiesManager")->AddComponent<AbilitiesManager>();
    manager->player = &player->gameObject();
    manager->playerInventoryManager = std::make_shared<PlayerInventoryManager>();  // holds None
    manager->EquipAbility(c.type);
    auto ids = analytics->DesignIds();
    if (!c.event) {
      EXPECT_TRUE(ids.empty()) << "None logs nothing";
      EXPECT_EQ(player->gameObject().components().size(), before) << "None adds nothing";
      EXPECT_EQ(manager->CurrentAbility(), nullptr);
    } else {
      EXPECT_EQ(ids, std::vector<std::string>{c.event});
      EXPECT_EQ(player->gameObject().components().size(), before + 1) << c.event;
      EXPECT_NE(manager->CurrentAbility(), nullptr) << c.event;
    }
    // Each case builds its own player and manager; the frame lets the runtime carry out the
    // destruction before the next ones appear.
    rt.Destroy(&player->gameObject());
    rt.Destroy(&manager->gameObject());
    rt.RunFrames(1);
  }
}

TEST_F(AbilitiesTest, NumberAbilitiesChangeTheCombatantAndItsWeapon) {
  auto* c = Combatant("Bot", {0, 0, 0});
  WeaponController* w = c->myWeaponController;
  // A copy of the scale from before the abilities, since the range ability changes this very
  // transform.
  const Vec3 range = w->fieldOfView->transform().localScale();
  Give<MoreDamage>(c, AbilityType::MoreDamage);
  Give<CarryMoreBombs>(c, AbilityType::CarryMoreBombs);
  Give<HealthRegenerate>(c, AbilityType::HealthRegenerate);
  Give<MoreImpactRange>(c, AbilityType::MoreImpactRange);
  EXPECT_FLOAT_EQ(w->moreDamagePercentage, 5);
  EXPECT_EQ(c->bombsToEquip, 2);
  EXPECT_EQ(c->healthRegeneratePercentage, 25);
  // The range grows by a fifth: a scale of 5 would become 6.
  EXPECT_NEAR(w->fieldOfView->transform().localScale().x, range.x * 1.2f, 1e-5f);
  auto* ring = w->fieldOfView->GetComponent<SpriteRenderer>();
  EXPECT_EQ(ring->color, Color(1.f, 0.92156863f, 0.015686275f, 1.f));
}

TEST_F(AbilitiesTest, CarryMoreBombsThrowsTheSecondBombAQuarterSecondAfterTheFirst) {
  auto* c = Combatant("Bot", {0, 0, 0});
  Give<CarryMoreBombs>(c, AbilityType::CarryMoreBombs);
  WeaponController* w = c->myWeaponController;
  // The target lies 6 units ahead of the fire point, at 45 degrees.
  w->SetTargetWithAngle(w->firePoint->position() + Vec3(0, 0, 6), 45);
  // Lets the weapon's cooldown pass, so that the throw below is not held back.
  Run(0.3f);
  c->OnWeaponEquiped(BombTypes::Regular);
  c->PlayerFire();
  EXPECT_EQ(Bombs(), 1u);
  // The first check comes 0.2 s after the throw and the next at 0.2 + 0.1 = 0.3 s, which encloses
  // the quarter second.
  Run(0.2f);
  EXPECT_EQ(Bombs(), 1u) << "not before 0.25 s";
  Run(0.1f);
  EXPECT_EQ(Bombs(), 2u);
  EXPECT_FALSE(c->IsWeaponEquiped()) << "both bombs of the pickup are out";
}

TEST_F(AbilitiesTest, HealthRegenerateAddsAQuarterOfCurrentHealthForAKillUpToFull) {
  struct Case {
    float health, expected;
  };
  // From 40 the gain is 10, giving 50. From 90 it would be 22.5, giving 112.5, which the full
  // health of 100 cuts off.
  for (Case k : {Case{40, 50}, Case{90, 100}}) {
    auto* killer = Combatant("Killer", {0, 0, 0});
    auto* victim = Combatant("Victim", {5, 0, 0});
    Give<HealthRegenerate>(killer, AbilityType::HealthRegenerate);
    // Both values are set before the kill, because the gain is a share of the health at that
    // moment and defaultHealth is its limit.
    killer->myHealthManager->defaultHealth = 100;
    killer->myHealthManager->PlayerHealth = k.health;
    // The killer is passed as the source of the hit, which is how the kill is credited to it.
    victim->OnExplosiveBombHit(500, false, killer);
    ASSERT_TRUE(victim->isKilled);
    EXPECT_FLOAT_EQ(killer->myHealthManager->PlayerHealth, k.expected) << "from " << k.health;
    rt.Destroy(&killer->gameObject());
    rt.Destroy(&victim->gameObject());
    rt.RunFrames(1);
  }
}

TEST_F(AbilitiesTest, ShieldAbsorbsAnEnemyBombThenComesBackAndLetsItsOwnersBombsThrough) {
  Ground();
  auto* thrower = Combatant("Thrower", {0, 0, 0});
  auto* guarded = Combatant("Guarded", {0, 0, 7});
  guarded->transform().SetEulerAngles({0, 180, 0});  // facing the thrower
  auto* deflect = Give<DeflectBombs>(guarded, AbilityType::DeflectBombs);
  ASSERT_NE(deflect, nullptr);
  GameObject* shield = deflect->shieldObj.get();
  ASSERT_NE(shield, nullptr);
  // The shield is a child of the combatant, so it moves and turns along with it.
  EXPECT_EQ(shield->transform().parent(), &guarded->transform());
  EXPECT_EQ(shield->transform().localPosition(), deflect->deflectBombSo->shieldPos);
  auto* s = shield->GetComponent<Shield>();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->IsShieldActive());
  // Aimed by hand: the aiming rig stays off.
  auto shoot = [&](SparringCombatant* from, Vec3 at, float angle) {
    WeaponController* w = from->myWeaponController;
    from->OnWeaponEquiped(BombTypes::Regular);
    w->cannonInterface->SetActive(false);
    w->SetTargetWithAngle(at, angle);
    Run(0.3f);  // out of the weapon's cooldown
    from->PlayerFire();
  };
  // The target is 0.75 short of the guarded combatant at z 7, on the side where its shield stands.
  shoot(thrower, {0, 0.3f, 6.25f}, 15);
  // Waits for the hit itself, for at most 3 s, instead of relying on a computed flight time.
  EXPECT_TRUE(rt.RunUntil([&] { return !s->IsShieldActive(); }, 3.f));
  // Gives the bomb time to finish, so that damage leaking past the shield would show in the count
  // below.
  Run(0.5f);
  EXPECT_EQ(guarded->explosiveHits, 0) << "the shield took the bomb";
  EXPECT_EQ(Bombs(), 0u);
  const float down = deflect->deflectBombSo->shieldDisabledDuration;
  // Half a second of the pause has already gone by, so waiting its full length again surely passes
  // its end.
  Run(down);
  EXPECT_TRUE(s->IsShieldActive()) << "back after the pause";

  // The guarded combatant throws through its own shield.
  shoot(guarded, {0, 0, 0.8f}, 45);
  EXPECT_TRUE(rt.RunUntil([&] { return thrower->explosiveHits > 0; }, 3.f));
  EXPECT_TRUE(s->IsShieldActive());
}

TEST_F(AbilitiesTest, OverlappingShieldPausesEndWithTheEarliest) {
  auto* c = Combatant("Guarded", {0, 0, 0});
  auto* deflect = Give<DeflectBombs>(c, AbilityType::DeflectBombs);
  auto* s = deflect->shieldObj->GetComponent<Shield>();
  const float d = deflect->deflectBombSo->shieldDisabledDuration;
  // The second pause starts 1 s in, so the first one has to last longer than that for the two to
  // overlap.
  ASSERT_GT(d, 1.f);
  s->OnBombHit();
  Run(1.f);
  s->StartShieldRoutine();  // a second pause while the first runs
  EXPECT_FALSE(s->IsShieldActive());
  // This is d + 0.05 s after the first pause began, while the second, begun at 1 s, has another
  // 0.95 s to run.
  Run(d - 1.f + 0.05f);
  EXPECT_TRUE(s->IsShieldActive()) << "the first pause ended";
  // Now d + 1.05 s: the second pause has ended as well, and its end must leave the shield on.
  Run(1.f);
  EXPECT_TRUE(s->IsShieldActive());
}

TEST_F(AbilitiesTest, MagnetWaitsThenPullsOnePickupUntilTheCombatantThrows) {
  Ground();
  auto* c = Combatant("Bot", {0, 0, 0});
  WeaponController* w = c->myWeaponController;
  w->SetTargetWithAngle(w->firePoint->position() + Vec3(0, 0, 6), 45);
  // Counted beforehand, as the weapon may have handlers of its own.
  const size_t handlers = w->FireEvents.size();
  auto* pull = Give<PullNearbyBombs>(c, AbilityType::PullNearbyBombs);
  // The ability adds two handlers, and both must be gone once it is disabled at the end.
  EXPECT_EQ(w->FireEvents.size(), handlers + 2);
  // Two kinds at about the same distance, so that the kind held later tells which pickup was
  // pulled.
  BombCollection* ice = Pad({2, 0, 0}, BombTypes::Ice);
  BombCollection* regular = Pad({-2, 0, 1});
  // With the 0.2 s further down this makes 3.2 s, so the checks fall on both sides of the 3.1 s
  // wait.
  Run(3.f);
  EXPECT_TRUE(ice->IsFull() && regular->IsFull()) << "nothing pulled in the first 3.1 s";
  EXPECT_EQ(pull->vfx.get(), nullptr);
  Run(0.2f);
  ASSERT_NE(pull->vfx.get(), nullptr);
  EXPECT_EQ(pull->magnet->transform().parent(), &c->transform());
  // The two flags add up as integers: 2 while both pads are full, 1 after one pull and 0 after the
  // second.
  EXPECT_EQ(ice->IsFull() + regular->IsFull(), 1) << "exactly one pickup pulled";
  // The empty pad gave the bomb: if ice is still full, the regular one was taken.
  BombTypes pulled = ice->IsFull() ? BombTypes::Regular : BombTypes::Ice;
  EXPECT_FALSE(pull->GetCanPullBomb());
  EXPECT_FALSE(c->IsWeaponEquiped()) << "the bomb is still flying";
  // Time for the pulled bomb to reach the combatant and become its weapon.
  Run(0.35f);
  EXPECT_TRUE(c->IsWeaponEquiped());
  EXPECT_EQ(w->playerFireType(), pulled);
  EXPECT_FALSE(pull->vfx->activeSelf()) << "the effect hides while the bomb is held";
  EXPECT_TRUE(rt.FindObjectsOfType<FakeBombMovement>().empty());
  Run(1.f);
  EXPECT_EQ(ice->IsFull() + regular->IsFull(), 1) << "no second pull before a throw";

  c->PlayerFire();
  Run(0.05f);
  EXPECT_TRUE(pull->vfx->activeSelf());
  // The second pull follows within about half a second of the throw; the long first wait is not
  // repeated.
  Run(0.5f);
  EXPECT_EQ(ice->IsFull() + regular->IsFull(), 0) << "the throw frees the magnet for the other pickup";

  // Deactivated, the ability leaves the weapon's notification.
  pull->SetEnabled(false);
  EXPECT_EQ(w->FireEvents.size(), handlers);
}

TEST_F(AbilitiesTest, MagnetLeavesPickupsAloneWhileTheCombatantIsArmed) {
  auto* c = Combatant("Bot", {0, 0, 0});
  Give<PullNearbyBombs>(c, AbilityType::PullNearbyBombs);
  // No time runs between adding the ability and arming, so the magnet finds the combatant armed
  // from its first frame on.
  c->OnWeaponEquiped(BombTypes::Stinger);
  BombCollection* pad = Pad({2, 0, 0});
  // Longer than the 3.1 s wait, after which an unarmed combatant would have pulled the pad.
  Run(4.f);
  EXPECT_TRUE(pad->IsFull());
  EXPECT_EQ(c->myWeaponController->playerFireType(), BombTypes::Stinger);
}

TEST_F(AbilitiesTest, BotAbilitiesAreDrawnPerLevelAndGoToTheFirstBots) {
  auto levels = std::make_shared<LevelData>();
  levels->levelInfo.resize(2);
  levels->levelInfo[0].TypeOfAiToSpawn = {0, 0, 0};
  levels->levelInfo[0].noOfBotsWithAbilites = 0;
  levels->levelInfo[1].TypeOfAiToSpawn = {0, 0, 0, 0};
  levels->levelInfo[1].noOfBotsWithAbilites = 3;
  auto level = std::make_shared<BaseArchitecture::Variables::DBInt>();
  BotAbilitiesSO so;
  so.levelData = levels;
  so.currentLevel = level;

  // Levels count from 1: value 1 reads levelInfo[0], which arms no bot, so the draw has to clear
  // the old list.
  level->Value = 1;
  so.botsWithAbility = {AbilityType::MoreDamage};  // an earlier draw
  so.SetAbilitiesData();
  EXPECT_EQ(so.GetBotsWithAbilityListCount(), 0);

  // Reads levelInfo[1], which arms 3 of its 4 bots.
  level->Value = 2;
  rt.random().Seed(7);
  so.SetAbilitiesData();
  ASSERT_EQ(so.GetBotsWithAbilityListCount(), 3);
  std::vector<AbilityType> first = so.botsWithAbility;
  for (AbilityType a : first) EXPECT_TRUE(a >= AbilityType::MoreDamage && a <= AbilityType::PullNearbyBombs);
  rt.random().Seed(7);
  so.SetAbilitiesData();
  EXPECT_EQ(so.botsWithAbility, first) << "the seed repeats the draw";
  // Over many draws every kind turns up and None never does.
  std::vector<int> seen(7, 0);
  // 100 draws of 3 give 300 abilities for 6 kinds, about 50 each if even. The generator goes on
  // from the seed above, so the result repeats.
  for (int i = 0; i < 100; ++i) {
    so.SetAbilitiesData();
    for (AbilityType a : so.botsWithAbility) ++seen[size_t(a)];
  }
  EXPECT_EQ(seen[0], 0);
  for (int k = 1; k <= 6; ++k) EXPECT_GT(seen[size_t(k)], 0) << k;

  // Two abilities for three bots, set by hand to make the outcome known.
  so.botsWithAbility = {AbilityType::CarryMoreBombs, AbilityType::DeflectBombs};
  scenes::RegisterBotTemplates();
  std::vector<NpcController*> bots;
  std::vector<GameObject*> bodies;
  for (int i = 0; i < 3; ++i) {
    GameObject* go = Templates::Instantiate(scenes::bot_paths::NpcBot, Placement{{float(i) * 3, 0, 0}, {1, 0, 0, 0}});
    auto* npc = go->GetComponent<NpcController>();
    bots.push_back(npc);
    bodies.push_back(&npc->gameObject());
  }
  so.ApplyAbilityOnBots(bots);
  EXPECT_EQ(bots[0]->bombsToEquip, 2);
  EXPECT_NE(bodies[1]->GetComponent<DeflectBombs>(), nullptr);
  EXPECT_EQ(bodies[2]->GetComponent<IAbility>(), nullptr) << "only the first bots";
  // The last ability applied counts as the current one, here that of bot 1. The cast makes both
  // sides pointers to the same base.
  EXPECT_EQ(so.CurrentAbility(), dynamic_cast<IAbility*>(bodies[1]->GetComponent<DeflectBombs>()));
  // More abilities than bots: the bots there are get theirs, nothing breaks.
  so.botsWithAbility.assign(5, AbilityType::MoreDamage);
  so.ApplyAbilityOnBots(bots);
  // Bot 2 went without in the first round; now the third of the five abilities reaches it and the
  // last two find no bot.
  EXPECT_FLOAT_EQ(bots[2]->myWeaponController->moreDamagePercentage, 5);
}

}  // namespace
