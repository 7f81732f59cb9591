#include <gtest/gtest.h>

#include "CombatFixture.h"
#include "engine/physics/Physics.h"
#include "scenes/arena/GameLayers.h"

namespace {
using combattest::CombatTest;
namespace layers = scenes::layers;

// The pickup sphere meets pads and kits, and combatants' bodies (a bot hears any trigger leave
// its body, so those meetings stay); nothing else does anything with it.
TEST_F(CombatTest, APickupSphereMeetsOnlyPickupsAndBodies) {
  for (int l = 0; l < 32; ++l) {
    const bool met = l == layers::Pickup || l == layers::Bot || l == layers::Player;
    EXPECT_EQ(physics->GetIgnoreLayerCollision(layers::Reach, l), !met) << l;
  }
}

}  // namespace
