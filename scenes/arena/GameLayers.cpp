#include "scenes/arena/GameLayers.h"

#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"

namespace scenes {

void NameGameLayers() {
  using engine::Layers;
  Layers::SetName(layers::Ground, "Ground");
  Layers::SetName(layers::Player, "Player");
  Layers::SetName(layers::Bot, "Bot");
  Layers::SetName(layers::Prop, "Prop");
  Layers::SetName(layers::Bomb, "Bomb");
  Layers::SetName(layers::Pickup, "Pickup");
  Layers::SetName(layers::Volume, "Volume");
  Layers::SetName(layers::Shield, "Shield");
  Layers::SetName(layers::Magnet, "Magnet");
  Layers::SetName(layers::Reach, "Reach");
  Layers::SetName(layers::PlayerView, "PlayerView");
  Layers::SetName(layers::BotDetection, "BotDetection");
}

void ConfigureLayerCollisions(engine::PhysicsWorld& world) {
  for (int other : {layers::Default, layers::Ground, layers::Prop, layers::Pickup, layers::Volume, layers::PlayerView,
                    layers::BotDetection})
    world.IgnoreLayerCollision(layers::BotDetection, other, true);
  // Volumes and pads are looked for by the combatants' bodies, never by the scenery.
  for (int l : {layers::Pickup, layers::Volume, layers::PlayerView})
    for (int other : {layers::Ground, layers::Prop, layers::Pickup, layers::Volume, layers::PlayerView})
      world.IgnoreLayerCollision(l, other, true);
  // A shield must not block anyone's way, and a magnet looks for nothing but pickups. A pickup
  // sphere meets pickups and combatants' bodies (a bot hears any trigger leave its body); to
  // volumes, bombs and scenery it is nothing, and around every combatant it would add a pair to
  // each volume its body is already in.
  for (int other = 0; other < 32; ++other) {
    if (other != layers::Bomb) world.IgnoreLayerCollision(layers::Shield, other, true);
    if (other != layers::Pickup) world.IgnoreLayerCollision(layers::Magnet, other, true);
    if (other != layers::Pickup && other != layers::Bot && other != layers::Player)
      world.IgnoreLayerCollision(layers::Reach, other, true);
  }
}

}  // namespace scenes
