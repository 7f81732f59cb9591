/*
 * Checks what bombs, bomb pads and statue bullets do to combatants over time. Many tests hold the
 * bomb still and call its collision and trigger methods by hand, which fixes the order in which
 * contacts arrive; others let physics run and wait with a time limit. A regular bomb that lands
 * first turns on its blast trigger, then picks a victim from the trigger reports and removes
 * itself, so the calls have to follow that order. Because these objects destroy themselves, the
 * tests watch them through a Ref and don't keep using raw pointers.
 */
#include <gtest/gtest.h>

#include "bombs/BombCollection.h"
#include "bombs/BombHit.h"
#include "bombs/ExplosiveBomb.h"
#include "bombs/ShootingGun.h"
#include "bombs/StingerExplosiveBomb.h"
#include "bots/BotHandler.h"
#include "combatants/InteractionHandler.h"
#include "engine/navigation/Navigation.h"
#include "engine/render/ParticleSystem.h"
#include "engine/core/Time.h"
#include "match/EnvironmentHandler.h"
#include "tests/combat/CombatFixture.h"

using namespace engine;
using namespace combattest;

namespace {

class BombTest : public CombatTest {
 protected:
  // The path must name a template that carries both T and a Rigidbody, as neither lookup is
  // checked. Being kinematic, the bomb stays where it was put, so contacts come from the test and
  // not from a fall. A test that needs gravity has to instantiate the template itself.
  template <class T>
  T* Bomb(const char* path, Vec3 at, Controller* owner) {
    GameObject* go = Templates::Instantiate(path, Placement{at, {}});
    auto* b = go->GetComponent<T>();
    b->owner = owner;
    go->GetComponent<Rigidbody>()->SetKinematic(true);  // placed by the test
    return b;
  }
  // Fills in just the object and its collider; the other fields keep their defaults, so a handler
  // tested this way can't depend on contact details.
  Collision Hit(GameObject* other) {
    Collision c;
    c.gameObject = other;
    c.collider = other->GetComponent<Collider>();
    return c;
  }
  // The combatant's own capsule, as opposed to colliders on its child objects.
  Collider& BodyOf(Controller* c) { return *c->gameObject().GetComponent<CapsuleCollider>(); }
};

TEST_F(BombTest, DamageBonusEarlyLevelFloorAndWiderBlast) {
  auto level = Persisted("currentLevel");
  auto* human = Combatant("Player", {0, 0, 0}, true);
  level->Value = 2;
  auto* b = Bomb<ExplosiveBomb>(scenes::combat_paths::RegularBomb, {0, 5, 0}, human);
  b->SetMoreDamage(5);
  // The bonus acts as a percentage. At level 2 both damages come out as 50 * 1.05 = 52.5, so both
  // were brought to 50 first.
  EXPECT_FLOAT_EQ(b->maxDamage, 52.5f);
  EXPECT_FLOAT_EQ(b->normalDamage, 52.5f);
  level->Value = 4;
  auto* later = Bomb<ExplosiveBomb>(scenes::combat_paths::RegularBomb, {0, 5, 0}, human);
  later->SetMoreDamage(10);
  // At level 4 there is no such floor: the two values stay apart, 30 * 1.1 = 33 and 20 * 1.1 = 22.
  EXPECT_FLOAT_EQ(later->maxDamage, 33.f);
  EXPECT_FLOAT_EQ(later->normalDamage, 22.f);
  float r = later->spherecollider->radius();
  later->SetMoreImpactRange(20);
  // The range bonus is a percentage as well: 20 widens the radius by a factor of 1.2.
  EXPECT_FLOAT_EQ(later->spherecollider->radius(), r * 1.2f);
}

TEST_F(BombTest, OwnerIsNeverHurtAndOnlyTheFirstCombatantInABlastIs) {
  GameObject* ground = Ground();
  auto* owner = Combatant<CountingCombatant>("Thrower", {0, 0, 0});
  auto* a = Combatant<CountingCombatant>("A", {1, 0, 0});
  auto* b = Combatant<CountingCombatant>("B", {-1, 0, 0});
  auto* bomb = Bomb<ExplosiveBomb>(scenes::combat_paths::RegularBomb, {0, 0.3f, 0}, owner);
  Ref<GameObject> ref(&bomb->gameObject());
  bomb->OnCollisionEnter(Hit(&owner->gameObject()));
  bomb->OnTriggerEnter(BodyOf(owner));
  // This collider sits on another object than the owner's body, so comparing the touched object
  // with the owner would not be enough to spare them.
  bomb->OnTriggerEnter(*owner->MyInteractionHandler->GetComponent<Collider>());  // the owner's child
  EXPECT_EQ(owner->explosive, 0);
  EXPECT_FALSE(bomb->exploded());
  bomb->OnCollisionEnter(Hit(ground));
  // The first contact with something other than the owner turns on the blast trigger, which then
  // reports who is within reach.
  EXPECT_TRUE(bomb->spherecollider->enabled());
  // The ground and two combatants are reported in one step: the first combatant takes the blast.
  bomb->OnTriggerEnter(*ground->GetComponent<Collider>());
  // The ground was reported first and must not use up the blast, or a combatant reported later in
  // the same step would go unhurt.
  bomb->OnTriggerEnter(BodyOf(a));
  bomb->OnTriggerEnter(BodyOf(b));
  EXPECT_EQ(a->explosive, 1);
  EXPECT_FLOAT_EQ(a->lastDamage, bomb->normalDamage);
  EXPECT_EQ(a->lastOwner, owner);
  EXPECT_EQ(b->explosive, 0);
  Run(0.1f);
  EXPECT_FALSE(ref);

  // A direct hit deals the full damage; an ice bomb freezes for its longer time.
  auto* ice = Bomb<IceExplosiveBomb>(scenes::combat_paths::IceBomb, {0, 3, 0}, owner);
  // A direct hit needs no trigger report: the collision alone deals maxDamage, where a blast deals
  // normalDamage.
  ice->OnCollisionEnter(Hit(&b->gameObject()));
  EXPECT_EQ(b->ice, 1);
  EXPECT_FLOAT_EQ(b->lastDamage, ice->maxDamage);
  EXPECT_TRUE(b->isFreeze);
  // Runs a little past the freeze time, so the thaw has happened when it is checked.
  Run(ice->maxFreezeTime + 0.1f);
  EXPECT_FALSE(b->isFreeze);

  // Landing with nobody near: the ground alone blows it up at the end of the step.
  auto* lone = Bomb<ExplosiveBomb>(scenes::combat_paths::RegularBomb, {10, 0.3f, 10}, owner);
  Ref<GameObject> loneRef(&lone->gameObject());
  lone->OnCollisionEnter(Hit(ground));
  // Only the ground is reported, so the bomb can't tell yet that nobody is near; it has to wait
  // until the step is over.
  lone->OnTriggerEnter(*ground->GetComponent<Collider>());
  Run(0.05f);
  EXPECT_FALSE(loneRef);
  EXPECT_NE(rt.Find("Explosion"), nullptr);  // its explosion effect
}

TEST_F(BombTest, AThrownBombLandsAndBlastsTheCombatantItWasAimedAt) {
  Ground();
  auto* thrower = Combatant<scenes::SparringCombatant>("Thrower", {0, 0, 0});
  auto* target = Combatant<CountingCombatant>("Target", {0, 0, 6});
  WeaponController* w = thrower->myWeaponController;
  thrower->OnWeaponEquiped(BombTypes::Regular);
  w->cannonInterface->SetActive(false);
  // Aimed 0.8 short of the target, which stands at z = 6.
  w->SetTargetWithAngle({0, 0, 5.2f}, 45);
  Run(0.3f);
  thrower->PlayerFire();
  // The time limit turns a miss into a failed test instead of an endless wait.
  EXPECT_TRUE(rt.RunUntil([&] { return target->explosive > 0; }, 3.f));
  EXPECT_EQ(thrower->hitsTaken, 0);
}

TEST_F(BombTest, BombFallingOutOfTheWorldIsRemovedWithoutABlast) {
  auto* owner = Combatant<CountingCombatant>("Thrower", {0, 0, 0});
  // Instantiated without the Bomb helper, which would make it kinematic and keep it from falling.
  GameObject* go = Templates::Instantiate(scenes::combat_paths::RegularBomb, Placement{{0, 2, 30}, {}});
  auto* bomb = go->GetComponent<ExplosiveBomb>();
  bomb->owner = owner;
  Ref<GameObject> ref(go);
  EXPECT_TRUE(rt.RunUntil([&] { return !ref; }, 4.f));  // no ground below: falls past -20 m
  // A blast would have left its effect object behind, so finding none shows that the bomb was
  // removed quietly.
  EXPECT_EQ(rt.Find("Explosion"), nullptr);

  // Resting on something that never sets it off, it still goes after its lifetime.
  auto* stuck = Bomb<ExplosiveBomb>(scenes::combat_paths::RegularBomb, {0, 1, 50}, owner);
  Ref<GameObject> stuckRef(&stuck->gameObject());
  // Stops half a second before the lifetime ends; the next run goes half a second beyond it.
  Run(stuck->maxLifetime - 0.5f);
  EXPECT_TRUE(stuckRef);
  Run(1.f);
  EXPECT_FALSE(stuckRef);
}

TEST_F(BombTest, StingerHoversChasesAndHurtsOnlyThoseStillInRange) {
  GameObject* ground = Ground();
  // The combatants stand 20 or more units from the bomb, so they enter and leave its range only
  // through the calls made below.
  auto* owner = Combatant<CountingCombatant>("Thrower", {-20, 0, 0});
  auto* stays = Combatant<CountingCombatant>("Stays", {20, 0, 0});
  auto* leaves = Combatant<CountingCombatant>("Leaves", {20, 0, 20});
  auto* s = Bomb<StingerExplosiveBomb>(scenes::combat_paths::StingerBomb, {0, 0.3f, 0}, owner);
  Ref<GameObject> ref(&s->gameObject());
  s->OnCollisionEnter(Hit(ground));
  EXPECT_TRUE(s->isGrounded);
  EXPECT_TRUE(s->bottomSmokeVfx->activeSelf());
  float y0 = s->bombMesh->localPosition().y;
  Run(1.f);
  EXPECT_GT(s->bombMesh->localPosition().y, y0 + 0.6f);  // hovering
  EXPECT_GE(s->loopCounter, 0);
  Run(1.1f);
  EXPECT_GE(s->loopCounter, 2);

  s->OnTriggerEnter(BodyOf(owner));  // its owner is no target
  EXPECT_EQ(s->playerToFollow, nullptr);
  s->OnTriggerEnter(BodyOf(stays));
  s->OnTriggerEnter(BodyOf(leaves));
  // The first combatant to enter becomes the one it follows. The second is added to targetsInRange
  // without changing the chase.
  EXPECT_EQ(s->playerToFollow, &stays->transform());
  ASSERT_NE(s->agent, nullptr);
  EXPECT_FLOAT_EQ(s->agent->speed, 6.f);
  EXPECT_TRUE(s->chaseEffect->activeSelf());
  EXPECT_EQ(s->targetsInRange.size(), 2u);
  s->OnTriggerExit(BodyOf(leaves));
  // Leaving takes a combatant off this list, and the list as it stands at detonation decides who
  // is hurt.
  EXPECT_EQ(s->targetsInRange.size(), 1u);
  EXPECT_TRUE(ref);
  const float damage = s->normalDamage;  // the bomb is gone once it has gone off
  // 2.1 seconds have already passed since landing, so this ends 0.1 past chasingTime. The time
  // counts from the landing; finding a target doesn't start it again.
  Run(s->chasingTime - 2.1f + 0.1f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(stays->explosive, 1);
  EXPECT_FLOAT_EQ(stays->lastDamage, damage);
  EXPECT_EQ(leaves->explosive, 0);
  EXPECT_EQ(owner->explosive, 0);

  // Landing away from everyone: it detonates on time and hurts nobody.
  auto* lonely = Bomb<StingerExplosiveBomb>(scenes::combat_paths::StingerBomb, {5, 0.3f, 5}, owner);
  Ref<GameObject> lonelyRef(&lonely->gameObject());
  lonely->OnCollisionEnter(Hit(ground));
  // Checked 0.1 seconds before the detonation is due, and again 0.1 seconds after.
  Run(lonely->chasingTime - 0.1f);
  EXPECT_TRUE(lonelyRef);
  Run(0.2f);
  EXPECT_FALSE(lonelyRef);
  // The one hit counted here is the earlier one on "Stays"; the second bomb adds none.
  EXPECT_EQ(stays->explosive + leaves->explosive + owner->explosive, 1);
}

TEST_F(BombTest, TakenPadRefillsAtItsNewPointAfterFiveSeconds) {
  auto level = Persisted("currentLevel");
  level->Value = 1;
  GameManager* gm = Match();
  auto* env = rt.CreateObject("Environment")->AddComponent<EnvironmentHandler>();
  std::vector<Transform*> points;
  for (int i = 0; i < 20; ++i) {
    // Twenty points, each 3 units from the next, so two different points can't share a position.
    auto* p = rt.CreateObject("BombSpawn_" + std::to_string(i));
    p->transform().SetPosition({float(i) * 3.f, 0, 0});
    points.push_back(&p->transform());
  }
  env->SetPoints(points, {}, nullptr);
  gm->environmentHandler = env;
  GameObject* go = Templates::Instantiate(scenes::combat_paths::RegularPad);
  auto* pad = go->GetComponent<BombCollection>();
  pad->spawnPosition = env->GetLargeArenaBombSpawnPoint();
  go->transform().SetPosition(pad->spawnPosition->position());
  Run(10.f);
  Transform* old = pad->spawnPosition;
  pad->OnCollected();
  EXPECT_FALSE(pad->IsFull());
  EXPECT_FALSE(pad->detectBomb->enabled());
  // The pad moves to its new point on collection, while it is still empty, and not when it fills
  // again.
  EXPECT_NE(pad->spawnPosition, old);
  EXPECT_EQ(go->transform().position(), pad->spawnPosition->position());
  int index = int(std::find(points.begin(), points.end(), pad->spawnPosition) - points.begin());
  // Had the point not been in the list, the index would be 20, so this check fails for that case
  // too.
  EXPECT_LT(index, 16);  // the first levels keep pads on the inner points
  // 4.9 seconds is just short of the refill time, and the extra 0.2 takes it to 5.1.
  Run(4.9f);
  EXPECT_FALSE(pad->IsFull());
  Run(0.2f);
  EXPECT_TRUE(pad->IsFull());
  EXPECT_TRUE(pad->bombMesh->activeSelf());
  EXPECT_TRUE(pad->detectBomb->enabled());
  EXPECT_EQ(go->transform().position(), pad->spawnPosition->position());
  Run(1.f);  // floating again
  // Only the mesh moves, relative to the pad; the pad itself stays on its spawn point, as checked
  // above.
  float y = pad->bombMesh->transform().localPosition().y;
  Run(0.3f);
  EXPECT_NE(pad->bombMesh->transform().localPosition().y, y);

  // An inactive pad does not refill; one that never respawns stays empty.
  go->SetActive(false);
  pad->OnCollected();
  go->SetActive(true);
  // Six seconds is longer than a refill takes, so activating the pad again doesn't start the one
  // that was missed.
  Run(6.f);
  EXPECT_FALSE(pad->IsFull());
}

TEST_F(BombTest, StatueBulletHomesHitsAndEndsTheMatchWhenNoBotIsAlive) {
  Ground();
  GameManager* gm = Match();
  auto* roster = rt.CreateObject("Bots")->AddComponent<BotHandler>();
  gm->botHandler = roster;
  auto* bot = Combatant<CountingCombatant>("Bot", {0, 0, 8});
  // Put on the roster by hand, because the end of the match depends on whether a bot listed there
  // is still alive.
  roster->spawnedBots.push_back(bot);
  GameObject* statue = Templates::Instantiate(scenes::combat_paths::StatueGun, Placement{{0, 0, 0}, {}});
  auto* gun = statue->GetComponent<ShootingGun>();

  gun->ShootBullet(&bot->transform());
  Run(0.9f);
  EXPECT_EQ(gun->lastBullet(), nullptr);  // a second's warning first
  Run(0.2f);
  ASSERT_NE(gun->lastBullet(), nullptr);
  Ref<GameObject> bullet(gun->lastBullet());
  auto* b = bullet->GetComponent<Bullet>();
  Run(0.1f);
  // The bullet steers for a point 1 unit above the target's position. A dot product over 0.99
  // means that its course is within about 8 degrees of that line.
  Vec3 toTarget = glm::normalize(bot->transform().position() + Vec3(0, 1, 0) - bullet->transform().position());
  EXPECT_GT(glm::dot(glm::normalize(b->desiredVelocity), toTarget), 0.99f);
  EXPECT_TRUE(rt.RunUntil([&] { return !bullet; }, 3.f));
  EXPECT_EQ(bot->explosive, 1);
  EXPECT_TRUE(bot->lastBullet);
  // No combatant fired the bullet, so the hit is reported without an owner and code that handles
  // damage has to accept null.
  EXPECT_EQ(bot->lastOwner, nullptr);
  // The only bot was hit but is not marked as killed, so the match goes on.
  EXPECT_FALSE(gm->HasGameEnded());

  // The last bot already fell: a bullet that strikes it ends the match.
  bot->isKilled = true;
  // The bot is marked as killed but its object stays in place, so the bullet can still strike it.
  gun->ShootBullet(&bot->transform());
  Run(1.1f);
  Ref<GameObject> second(gun->lastBullet());
  EXPECT_TRUE(rt.RunUntil([&] { return !second; }, 3.f));
  EXPECT_TRUE(gm->HasGameEnded());

  // A bullet whose target stands behind a wall ends on the wall.
  auto* wall = rt.CreateObject("Wall");
  wall->SetTag("Prop");
  wall->transform().SetPosition({0, 1.5f, -4});
  // Centred at height 1.5 and 3 high, the wall reaches from the ground to 3, above the point the
  // bullet aims for.
  wall->AddComponent<BoxCollider>(Vec3(6, 3, 0.5f));
  auto* behind = Combatant<CountingCombatant>("Behind", {0, 0, -8});
  // Turns the statue to face -z, where the wall at -4 stands between it and the target at -8.
  statue->transform().SetEulerAngles({0, 180, 0});
  gun->ShootBullet(&behind->transform());
  Run(1.1f);
  Ref<GameObject> third(gun->lastBullet());
  EXPECT_TRUE(rt.RunUntil([&] { return !third; }, 3.f));
  // The bullet is gone and the target unhurt, so it was spent on the wall.
  EXPECT_EQ(behind->explosive, 0);
}

TEST_F(BombTest, BombHitDamagesBotsOnlyDuringItsLifetime) {
  auto* bot = Combatant<CountingCombatant>("Bot", {0, 0, 0});
  GameObject* go;
  {
    // The scope holds back activation, so sec is already 2 when the component starts. Without it
    // the component would start with its default value.
    ConstructionScope scope(rt);  // authored before it becomes active
    go = rt.CreateObject("Thing");
    go->AddComponent<BombHit>()->sec = 2;
  }
  auto* hit = go->GetComponent<BombHit>();
  Collision c;
  c.gameObject = &bot->gameObject();
  // 1.9 of the 2 seconds have passed, so the hit still counts. The later run brings the total to
  // 2.1.
  Run(1.9f);
  hit->OnCollisionEnter(c);
  EXPECT_EQ(bot->explosive, 1);
  EXPECT_FLOAT_EQ(bot->lastDamage, 10);
  Run(0.2f);
  // Only the component is removed when its time is up; the object stays, which is why go can still
  // be asked for it.
  EXPECT_EQ(go->GetComponent<BombHit>(), nullptr);
}

}  // namespace
