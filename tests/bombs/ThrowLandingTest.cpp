// Throws flown through the physics world: where the bomb really comes down against where it was
// aimed and against the arc drawn for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "bombs/BombExecution.h"
#include "bombs/CannonInterface.h"
#include "bombs/ProjectileArc.h"
#include "bots/FieldView.h"
#include "engine/render/LineRenderer.h"
#include "progression/CharactersData.h"
#include "tests/bots/BotFixture.h"
#include "tests/combat/CombatFixture.h"
#include "tests/player/PlayerFixture.h"

using namespace engine;

namespace {

// Follows a thrown bomb: its centre every frame and where it first touched the ground.
class FlightRecorder : public Component {
 public:
  // Grows only while landed is empty, so each entry was taken before the ground contact was
  // recorded.
  std::vector<Vec3> path;
  std::optional<Vec3> landed;
  void Update() override {
    if (!landed) path.push_back(transform().position());
  }
  void OnCollisionEnter(const Collision& c) override {
    // The first contact with an object tagged Ground wins. Touching something else leaves landed
    // empty and the path keeps growing.
    if (!landed && c.gameObject && c.gameObject->CompareTag("Ground")) landed = transform().position();
  }
};

float Horizontal(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Distance from p to the polyline through `pts`.
float ToPolyline(Vec3 p, const std::vector<Vec3>& pts) {
  // With fewer than two points the loop has no segment to measure and this huge value is returned,
  // so an empty arc fails the limit below instead of matching it.
  float best = 1e9f;
  for (size_t i = 1; i < pts.size(); ++i) {
    Vec3 a = pts[i - 1], ab = pts[i] - a;
    // t is where p falls along the segment, held between its two ends. From (0,0,0) to (2,0,0)
    // with p at (3,1,0), 6 / 4 = 1.5 is cut to 1 and the distance is taken to the end point. The
    // tiny floor avoids dividing by zero when two points coincide.
    float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.f, 1.f);
    best = std::min(best, glm::length(a + ab * t - p));
  }
  return best;
}

std::vector<Vec3> DrawnArc(const ProjectileArc& arc) {
  std::vector<Vec3> out;
  const LineRenderer& line = *arc.lineRenderer;
  // The line stores its points in the arc's own space. They have to be in world space before
  // recorded bomb positions can be compared with them.
  for (const Vec3& p : line.positions) out.push_back(arc.transform().TransformPoint(p));
  return out;
}

class ThrowLandingTest : public combattest::CombatTest {};

TEST_F(ThrowLandingTest, AimedThrowsComeDownOnTheAimPointAlongTheDrawnArc) {
  Ground();
  auto catalogue = rt.assets().Get<CharactersData>("Characters");
  auto [lo, hi] = catalogue->GetMinMaxPowerUpsValues();
  ASSERT_TRUE(lo && hi);
  auto* thrower = Combatant("Thrower", {0, 0, 0});
  WeaponController* w = thrower->myWeaponController;
  auto* aim = w->cannonInterface->GetComponent<BotCannonInterface>();
  ASSERT_NE(aim, nullptr);

  struct Stat {
    float range;
    bool sprinting;
  };
  const Stat stats[] = {{lo->bombRange, false}, {hi->bombRange, true}};
  const float distances[] = {1.5f, 2.f, 2.9f, 3.5f, 4.5f, 6.f, 8.f, 10.f, 12.f};
  int heading = 0;
  for (float d : distances)
    for (bool closeLaunch : {true, false})
      for (const Stat& s : stats) {
        SCOPED_TRACE(testing::Message() << d << " m, " << (closeLaunch ? "close-range" : "normal") << " launch, range "
                                        << s.range << (s.sprinting ? ", sprinting" : ""));
        // Either launch at any distance: the close-range one is only chosen below its distance.
        w->referenceDistance = closeLaunch ? 1e3f : 0.f;
        w->AdjustSpeed = s.range;
        if (s.sprinting) w->SetFiringSpeed(true);
        // Turns the aim 37° per throw: 0, 37, 74 and so on, with the eleventh at 370 - 360 = 10.
        // 37 and 360 share no factor, so the 36 throws all take different headings.
        const float a = glm::radians(float(heading++ * 37 % 360));
        const Vec3 target = Vec3(std::cos(a), 0, std::sin(a)) * d;
        w->EnableFire(BombTypes::Regular);
        aim->targetCursorMove->SetPosition(target);
        Run(0.3f);  // past the last throw's cooldown
        // Read after the run, which gave the aiming time to solve for the new target, and copied
        // before the throw so that a later redraw cannot change what the flight is compared with.
        const std::vector<Vec3> arc = DrawnArc(*w->projectileArc);
        GameObject* bomb = w->Fire();
        ASSERT_NE(bomb, nullptr);
        auto* rec = bomb->AddComponent<FlightRecorder>();
        // Gives up after 300 runs of 0.02 s, 6 s of game time, so a bomb that misses the floor
        // cannot hang the test.
        for (int i = 0; i < 300 && !rec->landed; ++i) Run(0.02f);
        // The sprint and the arming are undone before the failure branch can skip ahead, so the
        // next case starts from the normal speed and unarmed either way.
        if (s.sprinting) w->SetFiringSpeed(false);
        w->DisableFire();
        if (!rec->landed) {
          ADD_FAILURE() << "never came down on the ground";
          continue;
        }
        // Height is left out because the recorded point is the bomb's centre, while the target
        // lies at y = 0.
        const float miss = Horizontal(*rec->landed, target);
        EXPECT_LT(miss, 0.5f) << "burst at " << rec->landed->x << ", " << rec->landed->z;
        // The contact is reported a step after the bomb reached the ground; the drawn arc is
        // compared with the flight down to the touching height.
        std::vector<Vec3> flown = rec->path;
        flown.push_back(*rec->landed);
        // Stays the contact position when no recorded sample got down to the touching height.
        Vec3 touch = flown.back();
        for (size_t i = 1; i < flown.size(); ++i)
          if (flown[i].y <= kThrownBombRadius) {
            // Share of the last step flown before the centre reached the touching height. With a
            // radius of 0.2 and heights of 0.5 then 0.1, it is 0.3 / 0.4 = 0.75.
            const float t = (flown[i - 1].y - kThrownBombRadius) / (flown[i - 1].y - flown[i].y);
            touch = glm::mix(flown[i - 1], flown[i], t);
            // Cuts the crossing sample and all later ones, which lie at or past the touch and
            // would count as leaving the arc.
            flown.resize(i);
            break;
          }
        float offArc = 0;
        // Measures from the flight to the arc and not back, so an arc drawn too long would pass
        // here. The check on its last point covers that.
        for (const Vec3& p : flown) offArc = std::max(offArc, ToPolyline(p, arc));
        EXPECT_LT(Horizontal(touch, target), 0.1f) << "touched down off the aim point";
        EXPECT_LT(offArc, 0.05f) << "the bomb left the drawn arc";
        EXPECT_LT(glm::length(arc.back() - touch), 0.05f) << "the drawn arc ends where the bomb touches down";
        Run(0.3f);  // the blast clears
      }
}

class PlayerThrowTest : public playertest::PlayerTest {};

TEST_F(PlayerThrowTest, AThrowAtAStandingBotInsideTheViewHitsItSquarely) {
  Ground();
  PlayerController* p = Player();
  auto* range = dynamic_cast<PlayerFieldOfView*>(p->playerFov.get());
  ASSERT_NE(range, nullptr);
  const float distances[] = {1.5f, 2.5f, 4.f, 5.5f};
  int i = 0;
  for (float d : distances) {
    SCOPED_TRACE(testing::Message() << "bot " << d << " m away");
    const float a = glm::radians(float(40 + 75 * i++));
    combattest::CountingCombatant* bot = nullptr;
    {
      ConstructionScope scope(rt);
      auto* go = rt.CreateObject("Bot");
      // Multiplying by (1, 0, 1) drops the player's height, so the bot stands at y = 0 whatever
      // height the player's origin has.
      go->transform().SetPosition(p->transform().position() * Vec3(1, 0, 1) + Vec3(std::cos(a), 0, std::sin(a)) * d);
      bot = go->AddComponent<combattest::CountingCombatant>();
      scenes::AttachCombatantRig(*go, {1, 0, 0});
    }
    p->OnWeaponEquiped(BombTypes::Regular);
    Run(0.2f);
    // The view must already have picked this bot before firing, otherwise a miss would say nothing
    // about the aim.
    ASSERT_EQ(range->currentTarget(), &bot->gameObject());
    p->PlayerFire();
    for (int k = 0; k < 150 && bot->explosive == 0; ++k) Run(0.02f);
    EXPECT_EQ(bot->explosive, 1);
    EXPECT_FLOAT_EQ(bot->lastDamage, 30) << "not a direct hit";
    // The old bot goes and a second passes before the next one is placed, so that it cannot be
    // picked as the target again.
    rt.Destroy(&bot->gameObject());
    Run(1.f);
  }
}

class BotThrowTest : public bottest::BotTest {};

TEST_F(BotThrowTest, ABotsThrowAtAStandingPlayerHitsItSquarely) {
  const float distances[] = {2.f, 4.f, 6.f};
  std::vector<combattest::CountingCombatant*> targets;
  std::vector<NpcController*> bots;
  for (size_t i = 0; i < std::size(distances); ++i) {
    // The three pairs stand around x = -20, 0 and 20, far enough apart for each bot to have its
    // own player nearby.
    const Vec3 at(-20.f + 20.f * float(i), 0, 0);
    const float a = glm::radians(float(30 + 100 * i));
    targets.push_back(Combatant<combattest::CountingCombatant>(
        "Player", at + Vec3(std::cos(a), 0, std::sin(a)) * distances[i], true));
    bots.push_back(Bot(at));
    // Chase, dodge and stand-still are 0 and the kit value of 100 turns kits down, so none of
    // those decisions interrupts the throw.
    Values(bots.back(), 0, 0, 100, 0, 0);
  }
  rt.RunFrames(2);
  for (auto* b : bots) Arm(b);
  for (int k = 0; k < 250; ++k) {
    Run(0.02f);
    // Ends the wait, at most 5 s, once each player has been hit. The exact count of 1 below also
    // means no player was hit twice while the others were waited for.
    if (std::all_of(targets.begin(), targets.end(), [](auto* t) { return t->explosive > 0; })) break;
  }
  for (size_t i = 0; i < bots.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "player " << distances[i] << " m away");
    EXPECT_GT(bots[i]->throwsMade, 0);
    EXPECT_EQ(targets[i]->explosive, 1);
    EXPECT_FLOAT_EQ(targets[i]->lastDamage, 30) << "not a direct hit";
  }
}

}  // namespace
