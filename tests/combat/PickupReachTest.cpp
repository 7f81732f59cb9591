#include <gtest/gtest.h>

#include "CombatFixture.h"
#include "engine/physics/Physics.h"
#include "scenes/arena/GameLayers.h"

namespace {
using combattest::CombatTest;
namespace layers = scenes::layers;

// The pickup sphere keeps every meeting its combatant's body has (a trigger leaving a bot's body
// is heard by the bot), and loses only the volumes, which ignore it.
TEST_F(CombatTest, APickupSphereMeetsWhatItsBodyMeetsExceptVolumes) {
  for (int l = 0; l < 32; ++l) {
    const bool volume = l == layers::BotDetection || l == layers::Volume || l == layers::Reach;
    if (volume) EXPECT_TRUE(physics->GetIgnoreLayerCollision(layers::Reach, l)) << l;
    else EXPECT_EQ(physics->GetIgnoreLayerCollision(layers::Reach, l), physics->GetIgnoreLayerCollision(layers::Bot, l)) << l;
    EXPECT_EQ(physics->GetIgnoreLayerCollision(layers::Bot, l), physics->GetIgnoreLayerCollision(layers::Player, l)) << l;
  }
  EXPECT_FALSE(physics->GetIgnoreLayerCollision(layers::Reach, layers::Pickup));
}

}  // namespace
