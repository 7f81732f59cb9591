/*
 * Reads the arena's layout from JSON, checks it, and turns it into scene objects with a navigation
 * mesh. ArenaLayout::Deserialize rejects bad numbers while loading, so BuildArena uses them
 * without further checks. Blocked works on the layout data alone, which lets spawn points be
 * tested before any collider exists. BuildArena then makes the floor, pieces, markers and
 * decoration, and builds the mesh last from the colliders under the arena's root.
 */
#include "scenes/arena/Arena.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "scenes/arena/ArenaDressing.h"
#include "scenes/arena/GameLayers.h"

namespace scenes {
using namespace engine;

namespace {

// The error texts in Deserialize spell out 24, 16 and 12, so change them together with these
// constants.
constexpr size_t kMinBombSpawns = 24;
constexpr size_t kNearBombSpawns = 16;  // early levels respawn bombs only among these
constexpr size_t kMinBotSpawns = 12;
// Free space demanded around each spawn, statue and start point: beside a box 2 wide, a point must
// be at least 1.5 from its centre line.
constexpr float kSpawnClearance = 0.5f;

// Reads only the dimensions that belong to the piece's shape; the others keep the defaults of
// ArenaPiece and are not used.
ArenaPiece ReadPiece(const AssetReader& r) {
  ArenaPiece p;
  r.Require("name", p.name);
  r.Read("kind", p.kind);
  r.Require("shape", p.shape);
  r.Require("position", p.position);
  r.Read("rotationY", p.rotationY);
  r.Require("color", p.color);
  if (p.shape == "Box") {
    r.Require("size", p.size);
    if (!(p.size.x > 0 && p.size.y > 0 && p.size.z > 0)) r.Fail("size", "must be positive on every axis");
  } else if (p.shape == "Cylinder") {
    r.Require("radius", p.radius);
    r.Require("height", p.height);
    // AddPiece gives a cylinder a capsule collider, whose two round ends take up twice the radius:
    // radius 0.5 needs a height of 1 or more.
    if (!(p.radius > 0) || !(p.height >= 2 * p.radius)) r.Fail("height", "must be at least twice the radius, which must be positive");
  } else {
    r.Fail("shape", "must be \"Box\" or \"Cylinder\" (was \"" + p.shape + "\")");
  }
  return p;
}

ArenaMarker ReadMarker(const AssetReader& r) {
  ArenaMarker m;
  r.Require("position", m.position);
  r.Read("facingY", m.facingY);
  return m;
}

// Returns a reference into the reader's JSON, so it must not outlive that data. An empty list
// passes; minimum counts are the caller's concern.
const nlohmann::json& ArrayField(const AssetReader& r, const char* field) {
  if (!r.Has(field)) r.Fail(field, "is missing");
  const auto& j = r.json().at(field);
  if (!j.is_array()) r.Fail(field, "must be a list");
  return j;
}

GameObject* Child(Runtime& rt, const std::string& name, Transform* parent) {
  auto* go = rt.CreateObject(name, parent);
  go->transform().SetLocalPosition(Vec3(0));
  return go;
}

// The ground flag sets the tag as well as the layer, and BuildArena later reads that tag to tell
// the floor from obstacles in the navigation mesh.
void AddPiece(Runtime& rt, const ArenaPiece& p, Transform* parent, bool ground) {
  auto* go = rt.CreateObject(p.name, parent);
  go->SetTag(ground ? tags::Ground : tags::Prop);
  go->SetLayer(ground ? layers::Ground : layers::Prop);
  go->transform().SetPosition(p.position);
  go->transform().SetRotation(math::Euler(0, p.rotationY, 0));
  Material m = ArenaPieceMaterial(p);
  if (p.shape == "Box") {
    go->AddComponent<BoxCollider>(p.size);
    go->AddComponent<MeshRenderer>(MeshShape::Box(p.size), m)->castShadows = !ground;
  } else {
    // The collider has round ends while the mesh has flat ones, so the two differ near the top and
    // bottom rims.
    go->AddComponent<CapsuleCollider>(p.radius, p.height);
    go->AddComponent<MeshRenderer>(MeshShape::Cylinder(p.radius, p.height), m);
  }
}

}  // namespace

// Reads all fields first and compares them afterwards, since the position checks need the size and
// the full list of pieces.
void ArenaLayout::Deserialize(const AssetReader& r) {
  r.Require("size", size);
  if (!r.Has("floor") || !r.json().at("floor").is_object()) r.Fail("floor", "must be an object");
  floor = ReadPiece(r.Child(r.json().at("floor"), "floor"));
  if (floor.shape != "Box") r.Fail("floor", "must be a Box");

  // Emptied first, so reading into the same layout again replaces the pieces instead of adding to
  // them.
  pieces.clear();
  const auto& pj = ArrayField(r, "pieces");
  for (size_t i = 0; i < pj.size(); ++i) pieces.push_back(ReadPiece(r.Child(pj[i], "pieces[" + std::to_string(i) + "]")));
  r.Require("bombSpawns", bombSpawns);
  r.Require("botSpawns", botSpawns);
  statues.clear();
  const auto& sj = ArrayField(r, "statues");
  for (size_t i = 0; i < sj.size(); ++i) statues.push_back(ReadMarker(r.Child(sj[i], "statues[" + std::to_string(i) + "]")));
  if (!r.Has("playerStart")) r.Fail("playerStart", "is missing");
  playerStart = ReadMarker(r.Child(r.json().at("playerStart"), "playerStart"));

  if (bombSpawns.size() < kMinBombSpawns) r.Fail("bombSpawns", "needs at least 24 points");
  if (botSpawns.size() < kMinBotSpawns) r.Fail("botSpawns", "needs at least 12 points");
  if (statues.empty() || statues.size() > 2) r.Fail("statues", "needs one or two statues");
  auto flat = [](Vec3 p) { return glm::length(Vec2(p.x, p.z)); };
  // Compares the farthest of the first 16 points with the nearest of the rest, ignoring height. If
  // the first group reaches 12 and a later point lies at 11, the layout is refused; equal
  // distances pass.
  float nearMax = 0, farMin = 1e9f;
  for (size_t i = 0; i < bombSpawns.size(); ++i) {
    if (i < kNearBombSpawns)
      nearMax = std::max(nearMax, flat(bombSpawns[i]));
    else
      farMin = std::min(farMin, flat(bombSpawns[i]));
  }
  if (nearMax > farMin) r.Fail("bombSpawns", "the first 16 points must lie nearer the centre than the others");

  // Keeps points 1 unit inside the edge: with a size of 50, x may run from -24 to 24. The size's y
  // is the arena's depth along z.
  auto check = [&](const char* field, const Vec3& p, size_t i) {
    std::string at = std::string(field) + "[" + std::to_string(i) + "]";
    if (std::abs(p.x) > size.x / 2 - 1 || std::abs(p.z) > size.y / 2 - 1) r.Fail(at, "lies outside the arena");
    if (Blocked(p, kSpawnClearance)) r.Fail(at, "lies inside or against a piece of the arena");
  };
  for (size_t i = 0; i < bombSpawns.size(); ++i) check("bombSpawns", bombSpawns[i], i);
  for (size_t i = 0; i < botSpawns.size(); ++i) check("botSpawns", botSpawns[i], i);
  for (size_t i = 0; i < statues.size(); ++i) check("statues", statues[i].position, i);
  check("playerStart", playerStart.position, 0);
}

// Tests in plan view only, so a point above a low piece counts as blocked too. The floor is not
// among the pieces and never blocks.
bool ArenaLayout::Blocked(const Vec3& p, float margin) const {
  for (const auto& piece : pieces) {
    Vec3 d = p - piece.position;
    if (piece.shape == "Cylinder") {
      if (glm::length(Vec2(d.x, d.z)) < piece.radius + margin) return true;
      continue;
    }
    // Into the piece's own frame (it turns about Y only).
    Vec3 local = glm::inverse(math::Euler(0, piece.rotationY, 0)) * d;
    // The grown box keeps square corners, so a point diagonal to a corner must be farther off: up
    // to about 0.71 for a margin of 0.5.
    if (std::abs(local.x) < piece.size.x / 2 + margin && std::abs(local.z) < piece.size.z / 2 + margin) return true;
  }
  return false;
}

ArenaMap* BuildArena(Runtime& rt, const std::string& layoutPath) {
  auto layout = rt.assets().Get<ArenaLayout>(layoutPath);
  NameGameLayers();
  auto* physics = rt.GetSystem<PhysicsWorld>();
  if (!physics) physics = rt.AddSystem<PhysicsWorld>();
  ConfigureLayerCollisions(*physics);
  auto* nav = rt.GetSystem<NavigationSystem>();
  if (!nav) nav = rt.AddSystem<NavigationSystem>();

  ArenaMap* map;
  {
    ConstructionScope scope(rt);
    auto* root = rt.CreateObject("Arena");
    map = root->AddComponent<ArenaMap>();
    map->layout = layout;
    Transform* rt_ = &root->transform();
    AddPiece(rt, layout->floor, rt_, true);
    Transform* pieces = &Child(rt, "Pieces", rt_)->transform();
    for (const auto& p : layout->pieces) AddPiece(rt, p, pieces, false);

    // Makes one marker per point in list order, so indices match the layout: bombSpawnPoints 0 to
    // 15 are the ones near the centre.
    auto markers = [&](const char* group, const char* prefix, const std::vector<Vec3>& pts, std::vector<Transform*>& out) {
      Transform* parent = &Child(rt, group, rt_)->transform();
      for (size_t i = 0; i < pts.size(); ++i) {
        auto* m = rt.CreateObject(prefix + std::to_string(i), parent);
        m->transform().SetPosition(pts[i]);
        out.push_back(&m->transform());
      }
    };
    markers("BombSpawns", "BombSpawn_", layout->bombSpawns, map->bombSpawnPoints);
    markers("BotSpawns", "BotSpawn_", layout->botSpawns, map->botSpawnPoints);
    std::vector<Vec3> statuePos;
    for (auto& s : layout->statues) statuePos.push_back(s.position);
    markers("StatuePoints", "StatuePoint_", statuePos, map->statuePoints);
    // Markers carry positions only, so the statues' facing is added here by the shared index.
    for (size_t i = 0; i < map->statuePoints.size(); ++i)
      map->statuePoints[i]->SetRotation(math::Euler(0, layout->statues[i].facingY, 0));
    auto* start = rt.CreateObject("PlayerStart", rt_);
    start->transform().SetPosition(layout->playerStart.position);
    start->transform().SetRotation(math::Euler(0, layout->playerStart.facingY, 0));
    map->playerStart = &start->transform();
    map->bombsParent = &Child(rt, "Bombs", rt_)->transform();
    // Decoration adds renderers but no colliders, so the navigation mesh comes out the same when a
    // headless run skips it.
    DressArena(rt, *layout, rt_);

    // The walkable surface comes from the arena's own solid pieces.
    NavMeshGeometry g;
    // Bombs has no children yet, so pickups spawned later leave no holes in the mesh.
    for (auto* c : root->GetComponentsInChildren<Collider>(true)) g.AddCollider(*c, c->gameObject().CompareTag(tags::Ground));
    // A failed build doesn't stop the arena: callers get the map all the same and can read
    // navMeshBuilt to find out.
    map->navMeshBuilt = nav->Build(g);
    map->navMeshBuildMilliseconds = nav->lastBuildMilliseconds();
  }
  // The extra 1 counts the floor, which the layout holds apart from its pieces.
  if (map->navMeshBuilt)
    Log::Debugf("Arena '{}': {} pieces, navigation mesh of {} polygons built in {:.1f} ms", layoutPath,
               layout->pieces.size() + 1, nav->polygonCount(), map->navMeshBuildMilliseconds);
  return map;
}

}  // namespace scenes
