#include <gtest/gtest.h>

#include <algorithm>

#include "BotFixture.h"

namespace bottest {
using engine::Vec3;

namespace {
bool Listed(const DetectPlayers& dp, const engine::GameObject& go) {
  return std::any_of(dp.detectedPlayers.begin(), dp.detectedPlayers.end(),
                     [&](const engine::Ref<engine::GameObject>& r) { return r.get() == &go; });
}
}  // namespace

// An armed bot that would throw at anyone it picks: whoever it has in view dies, and it must
// neither keep them listed nor throw at the body that lies there until it is cleared away.
TEST_F(BotTest, ACombatantThatDiesLeavesABotsTargetsAtOnceAndDrawsNoThrow) {
  struct Case {
    const char* name;
    bool human;
  } cases[] = {{"the player", true}, {"another bot", false}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    x += 20;  // each case on its own patch of floor
    auto* b = Bot({x, 0, 0});
    rt.RunFrames(2);
    Values(b, 0, 0, 0, 0, 0, 0, 100);
    b->DisableMovement(-1);
    Arm(b);
    Controller* target = nullptr;
    if (c.human) {
      target = Combatant("Player", {x + 3, 0, 0}, true);
    } else {
      auto* other = Bot({x + 3, 0, 0});
      other->DisableMovement(-1);
      target = other;
    }
    auto* dp = b->GetComponentInChildren<DetectPlayers>();
    ASSERT_NE(dp, nullptr);
    ASSERT_TRUE(rt.RunUntil([&] { return Listed(*dp, target->gameObject()); }, 1.f, 1.f / 50.f));
    Run(0.6f);  // picked, and the aiming delay under way
    target->myHealthManager->PlayerHealth = 1;
    target->OnExplosiveBombHit(50, false, nullptr);
    ASSERT_TRUE(target->isKilled);
    rt.RunFrames(1);
    EXPECT_FALSE(Listed(*dp, target->gameObject())) << "gone in the frame it fell";
    Run(2.f);
    EXPECT_TRUE(b->IsWeaponEquiped()) << "no throw at the body";
    rt.Destroy(&b->gameObject());
    rt.Destroy(&target->gameObject());
    rt.RunFrames(1);
  }
}

}  // namespace bottest
