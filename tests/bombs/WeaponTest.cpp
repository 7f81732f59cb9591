/*
 * Checks the throwing code from the bare formulas up to the armed weapon and the bomb catalogue.
 * The formula test compares closed-form results with a flight stepped by hand. The weapon tests
 * then aim through the controller, let time run past the cooldown, fire, and read back the speed,
 * turret direction, drawn line and events. Simulated time matters throughout, because a throw
 * inside the cooldown is refused. The catalogue test writes broken JSON to a temporary folder and
 * expects errors that name the file and the fault.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "bombs/BombData.h"
#include "bombs/BombExecution.h"
#include "bombs/CannonInterface.h"
#include "bombs/ProjectileArc.h"
#include "bombs/ProjectileMath.h"
#include "engine/render/LineRenderer.h"
#include "tests/combat/CombatFixture.h"

using namespace engine;
using namespace combattest;

namespace {

constexpr float kPi = 3.14159265f;

TEST(ProjectileMathTest, FormulasMatchTheWorkedCases) {
  // 6 m away at launch height, 45°: the exact speed is sqrt(6 g).
  float v = ProjectileMath::LaunchSpeed(6, 0, 9.81f, kPi / 4);
  EXPECT_NEAR(v, std::sqrt(6 * 9.81f), 1e-4);
  EXPECT_NEAR(ProjectileMath::TimeOfFlight(v, kPi / 4, 0, 9.81f), 2 * v * std::sin(kPi / 4) / 9.81f, 1e-5);

  // Seeded with -1 so the failing call has to write the zeros itself. At 3 m/s the level reach is
  // 9 / 9.81, about 0.92 m, far short of 20.
  float a0 = -1, a1 = -1;
  EXPECT_FALSE(ProjectileMath::LaunchAngle(3, 20, 0, 9.81f, a0, a1));
  EXPECT_EQ(a0, 0);
  EXPECT_EQ(a1, 0);
  ASSERT_TRUE(ProjectileMath::LaunchAngle(v, 6, 0, 9.81f, a0, a1));
  EXPECT_NEAR(a0, kPi / 4, 1e-3);  // at exactly the 45° speed both arcs meet
  EXPECT_NEAR(a1, kPi / 4, 1e-3);
  ASSERT_TRUE(ProjectileMath::LaunchAngle(12, 6, 1, 9.81f, a0, a1));
  // Above the minimum speed two angles reach the mark, and the steeper one comes back first.
  EXPECT_GT(a0, a1);

  // Stepped flight (velocity, then position, as the physics world moves a body): the solved speed
  // comes down on the mark, and every step lies on the smooth arc of the equivalent launch.
  EXPECT_FLOAT_EQ(ProjectileMath::SteppedLaunchSpeed(6, 0, 9.81f, kPi / 4, 0), v);
  // No distance to cover gives a speed of zero instead of a division by zero.
  EXPECT_EQ(ProjectileMath::SteppedLaunchSpeed(0, 1, 9.81f, kPi / 4, 0.02f), 0);
  // The mark is 3 m up and 2 m away. A straight line at 30° has risen only 2 · tan 30° ≈ 1.15 m
  // there, so no speed can reach it and the result is NaN.
  EXPECT_TRUE(std::isnan(ProjectileMath::SteppedLaunchSpeed(2, -3, 9.81f, kPi / 6, 0.02f)));  // too high
  struct Throw {
    // A positive drop means landing below the launch height, so the last case, with -1, lands 1 m
    // above it. Angles are in degrees here.
    float distance, drop, angle, step;
  } throws[] = {{1.5f, 1.05f, 45, 0.02f}, {6, 0, 45, 0.02f}, {12, 1.05f, 45, 1 / 60.f}, {5, -1, 60, 0.02f}};
  for (const Throw& k : throws) {
    const float theta = k.angle * kPi / 180, g = 9.81f;
    const float speed = ProjectileMath::SteppedLaunchSpeed(k.distance, k.drop, g, theta, k.step);
    float flownSpeed = 0, flownAngle = 0;
    ProjectileMath::SteppedFlight(speed, theta, g, k.step, flownSpeed, flownAngle);
    float vx = speed * std::cos(theta), vy = speed * std::sin(theta), x = 0, y = 0, px = 0, py = 0;
    // The second condition starts the loop when the mark is level with or above the launch. With a
    // drop of 0, y > 0 is false before the first step, and only the upward speed keeps the bomb
    // flying.
    while (y > -k.drop || vy > 0) {
      px = x, py = y;
      // Speed changes before position, so with 0.02 s steps about 0.196 m/s is already lost before
      // the first move. Swapping the order would test a different flight from the one solved.
      vy -= g * k.step;
      x += vx * k.step;
      y += vy * k.step;
      // An arc of one segment that is x long has its second point exactly at x, which gives the
      // smooth height there.
      const float smooth = ProjectileMath::ProjectileArcPoints(1, flownSpeed, x, g, flownAngle)[1].y;
      ASSERT_NEAR(y, smooth, 1e-3) << k.distance << " m, at " << x;
    }
    // Finds where the last step crossed the landing height. With a drop of 0 and heights of 0.1
    // then -0.1, that is 0.1 / 0.2, halfway between px and x.
    const float landsAt = px + (x - px) * (py + k.drop) / (py - y);
    EXPECT_NEAR(landsAt, k.distance, 0.01f) << k.distance << " m";
    EXPECT_NEAR(ProjectileMath::TimeOfFlight(flownSpeed, flownAngle, k.drop, g), k.distance / vx, 1e-3);
  }

  auto pts = ProjectileMath::ProjectileArcPoints(20, v, 6, 9.81f, kPi / 4);
  // Twenty segments have twenty-one points, so index 10 below sits halfway, at 3 m.
  ASSERT_EQ(pts.size(), 21u);
  EXPECT_EQ(pts.front(), Vec2(0, 0));
  EXPECT_NEAR(pts.back().x, 6, 1e-5);
  EXPECT_NEAR(pts.back().y, 0, 1e-3);  // lands at the aim point's height
  EXPECT_NEAR(pts[10].y, 1.5f, 1e-3);  // apex d/4 at 45°
}

TEST_F(CombatTest, FixedAngleAimSolvesTheSteppedFlightAndDrawsArc) {
  auto* c = Combatant("Bot", {0, 0, 0});
  WeaponController* w = c->myWeaponController;
  Vec3 fire = w->firePoint->position();
  // The bomb's centre comes down level with the fire point 6 m away: sqrt(6 g) ≈ 7.67 in smooth
  // flight, a little more for the physics' 50 Hz steps.
  w->SetTargetWithAngle(fire + Vec3(6, -w->bombRadius, 0), 45);
  // At 45° both speed components are equal, say s. Landing level after 0.02 s steps needs s² =
  // 9.81 / 2 · (6 + 0.02 s), so s ≈ 5.474 and the speed is s · √2 ≈ 7.742.
  EXPECT_NEAR(w->currentSpeed, 7.742f, 0.005f);
  EXPECT_FLOAT_EQ(w->_distance, 6);
  EXPECT_NEAR(w->currentTimeOfFlight, 6 / (w->currentSpeed * std::cos(kPi / 4)), 1e-3);
  // Launch direction: up axis of the turret = cos·planar + sin·up.
  Vec3 u = w->turret->up();
  EXPECT_NEAR(u.x, std::cos(kPi / 4), 1e-4);
  EXPECT_NEAR(u.y, std::sin(kPi / 4), 1e-4);
  EXPECT_NEAR(u.z, 0, 1e-4);
  w->SetTargetWithAngle(fire + Vec3(0, -1, -4), 30);
  u = w->turret->up();
  EXPECT_NEAR(u.z, -std::cos(kPi / 6), 1e-4);
  EXPECT_NEAR(u.y, std::sin(kPi / 6), 1e-4);

  auto* line = w->projectileArc->lineRenderer;
  ASSERT_EQ(line->positionCount(), 21u);
  EXPECT_EQ(line->positions[0], Vec3(0));
  // The target lies along world -z, yet the line ends at +4: its points are in the arc's own
  // space, with the distance running along z.
  EXPECT_NEAR(line->positions[20].z, 4, 1e-4);
  EXPECT_EQ(line->startColor, w->projectileArc->initialColor);

  // Fixed speed out of reach keeps the last angle and shows the error colour.
  w->SetTargetWithSpeed(fire + Vec3(4, 0, 0), 12, true);
  float solved = w->currentAngle;
  EXPECT_GT(solved, 0);
  // At 5 m/s the level reach is 25 / 9.81, about 2.5 m, so 40 m has no solution.
  w->SetTargetWithSpeed(fire + Vec3(40, 0, 0), 5, true);
  EXPECT_EQ(w->currentAngle, solved);
  EXPECT_EQ(line->startColor, w->projectileArc->errorColor);
}

TEST_F(CombatTest, CloseThrowsUseTheImpulseAndFarThrowsSetVelocityBothAtTheSolvedSpeed) {
  auto* c = Combatant("Bot", {0, 0, 0});
  WeaponController* w = c->myWeaponController;
  w->AdjustSpeed = 2;
  w->gravityModifier = 1;
  w->EnableFire(BombTypes::Regular);
  w->cannonInterface->SetActive(false);  // the test aims by hand
  Run(0.3f);
  Vec3 fire = w->firePoint->position();
  struct Case {
    float distance;
    bool impulse;
  } cases[] = {{2.9f, true}, {3.f, false}, {8.f, false}};
  // 2.9 and 3 bracket the switch between the two launches, and 3 itself already counts as far.
  for (auto& k : cases) {
    w->SetTargetWithAngle(fire + Vec3(k.distance, 0, 0), 45);
    Run(0.25f);
    GameObject* b = w->Fire();
    ASSERT_NE(b, nullptr) << k.distance;
    Vec3 u = w->turret->up();
    // Neither the range stat nor the multiplier adds speed; the impulse is the speed times the mass.
    auto* rb = b->GetComponent<Rigidbody>();
    // The close launch also carries a downward impulse of 1, which the mass turns into speed. A
    // mass of 2 would make it 0.5 m/s down.
    Vec3 expect = u * w->currentSpeed + (k.impulse ? Vec3(0, -1, 0) / rb->mass() : Vec3(0));
    // Read straight after the throw with no frame run, so gravity has not yet changed the
    // velocity.
    EXPECT_NEAR(glm::length(rb->velocity() - expect), 0, 1e-3) << k.distance;
    EXPECT_EQ(b->GetComponent<BombExecution>()->owner.get(), c);
    EXPECT_FALSE(w->Fire()) << "inside the cooldown";
  }
}

TEST_F(CombatTest, AuthoredCooldownLetsEveryThrowOfABurstLeave) {
  auto* c = Combatant("Bot", {0, 0, 0});
  WeaponController* w = c->myWeaponController;
  size_t thrown = 0;  // disarming raises the same event, but unarmed
  w->FireEvents.push_back([&](bool) { thrown += w->fireActive; });
  auto count = [&] { return thrown; };
  // Throws of a burst leave 0.25 s apart, so a cooldown that long or longer could swallow the
  // follow-ups.
  EXPECT_LT(w->cooldown, 0.25f);
  w->SetTargetWithAngle(w->firePoint->position() + Vec3(0, 0, 6), 45);
  Run(0.3f);
  c->MoreBombsToEquip(2);
  c->OnWeaponEquiped(BombTypes::Regular);
  c->PlayerFire();
  // Long enough for the throws at 0 and 0.25 s.
  Run(0.35f);
  EXPECT_EQ(count(), 2u);
  EXPECT_FALSE(c->IsWeaponEquiped());
  EXPECT_EQ(c->casheBombsEquip, 0);

  // Three bombs per pickup: three throws 0.25 s apart, then disarmed.
  Run(0.25f);  // out of the last throw's cooldown
  c->MoreBombsToEquip(3);
  c->OnWeaponEquiped(BombTypes::Regular);
  c->PlayerFire();
  // Stops between the first and second throw, when the weapon must still be armed. The next run
  // brings the total to 0.65 s, past the third throw at 0.5 s.
  Run(0.2f);
  EXPECT_TRUE(c->IsWeaponEquiped());
  Run(0.45f);
  EXPECT_EQ(count(), 5u);
  EXPECT_FALSE(c->IsWeaponEquiped());

  // With the 1-second default the follow-up throws of the burst are swallowed.
  w->cooldown = 1;
  Run(1.1f);
  size_t before = count();
  c->MoreBombsToEquip(2);
  c->OnWeaponEquiped(BombTypes::Regular);
  c->PlayerFire();
  // The second throw comes at 0.25 s, well inside the one-second cooldown, so the count rises by
  // one.
  Run(0.3f);
  EXPECT_EQ(count() - before, 1u);
}

TEST_F(CombatTest, ArmingShowsHandModelsAndViewConeAndSprintsUndoThemselves) {
  auto* c = Combatant("Bot", {0, 0, 0});
  WeaponController* w = c->myWeaponController;
  std::vector<bool> fireEvents;
  w->FireEvents.push_back([&](bool v) { fireEvents.push_back(v); });
  Run(0.1f);
  EXPECT_FALSE(w->fieldOfView->activeSelf());
  w->EnableFire(BombTypes::Ice);
  EXPECT_EQ(w->bombTypeIndex, 2);
  EXPECT_TRUE(w->bombInHand[2]->activeSelf());
  EXPECT_TRUE(w->fieldOfView->activeSelf());
  EXPECT_TRUE(w->cannonInterface->activeSelf());
  w->DisableFire();
  EXPECT_FALSE(w->bombInHand[2]->activeSelf());
  EXPECT_FALSE(w->cannonInterface->activeSelf());
  // Compared before the next arming adds its own event: arming raised one, and DisableFire raised
  // none.
  EXPECT_EQ(fireEvents, std::vector<bool>{true});
  // A kind outside the known ones falls back to index 0.
  w->EnableFire(BombTypes(9));
  EXPECT_EQ(w->bombTypeIndex, 0);
  EXPECT_TRUE(w->bombInHand[0]->activeSelf());

  float start = w->speedMultiplier;
  // Repeated because an increase that was not fully undone would build up: three raises of a tenth
  // alone would give 1.331 times the start.
  for (int i = 0; i < 3; ++i) {
    w->SetFiringSpeed(true);
    EXPECT_NEAR(w->speedMultiplier, start * 1.1f, 1e-5);
    w->SetFiringSpeed(false);
  }
  EXPECT_NEAR(w->speedMultiplier, start, 1e-5);

  // The aiming component solves every frame while armed and shows the flight time left.
  w->EnableFire(BombTypes::Regular);
  c->transform().SetPosition({0, 0, 0});
  auto* aim = w->cannonInterface->GetComponent<BotCannonInterface>();
  aim->targetCursorMove->SetPosition(w->firePoint->position() + Vec3(0, -w->bombRadius, 6));
  Run(0.1f);
  EXPECT_NEAR(w->currentSpeed, 7.742f, 0.005f);
  EXPECT_EQ(aim->timeOfFlightText, "0.000");
  aim->SetInitialFireAngle("30.5");
  // Text that is not a number leaves the last good angle of 30.5 in place.
  aim->SetInitialFireAngle("steep");
  EXPECT_FLOAT_EQ(aim->initialFireAngle, 30.5f);
}

TEST_F(CombatTest, BombCatalogueLoadsAndRejectsMissingOrUnknownKinds) {
  auto real = rt.assets().Get<BombData>("Bombs");
  for (BombTypes k : {BombTypes::Regular, BombTypes::Stinger, BombTypes::Ice}) {
    const Bomb* b = real->Find(k);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(Templates::Has(b->throwableMesh)) << b->throwableMesh;
    EXPECT_TRUE(Templates::Has(b->collectableMesh)) << b->collectableMesh;
  }

  struct Case {
    const char* json;
    const char* mentions;
  } cases[] = {
      {R"({"allbombs":[{"bombType":"Regular","collectableMesh":"a","throwableMesh":"b"},
                       {"bombType":"Ice","collectableMesh":"a","throwableMesh":"b"}]})",
       "no Stinger bomb (kind 2)"},
      {R"({"allbombs":[{"bombType":0,"collectableMesh":"a","throwableMesh":"b"}]})", "bombType"},
      {R"({"allbombs":[{"bombType":"Regular","collectableMesh":"","throwableMesh":"b"}]})", "collectableMesh"},
      {R"({"bombs":[]})", "allbombs"},
  };
  // The process id keeps test runs going on at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("blastara_bombs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "data");
  for (auto& k : cases) {
    {
      // The inner scope closes the stream, so the text is on disk before the runtime reads it.
      std::ofstream f(dir / "data" / "Bombs.json");
      f << k.json;
    }
    // A new runtime for each case, so that a catalogue loaded earlier cannot answer in place of
    // the file just written.
    Runtime other(Runtime::Options{1, dir});
    try {
      other.assets().Get<BombData>("Bombs");
      ADD_FAILURE() << "accepted: " << k.json;
    } catch (const AssetError& e) {
      std::string msg = e.what();
      EXPECT_NE(msg.find("Bombs.json"), std::string::npos) << msg;
      EXPECT_NE(msg.find(k.mentions), std::string::npos) << msg;
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "Bombs.json"));  // never touched
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
