#pragma once
// The game's physics layers and tags, in one place.
#include <cstdint>

namespace engine {
class PhysicsWorld;
}

namespace scenes {

namespace layers {
constexpr int Default = 0;
constexpr int IgnoreRaycast = 2;
constexpr int Ground = 6;
constexpr int Player = 7;       // the human's body; the bots' visibility ray looks for it
constexpr int Bot = 8;
constexpr int Prop = 9;         // walls, obstacles and props
constexpr int Bomb = 10;        // thrown bombs
constexpr int Pickup = 11;      // bomb pads and healing kits
constexpr int Volume = 12;      // statue views, ranges and zones
constexpr int Shield = 13;      // deflect-ability shields: only bombs and bullets meet them
constexpr int Magnet = 14;      // bomb magnets: only pickups meet them
constexpr int Reach = 15;       // a combatant's pickup sphere: only pickups and bodies meet it
// The player's view volume: met as a volume is, on a layer of its own so that the bots' bodies,
// which listen for it every step, hear no other volume.
constexpr int PlayerView = 16;
constexpr int BotDetection = 30;
}  // namespace layers

namespace tags {
constexpr const char* Player = "Player";
constexpr const char* Bot = "Bot";
constexpr const char* Ground = "Ground";
constexpr const char* Prop = "Prop";
constexpr const char* PlayerFOV = "PlayerFOV";
constexpr const char* ScaryChild = "ScaryChild";
}  // namespace tags

// Names the layers in engine::Layers (idempotent).
void NameGameLayers();
// Which layers meet: detection volumes only care about combatants and bombs.
void ConfigureLayerCollisions(engine::PhysicsWorld& world);

}  // namespace scenes
