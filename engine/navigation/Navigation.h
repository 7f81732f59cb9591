#pragma once
// The walkable-surface mesh, queries on it and path-following agents. Recast/Detour sits behind
// NavigationSystem; nothing here exposes its types.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/System.h"

namespace engine {

class GameObject;
class Runtime;
class NavMeshAgent;
class Collider;

struct NavMeshBuildSettings {
  float cellSize = 0.2f;
  float cellHeight = 0.2f;
  float agentRadius = 0.4f;  // walls and obstacles are kept this far from the walkable surface
  float agentHeight = 1.8f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.f;
  int regionMinSize = 8;
  int regionMergeSize = 20;
  float edgeMaxLen = 12.f;
  float edgeMaxError = 1.3f;
  float detailSampleDist = 6.f;
  float detailSampleMaxError = 1.f;
};

// Triangles the mesh is built from. Walkable triangles may be stood on; the others only block
// (the tops of obstacles included, so no islands form on them).
struct NavMeshGeometry {
  std::vector<Vec3> vertices;
  std::vector<int> triangles;      // three vertex indices per triangle
  std::vector<uint8_t> walkable;   // one flag per triangle

  void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, bool walkable);
  void AddBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation, bool walkable);
  // An upright prism approximating a cylinder or capsule footprint.
  void AddCylinder(const Vec3& baseCenter, float radius, float height, bool walkable, int segments = 12);
  // A collider's shape where it stands now (spheres and capsules as upright prisms).
  void AddCollider(const Collider& c, bool walkable);
  size_t triangleCount() const { return triangles.size() / 3; }

  // The static colliders of the active scene (those without a Rigidbody or CharacterController;
  // triggers skipped); `walkable` says which objects may be stood on.
  static NavMeshGeometry FromColliders(Runtime& rt, const std::function<bool(const GameObject&)>& walkable);
};

struct NavMeshHit {
  Vec3 position{0};
  Vec3 normal{0};
  float distance = 0;
  bool hit = false;
};

// Owns the navigation mesh and the crowd of agents; agents step after Update with the frame's
// game time and move their objects.
class NavigationSystem : public System {
 public:
  NavigationSystem();
  ~NavigationSystem() override;

  // Replaces the mesh; existing agents are placed again. False, with a log line, on failure.
  bool Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings = {});
  void Clear();
  bool hasMesh() const;
  double lastBuildMilliseconds() const;
  int polygonCount() const;

  // The nearest point of the mesh within maxDistance of p.
  bool SamplePosition(const Vec3& p, NavMeshHit& hit, float maxDistance) const;
  // Traces along the surface from a toward b; true, with the point, when an edge of the walkable
  // surface lies between them. A start off the mesh counts as blocked where it starts.
  bool Raycast(const Vec3& a, const Vec3& b, NavMeshHit& hit) const;
  // A random walkable point connected to the surface near center, no farther than range from it
  // (measured on the ground plane).
  bool RandomPoint(const Vec3& center, float range, Vec3& out, int attempts = 30) const;
  // Corner points of the shortest path; false when no mesh or no path start/end is found.
  bool CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const;

  void AfterUpdate() override;
  // The next scene builds its own mesh; agents that survive the switch wait for it.
  void OnSceneUnloading() override { Clear(); }
  void UpdateAgents(float dt);
  size_t agentCount() const;

  // Internal, for NavMeshAgent.
  void Add(NavMeshAgent* a);
  void Remove(NavMeshAgent* a);
  struct Impl;

 private:
  friend class NavMeshAgent;
  std::unique_ptr<Impl> impl_;
};

// Queries on the current runtime's navigation mesh (all fail when there is none).
struct NavMesh {
  static NavigationSystem* system();
  static bool SamplePosition(const Vec3& p, NavMeshHit& hit, float maxDistance);
  static bool Raycast(const Vec3& a, const Vec3& b, NavMeshHit& hit);
  static bool RandomPoint(const Vec3& center, float range, Vec3& out);
  static bool CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners);
};

// Walks its object over the navigation mesh toward a destination, avoiding other agents.
// Settings are read every frame, so plain assignment takes effect on the next step.
//
// Avoidance priority (0 most important .. 99 least) has no direct counterpart in the crowd, which
// avoids symmetrically. It maps onto how hard an agent steers around others: priority 0 does not
// steer around anyone; otherwise the priority picks one of eight avoidance profiles, from short
// look-ahead and little side-stepping (important agents keep their line) to the full planner
// (unimportant agents give way), and scales the separation push. Two agents meeting head-on thus
// deviate in proportion to their priority numbers.
class NavMeshAgent : public Component {
 public:
  float speed = 3.5f;
  float acceleration = 8.f;
  float angularSpeed = 120.f;  // degrees per second
  float stoppingDistance = 0.f;
  float radius = 0.5f;
  float height = 2.f;
  float baseOffset = 0.f;      // object height above the surface point
  int avoidancePriority = 50;
  bool updateRotation = true;

  bool SetDestination(const Vec3& target);
  const Vec3& destination() const { return destination_; }
  bool isStopped() const { return stopped_; }
  void SetStopped(bool stopped) { stopped_ = stopped; }
  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  // Distance along the path to the destination (straight-line while a path is pending).
  float remainingDistance() const;
  bool hasPath() const;
  bool pathPending() const;
  // The next few corners of the current path, nearest first (for debug drawing).
  std::vector<Vec3> pathCorners() const;
  bool isOnNavMesh() const { return index_ >= 0; }
  // Moves the agent to the nearest walkable point near p; false when there is none.
  bool Warp(const Vec3& p);
  void ResetPath();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavigationSystem;
  NavigationSystem* system_ = nullptr;
  int index_ = -1;
  bool stopped_ = false;
  bool hasDestination_ = false;
  bool arrived_ = false;
  bool reportedOffMesh_ = false;
  Vec3 destination_{0};
  Vec3 goal_{0};  // where the path actually ends (the nearest reachable point)
  Vec3 lastWritten_{0};
};

}  // namespace engine
