#pragma once
// The match arena: a walled floor with cover, its spawn points, statue spots and the player's
// start, built from the numbers in assets/data/Arena.json.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Runtime;
class Transform;
}  // namespace engine

namespace scenes {

// One solid piece: "Box" (size) or "Cylinder" (radius, height), centred on position.
struct ArenaPiece {
  std::string name;
  std::string kind;   // "Floor", "Wall", "Obstacle" or "Prop"; all but the floor are tagged "Prop"
  std::string shape;  // "Box" or "Cylinder"
  engine::Vec3 position{0};
  engine::Vec3 size{1};
  float radius = 0.5f;
  float height = 1.f;
  float rotationY = 0;  // degrees
  engine::Color color = engine::Color::White();
};

struct ArenaMarker {
  engine::Vec3 position{0};
  float facingY = 0;  // degrees
};

class ArenaLayout : public engine::DataAsset {
 public:
  engine::Vec2 size{50, 50};
  ArenaPiece floor;
  std::vector<ArenaPiece> pieces;
  // Fixed order: the first 16 lie nearer the centre than the rest.
  std::vector<engine::Vec3> bombSpawns;
  std::vector<engine::Vec3> botSpawns;
  std::vector<ArenaMarker> statues;
  ArenaMarker playerStart;

  void Deserialize(const engine::AssetReader& r) override;
  // True when p (on the ground plane) is inside a piece grown by margin.
  bool Blocked(const engine::Vec3& p, float margin) const;
};

// Scene component on the arena's root: where later match code finds the spots.
class ArenaMap : public engine::Component {
 public:
  std::shared_ptr<ArenaLayout> layout;
  std::vector<engine::Transform*> bombSpawnPoints;  // "BombSpawn_0".. under "BombSpawns"
  std::vector<engine::Transform*> botSpawnPoints;   // "BotSpawn_0".. under "BotSpawns"
  std::vector<engine::Transform*> statuePoints;     // "StatuePoint_0".. under "StatuePoints"
  engine::Transform* playerStart = nullptr;
  engine::Transform* bombsParent = nullptr;         // where spawned pickups go
  bool navMeshBuilt = false;
  double navMeshBuildMilliseconds = 0;
};

// Creates the arena under a root object named "Arena" and builds the navigation mesh from it.
// Adds the physics and navigation systems when the runtime has none. Throws AssetError when the
// layout file is missing or wrong.
ArenaMap* BuildArena(engine::Runtime& rt, const std::string& layoutPath = "Arena");

}  // namespace scenes
