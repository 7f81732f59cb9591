/*
 * Builds a navigation mesh from triangles with Recast, answers queries on it with Detour, and
 * moves agents over it with a Detour crowd. Geometry goes through Build into Adopt, which creates
 * the mesh, query and crowd together and places the registered agents. Each Update first carries
 * game-side changes into the crowd, then steps it, then writes positions and rotations back to the
 * transforms. An agent's index_ is its crowd slot, with -1 meaning it has none, and most agent
 * methods check it before touching the crowd. The NavMesh functions forward to the current
 * runtime's system.
 */
#include "engine/navigation/Navigation.h"

#include <algorithm>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstring>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"

namespace engine {
namespace {

// Capacity of the crowd. When it is full addAgent returns a negative index and Place reports it.
constexpr int kMaxAgents = 256;
// Used both to set up the crowd and to clamp each agent's radius, so the two limits cannot drift
// apart.
constexpr float kMaxAgentRadius = 2.f;
constexpr float kArrive = 0.05f;  // closer than this counts as at the goal
// Size of the fixed path and corner arrays; a result that needs more entries is cut off there.
constexpr int kMaxPath = 256;
// Has to be nonzero: the filters accept a polygon only when it shares a bit with their include
// flags.
constexpr uint16_t kWalkFlag = 1;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vec3 V(const float* f) { return {f[0], f[1], f[2]}; }
float Dist2D(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// Detour takes its random source as a plain function pointer with no user data, so RandomPoint
// hands the generator over through this variable for the length of its call.
thread_local Random* g_random = nullptr;
// Detour expects values below 1, hence the cap.
float Frand() { return std::min(g_random ? g_random->Value() : 0.5f, 0.99999f); }

void Oriented(NavMeshGeometry& g, Vec3 a, Vec3 b, Vec3 c, const Vec3& outward, bool walkable) {
  // Recast takes a triangle as walkable only when cross(b - a, c - a) points up.
  if (glm::dot(glm::cross(b - a, c - a), outward) < 0) std::swap(b, c);
  g.AddTriangle(a, b, c, walkable);
}

}  // namespace

// --- geometry -------------------------------------------------------------------------------------

void NavMeshGeometry::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, bool walk) {
  // Each triangle gets three vertices of its own, and walkable gets one entry per triangle. Build
  // rejects geometry where that count does not match.
  int base = int(vertices.size());
  vertices.push_back(a);
  vertices.push_back(b);
  vertices.push_back(c);
  triangles.insert(triangles.end(), {base, base + 1, base + 2});
  walkable.push_back(walk ? 1 : 0);
}

// Adds twelve triangles, two for each face. The half extents are rotated into three axis vectors,
// and each face is spanned by the two axes that are not its normal.
void NavMeshGeometry::AddBox(const Vec3& center, const Vec3& he, const Quat& rot, bool walk) {
  Vec3 ax[3] = {rot * Vec3(he.x, 0, 0), rot * Vec3(0, he.y, 0), rot * Vec3(0, 0, he.z)};
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2) {
      // For axis 1 and sign 1 the normal is the rotated +y half extent, u is the z axis and v the
      // x axis, which gives the top face. Oriented corrects the winding, so the corner order need
      // not differ between opposite faces.
      Vec3 n = ax[axis] * float(sign);
      Vec3 u = ax[(axis + 1) % 3], v = ax[(axis + 2) % 3];
      Vec3 fc = center + n;
      Vec3 p0 = fc - u - v, p1 = fc + u - v, p2 = fc + u + v, p3 = fc - u + v;
      Oriented(*this, p0, p1, p2, n, walk);
      Oriented(*this, p0, p2, p3, n, walk);
    }
}

// Here base is the centre of the bottom disc, not of the cylinder. Each segment adds four
// triangles, one for each cap and two for the side, so 12 segments make 48.
void NavMeshGeometry::AddCylinder(const Vec3& base, float r, float h, bool walk, int segments) {
  segments = std::max(segments, 3);
  Vec3 top = base + Vec3(0, h, 0);
  for (int i = 0; i < segments; ++i) {
    float a0 = 2 * 3.14159265f * i / segments, a1 = 2 * 3.14159265f * (i + 1) / segments;
    Vec3 d0(std::cos(a0) * r, 0, std::sin(a0) * r), d1(std::cos(a1) * r, 0, std::sin(a1) * r);
    Oriented(*this, top, top + d0, top + d1, {0, 1, 0}, walk);
    Oriented(*this, base, base + d1, base + d0, {0, -1, 0}, walk);
    // The sum of the two rim directions points through the middle of the slice, which is outward
    // for both side triangles.
    Vec3 out = d0 + d1;
    Oriented(*this, base + d0, base + d1, top + d1, out, walk);
    Oriented(*this, base + d0, top + d1, top + d0, out, walk);
  }
}

// Boxes keep their rotation. Spheres and capsules are replaced by upright cylinders around the
// same centre, as tall as the shape.
void NavMeshGeometry::AddCollider(const Collider& c, bool w) {
  Transform& t = c.transform();
  // A mirrored object has a negative scale, which would otherwise turn extents and radii negative.
  Vec3 s = glm::abs(t.lossyScale());
  Vec3 center = t.TransformPoint(c.center());
  Collider::ShapeDesc d = c.Describe();
  switch (d.shape) {
    case Collider::Shape::Box: AddBox(center, d.halfExtents * s, t.rotation(), w); break;
    case Collider::Shape::Sphere: {
      float r = d.radius * std::max({s.x, s.y, s.z});
      AddCylinder(center - Vec3(0, r, 0), r, 2 * r, w);
      break;
    }
    case Collider::Shape::Capsule: {
      // A capsule is never shorter than its two caps: radius 0.5 with height 0.8 at scale 1 gives
      // a height of 1.
      float r = d.radius * std::max(s.x, s.z), h = std::max(d.height * s.y, 2 * r);
      AddCylinder(center - Vec3(0, h / 2, 0), r, h, w);
      break;
    }
  }
}

NavMeshGeometry NavMeshGeometry::FromColliders(Runtime& rt, const std::function<bool(const GameObject&)>& walk) {
  NavMeshGeometry g;
  for (Collider* c : rt.FindObjectsOfType<Collider>()) {
    // Keeps only colliders that are solid and stay in place. Triggers block nothing, while
    // character controllers and bodies move and would leave stale holes in the mesh.
    if (!c->enabled() || c->isTrigger() || dynamic_cast<CharacterController*>(c) || c->attachedRigidbody()) continue;
    g.AddCollider(*c, walk(c->gameObject()));
  }
  return g;
}

// --- system ---------------------------------------------------------------------------------------

struct NavigationSystem::Impl {
  // Adopt sets mesh, query and crowd together and Free clears them together, so testing one of
  // them answers for all three.
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  NavMeshBuildSettings settings;
  double buildMs = 0;
  int polys = 0;
  // Registered agents, not owned. The list outlives the mesh, so agents added before a build or
  // after a Clear are in it with index_ -1.
  std::vector<NavMeshAgent*> agents;

  Impl() {
    filter.setIncludeFlags(0xffff);
    filter.setExcludeFlags(0);
  }
  ~Impl() { Free(); }
  // Makes a navigation mesh of `bytes` (copied: the mesh owns and frees its data).
  bool Adopt(const std::vector<unsigned char>& bytes, int polyCount) {
    // Detour releases tile data with its own allocator, so the copy has to come from dtAlloc.
    // Callers run Free first, as the mesh pointer is simply overwritten below.
    auto* data = static_cast<unsigned char*>(dtAlloc(int(bytes.size()), DT_ALLOC_PERM));
    if (!data) return false;
    std::memcpy(data, bytes.data(), bytes.size());
    mesh = dtAllocNavMesh();
    // The mesh takes ownership of the data only when init succeeds; on failure it is still ours to
    // free.
    if (dtStatusFailed(mesh->init(data, int(bytes.size()), DT_TILE_FREE_DATA))) {
      dtFree(data);
      dtFreeNavMesh(mesh);
      mesh = nullptr;
      Log::Error("Navigation mesh: the build failed at the detour mesh");
      return false;
    }
    query = dtAllocNavMeshQuery();
    query->init(mesh, 2048);
    InitCrowd();
    polys = polyCount;
    // Free has set each index_ to -1, so this adds the agents afresh. Those with an unfinished
    // destination ask for their path again.
    for (auto* a : agents) Place(a, Surface(a), true);
    return true;
  }

  // Drops the crowd and the query before the mesh they refer to. The crowd slots die with the
  // crowd, so each index_ is reset, but agents keep their destination and carry on after the next
  // Adopt. Calling it with nothing built is fine, since the Detour functions accept null.
  void Free() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    crowd = nullptr;
    query = nullptr;
    mesh = nullptr;
    polys = 0;
    for (auto* a : agents) a->index_ = -1;
  }

  // Finds the polygon nearest to p among those touching a box with half extents ext. Returns 0 and
  // leaves out untouched when there is no mesh or nothing in the box.
  dtPolyRef Nearest(const Vec3& p, const Vec3& ext, Vec3& out) const {
    if (!query) return 0;
    dtPolyRef ref = 0;
    float pt[3];
    float c[3] = {p.x, p.y, p.z}, e[3] = {ext.x, ext.y, ext.z};
    // The search also succeeds when it finds nothing, so ref has to be tested as well.
    if (dtStatusFailed(query->findNearestPoly(c, e, &filter, &ref, pt)) || !ref) return 0;
    out = V(pt);
    return ref;
  }

  // Translates the public fields of an agent into crowd parameters. Values out of range are
  // clamped, and NaN or infinity is replaced by a default so it cannot spread through the crowd.
  static dtCrowdAgentParams Params(const NavMeshAgent* a) {
    dtCrowdAgentParams p{};
    auto sane = [](float v, float lo, float hi, float fallback) {
      return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
    };
    p.radius = sane(a->radius, 0.05f, kMaxAgentRadius, 0.5f);
    p.height = sane(a->height, 0.1f, 100.f, 2.f);
    p.maxAcceleration = sane(a->acceleration, 0.f, 1e4f, 8.f);
    // A stopped agent keeps its slot and its path and just gets a top speed of zero, so it can
    // resume without a new request.
    p.maxSpeed = a->isStopped() ? 0.f : sane(a->speed, 0.f, 1e3f, 3.5f);
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    int pr = std::clamp(a->avoidancePriority, 0, 99);
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    // Priority 0 switches avoidance and separation off altogether. Otherwise it picks one of eight
    // profiles: 50 gives 50 * 8 / 100 = 4 and a separation weight of about 1.01, while 99 gives
    // profile 7 and weight 2.
    if (pr > 0) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = uint8_t(std::min(7, pr * 8 / 100));
    p.separationWeight = 2.f * float(pr) / 99.f;
    p.queryFilterType = 0;
    p.userData = const_cast<NavMeshAgent*>(a);
    return p;
  }

  void InitCrowd() {
    crowd = dtAllocCrowd();
    crowd->init(kMaxAgents, kMaxAgentRadius, mesh);
    // Fills the eight profiles that Params chooses from, going from careless to careful. Profile 4
    // has t = 0.571, so it looks ahead 1.64 seconds with a collision weight of 1.47; profile 0
    // looks ahead 0.5 seconds.
    for (int i = 0; i < 8; ++i) {
      float t = float(i) / 7.f;
      dtObstacleAvoidanceParams op = *crowd->getObstacleAvoidanceParams(0);
      op.velBias = 0.4f;
      op.weightDesVel = 2.f;
      op.weightCurVel = 0.75f;
      op.weightSide = 0.75f * t;
      op.weightToi = 0.1f + 2.4f * t;
      op.horizTime = 0.5f + 2.f * t;
      op.gridSize = 33;
      op.adaptiveDivs = 7;
      op.adaptiveRings = 2;
      // 3 refinements of 15 samples: 45 per agent with company (75 before). Only agents with
      // neighbours sample at all, and among them the coarser pick does not show.
      op.adaptiveDepth = 3;
      crowd->setObstacleAvoidanceParams(i, &op);
    }
    crowd->getEditableFilter(0)->setIncludeFlags(0xffff);
    crowd->getEditableFilter(0)->setExcludeFlags(0);
  }

  // Sole writer of agent positions. It records what it wrote so that Update can tell a move made
  // by the game from its own; a write that skipped lastWritten_ would look like a teleport.
  void WriteTransform(NavMeshAgent* a, const Vec3& surface) {
    Vec3 pos = surface + Vec3(0, a->baseOffset, 0);
    a->transform().SetPosition(pos);
    a->lastWritten_ = pos;
  }

  // Snaps the target to the mesh and asks the crowd for a path to it. The caller must make sure
  // the agent has a slot. On failure goal_ and arrived_ keep their values.
  bool Request(NavMeshAgent* a, const Vec3& target) {
    Vec3 nearest;
    dtPolyRef ref = 0;
    // The box grows only when the smaller one finds nothing: half widths of 2, 8 and 32 with half
    // heights of 4, 4 and 16. A target 5 m beyond a level edge is missed by the first and found by
    // the second.
    for (float e : {2.f, 8.f, 32.f}) {
      ref = Nearest(target, {e, std::max(4.f, e / 2), e}, nearest);
      if (ref) break;
    }
    if (!ref) return false;
    float p[3] = {nearest.x, nearest.y, nearest.z};
    if (!crowd->requestMoveTarget(a->index_, ref, p)) return false;
    a->goal_ = nearest;
    a->arrived_ = false;
    return true;
  }

  // Puts an agent on the surface near the given point, for first placement, teleports and a new
  // mesh alike. It tries a tight box before a wide one, so a close surface is preferred. When
  // neither finds anything, the agent keeps whatever slot it had.
  bool Place(NavMeshAgent* a, const Vec3& surfaceGuess, bool report) {
    if (!crowd) return false;
    Vec3 nearest;
    dtPolyRef ref = Nearest(surfaceGuess, {1.f, 2.f, 1.f}, nearest);
    if (!ref) ref = Nearest(surfaceGuess, {5.f, 5.f, 5.f}, nearest);
    if (!ref) {
      // An agent without a slot tries again on each update, so the message is given once and armed
      // again by a successful placement.
      if (report && !a->reportedOffMesh_) {
        a->reportedOffMesh_ = true;
        Log::Errorf("NavMeshAgent on '{}': no walkable surface within 5 m of ({:.2f}, {:.2f}, {:.2f}); it waits "
                    "until it is placed near one",
                    a->name(), surfaceGuess.x, surfaceGuess.y, surfaceGuess.z);
      }
      return false;
    }
    // Moving an agent means removing it and adding it anew, which also discards its old corridor.
    // Removing first frees a slot, so an agent already in a full crowd can still be moved.
    if (a->index_ >= 0) crowd->removeAgent(a->index_);
    dtCrowdAgentParams params = Params(a);
    float p[3] = {nearest.x, nearest.y, nearest.z};
    a->index_ = crowd->addAgent(p, &params);
    if (a->index_ < 0) {
      Log::Errorf("NavMeshAgent on '{}': the crowd is full ({} agents)", a->name(), kMaxAgents);
      return false;
    }
    a->reportedOffMesh_ = false;
    WriteTransform(a, nearest);
    // The new crowd agent has no target, so a trip that was under way has to be requested again.
    if (a->hasDestination_ && !a->arrived_) Request(a, a->destination_);
    return true;
  }

  Vec3 Surface(NavMeshAgent* a) { return a->transform().position() - Vec3(0, a->baseOffset, 0); }

  // Path length to the goal when the goal is among the corners the crowd already holds.
  static bool GoalWithinCorners(const dtCrowdAgent* ag, float& dist) {
    // With no corners held, the straight line to the target stands in for the path length.
    if (ag->ncorners == 0) {
      dist = glm::length(V(ag->npos) - V(ag->corridor.getTarget()));
      return true;
    }
    // The crowd holds only the next few corners. Unless the last one is flagged as the end, the
    // goal lies further on and the sum would be too short.
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) return false;
    Vec3 prev = V(ag->npos);
    dist = 0;
    for (int i = 0; i < ag->ncorners; ++i) {
      Vec3 c = V(&ag->cornerVerts[i * 3]);
      dist += glm::length(c - prev);
      prev = c;
    }
    return true;
  }

  // Whether a neighbour overlaps the agent, or would within half as long again as its avoidance
  // looks ahead, if the agent walked on at its desired velocity and the neighbour at its own. In
  // a dense field most neighbours walk alongside or away; sampling for them picks a velocity
  // next to the desired one anyway.
  bool Threatened(const dtCrowdAgent& ag, const dtCrowdAgentParams& params) const {
    const float horizon = 1.5f * crowd->getObstacleAvoidanceParams(params.obstacleAvoidanceType)->horizTime;
    for (int i = 0; i < ag.nneis; ++i) {
      const dtCrowdAgent& o = *crowd->getAgent(ag.neis[i].idx);
      // Works in the ground plane with p as the offset to the neighbour and v as the speed at
      // which the agent closes in on it. The agent counts with its desired velocity, the neighbour
      // with its actual one.
      const float px = o.npos[0] - ag.npos[0], pz = o.npos[2] - ag.npos[2];
      const float vx = ag.dvel[0] - o.vel[0], vz = ag.dvel[2] - o.vel[2];
      const float r = ag.params.radius + o.params.radius;
      const float c = px * px + pz * pz - r * r;
      if (c <= 0) return true;
      // The first time t > 0 with |p - v t| = r, if the gap closes at all.
      const float b = px * vx + pz * vz, vv = vx * vx + vz * vz;
      // A product of zero or less means the gap is not closing, and a tiny vv means the two hardly
      // move relative to each other.
      if (b <= 0 || vv < 1e-8f) continue;
      // Neighbour standing 5 m ahead, radii 0.5 each, closing at 2 m/s: c = 24, b = 10, vv = 4,
      // disc = 4, so contact comes at (10 - 2) / 4 = 2 seconds. Profile 4 has a horizon of 2.46
      // seconds, so that is a threat. Multiplying the horizon by vv saves the division.
      const float disc = b * b - vv * c;
      if (disc >= 0 && (b - std::sqrt(disc)) < horizon * vv) return true;
    }
    return false;
  }

  // Advances all agents by dt, and does nothing without a mesh or while time stands still. Moves
  // by the game must be taken over before the crowd steps, because the write-back at the end
  // overwrites the transforms.
  void Update(float dt) {
    if (!crowd || dt <= 0) return;
    // Iterates over a copy, so a change to agents during the loop cannot invalidate it.
    auto list = agents;
    for (auto* a : list) {
      if (a->index_ < 0 && !Place(a, Surface(a), true)) continue;
      // A game-side move of the object teleports the agent with it.
      if (glm::length(a->transform().position() - a->lastWritten_) > 1e-3f) Place(a, Surface(a), true);
      // The slot can be lost just above, when the agent was removed but could not be added again.
      if (a->index_ < 0) continue;
      dtCrowdAgentParams params = Params(a);
      // With nobody on a collision course (as of the last update) there is nothing to avoid: the
      // agent takes its corridor's velocity exactly instead of the nearest of the sampled ones,
      // and the sampling, the crowd's biggest cost, is skipped. Walls are the corridor's business.
      if (const dtCrowdAgent* ag = crowd->getAgent(a->index_); ag && !Threatened(*ag, params))
        params.updateFlags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
      // Parameters are pushed on each update, so changes to the public fields take effect without
      // a setter.
      crowd->updateAgentParameters(a->index_, &params);
    }
    crowd->update(dt, nullptr);
    for (auto* a : agents) {
      if (a->index_ < 0) continue;
      dtCrowdAgent* ag = crowd->getEditableAgent(a->index_);
      // Until the path has been found the corridor still ends somewhere else, so measuring arrival
      // against it would be wrong.
      if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        a->goal_ = V(ag->corridor.getTarget());
        float rem;
        if (a->hasDestination_ && !a->arrived_ && GoalWithinCorners(ag, rem) &&
            rem <= std::max(a->stoppingDistance, kArrive)) {
          // The crowd never reports arrival; it only slows down near the goal.
          if (a->stoppingDistance < kArrive) {
            // With practically no stopping distance the agent is set exactly on the goal and
            // halted, as it may be up to 5 cm short. With a larger one it stays where it is.
            dtVcopy(ag->npos, ag->corridor.getTarget());
            dtVset(ag->vel, 0, 0, 0);
          }
          // Dropping the target stops the steering. The arrived_ flag then keeps a later Place
          // from requesting the same destination again.
          crowd->resetMoveTarget(a->index_);
          a->arrived_ = true;
        }
      }
      Vec3 pos = V(ag->npos);
      Vec3 vel = V(ag->vel);
      WriteTransform(a, pos);
      // Below this horizontal speed the direction is mostly noise, and at zero it could not be
      // normalised, so the agent keeps its facing.
      if (a->updateRotation && glm::length(Vec2(vel.x, vel.z)) > 0.1f) {
        Quat want = math::LookRotation(glm::normalize(Vec3(vel.x, 0, vel.z)));
        a->transform().SetRotation(math::RotateTowards(a->transform().rotation(), want, a->angularSpeed * dt));
      }
    }
  }
};

// Picks up agents that were enabled before the system existed. There is no mesh yet, so they are
// only registered and get their slot in Adopt.
NavigationSystem::NavigationSystem() : impl_(std::make_unique<Impl>()) {
  if (Runtime* rt = Runtime::TryCurrent())
    for (auto* a : rt->FindObjectsOfType<NavMeshAgent>())
      if (a->isActiveAndEnabled()) Add(a);
}

// Agents may outlive the system; with system_ cleared, their later OnDisable and queries do not
// reach into it.
NavigationSystem::~NavigationSystem() {
  for (auto* a : impl_->agents) {
    a->system_ = nullptr;
    a->index_ = -1;
  }
  impl_->agents.clear();
}

bool NavigationSystem::hasMesh() const { return impl_->mesh != nullptr; }
double NavigationSystem::lastBuildMilliseconds() const { return impl_->buildMs; }
int NavigationSystem::polygonCount() const { return impl_->polys; }
size_t NavigationSystem::agentCount() const { return impl_->agents.size(); }
void NavigationSystem::Clear() { impl_->Free(); }

namespace {
// The last mesh built in this process, by what it was built from: every load of the same arena
// (in this runtime or a later one) gets it back without running the build again.
struct BuiltMesh {
  uint64_t key = 0;
  std::vector<unsigned char> data;
  int polys = 0;
};
BuiltMesh& LastBuilt() {
  static BuiltMesh m;
  return m;
}

// Hashes everything the build depends on. The settings are listed one by one, so padding bytes
// cannot leak in. A new setting that affects the mesh must be added here, or Build would return a
// cached mesh made with another value.
uint64_t BuildKey(const NavMeshGeometry& g, const NavMeshBuildSettings& s) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the inputs' bytes
  auto mix = [&h](const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(g.vertices.data(), g.vertices.size() * sizeof(Vec3));
  mix(g.triangles.data(), g.triangles.size() * sizeof(int));
  mix(g.walkable.data(), g.walkable.size());
  const float f[] = {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope,
                     s.edgeMaxLen, s.edgeMaxError, s.detailSampleDist, s.detailSampleMaxError};
  const int n[] = {s.regionMinSize, s.regionMergeSize, int(g.vertices.size()), int(g.triangles.size())};
  mix(f, sizeof f);
  mix(n, sizeof n);
  return h;
}
}  // namespace

// Turns geometry into a mesh and places the agents on it. The old mesh goes first, so after a
// failure there is none and the agents wait without a slot. The settings are kept because Raycast
// needs the agent height.
bool NavigationSystem::Build(const NavMeshGeometry& g, const NavMeshBuildSettings& s) {
  auto t0 = std::chrono::steady_clock::now();
  auto& im = *impl_;
  im.Free();
  im.settings = s;
  int nv = int(g.vertices.size()), nt = int(g.triangleCount());
  if (nt == 0 || g.walkable.size() != size_t(nt)) {
    Log::Error("Navigation mesh: no geometry to build from");
    return false;
  }
  std::vector<float> verts(size_t(nv) * 3);
  for (int i = 0; i < nv; ++i) {
    verts[i * 3] = g.vertices[i].x;
    verts[i * 3 + 1] = g.vertices[i].y;
    verts[i * 3 + 2] = g.vertices[i].z;
  }
  // Recast reads vertices by these indices without checking them, so a bad one has to be caught
  // before the build.
  for (int idx : g.triangles)
    if (idx < 0 || idx >= nv) {
      Log::Error("Navigation mesh: a triangle names a vertex that does not exist");
      return false;
    }

  const uint64_t key = BuildKey(g, s);
  BuiltMesh& last = LastBuilt();
  // The same input as last time skips the Recast steps. Adopt copies the bytes, so the cached ones
  // remain usable.
  if (!last.data.empty() && key == last.key) {
    if (!im.Adopt(last.data, last.polys)) return false;
    im.buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return true;
  }

  rcContext ctx(false);
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Recast counts in cells, and the rounding goes to the cautious side. With cells 0.2 high, a
  // height of 2 needs 10 cells and a climb of 0.5 allows only 2; with cells 0.3 wide, a radius of
  // 0.5 becomes 2.
  cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = int(s.edgeMaxLen / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The settings give the side of a square in cells and Recast wants an area, so 8 becomes 64.
  cfg.minRegionArea = s.regionMinSize * s.regionMinSize;
  cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
  // Detour polygons hold at most six vertices, so a larger value could not be converted.
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = s.detailSampleDist < 0.9f ? 0 : cfg.cs * s.detailSampleDist;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  // Owns the intermediate results, so each early return below frees them.
  struct Scratch {
    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    ~Scratch() {
      rcFreeHeightField(hf);
      rcFreeCompactHeightfield(chf);
      rcFreeContourSet(cset);
      rcFreePolyMesh(pmesh);
      rcFreePolyMeshDetail(dmesh);
    }
  } sc;
  auto fail = [&](const char* step) {
    Log::Errorf("Navigation mesh: the build failed at {}", step);
    return false;
  };
  if (!rcCreateHeightfield(&ctx, *sc.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("the height field");
  std::vector<unsigned char> areas(nt, 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, g.triangles.data(), nt, areas.data());
  // Obstacles, tops included, are never walkable: their tops would become unreachable islands.
  for (int i = 0; i < nt; ++i)
    if (!g.walkable[i]) areas[i] = RC_NULL_AREA;
  if (!rcRasterizeTriangles(&ctx, verts.data(), nv, g.triangles.data(), areas.data(), nt, *sc.hf, cfg.walkableClimb))
    return fail("rasterizing");
  // This filter opens spans that rise no more than a climb above a walkable one, such as kerbs.
  // The next two then close ledges and places with too little headroom, so they have to run after
  // it.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *sc.hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *sc.hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *sc.hf);
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *sc.hf, *sc.chf))
    return fail("the compact height field");
  // Shrinks the area by the agent radius. From here on an agent can be treated as a point: a path
  // along the mesh edge still keeps its body clear of the wall.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *sc.chf)) return fail("erosion");
  // The regions are grown from this field, so it has to come first.
  if (!rcBuildDistanceField(&ctx, *sc.chf)) return fail("the distance field");
  if (!rcBuildRegions(&ctx, *sc.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");
  if (!rcBuildContours(&ctx, *sc.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *sc.cset))
    return fail("contours");
  if (!rcBuildPolyMesh(&ctx, *sc.cset, cfg.maxVertsPerPoly, *sc.pmesh)) return fail("the polygon mesh");
  if (!rcBuildPolyMeshDetail(&ctx, *sc.pmesh, *sc.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *sc.dmesh))
    return fail("the detail mesh");
  if (sc.pmesh->npolys == 0) {
    Log::Error("Navigation mesh: no walkable surface in the geometry");
    return false;
  }
  // Flags start at 0, which the default filter rejects.
  for (int i = 0; i < sc.pmesh->npolys; ++i) {
    if (sc.pmesh->areas[i] == RC_WALKABLE_AREA) sc.pmesh->areas[i] = 0;
    sc.pmesh->flags[i] = kWalkFlag;
  }

  dtNavMeshCreateParams p{};
  p.verts = sc.pmesh->verts;
  p.vertCount = sc.pmesh->nverts;
  p.polys = sc.pmesh->polys;
  p.polyAreas = sc.pmesh->areas;
  p.polyFlags = sc.pmesh->flags;
  p.polyCount = sc.pmesh->npolys;
  p.nvp = sc.pmesh->nvp;
  p.detailMeshes = sc.dmesh->meshes;
  p.detailVerts = sc.dmesh->verts;
  p.detailVertsCount = sc.dmesh->nverts;
  p.detailTris = sc.dmesh->tris;
  p.detailTriCount = sc.dmesh->ntris;
  // These three are in world units, unlike the cell counts in cfg.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentMaxClimb;
  rcVcopy(p.bmin, sc.pmesh->bmin);
  rcVcopy(p.bmax, sc.pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) return fail("the detour data");
  // Copied out so the bytes can be cached; Adopt makes the mesh's own copy.
  std::vector<unsigned char> built(data, data + size);
  dtFree(data);
  if (!im.Adopt(built, sc.pmesh->npolys)) return false;
  // Stored only after Adopt has succeeded, so data that Detour rejects is not offered again.
  last = {key, std::move(built), sc.pmesh->npolys};
  im.buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return true;
}

// Finds the mesh point nearest to p, at most maxDistance away. On failure hit is left in its
// default state.
bool NavigationSystem::SamplePosition(const Vec3& p, NavMeshHit& hit, float maxDistance) const {
  hit = {};
  if (!Finite(p) || !std::isfinite(maxDistance) || maxDistance < 0) return false;
  Vec3 nearest;
  if (!impl_->Nearest(p, Vec3(std::max(maxDistance, 1e-3f)), nearest)) return false;
  float d = glm::length(nearest - p);
  // The search covers a box, whose corners reach beyond the radius. With a maximum of 1, a point
  // off by 0.9 along two axes is 1.27 away and is rejected here.
  if (d > maxDistance + 1e-4f) return false;
  hit = {nearest, {0, 1, 0}, d, true};
  return true;
}

// Walks along the surface from a towards b and returns true when something blocks the way. Bad
// input, a missing mesh or a start off the mesh also count as blocked, with the hit at a and
// distance 0.
bool NavigationSystem::Raycast(const Vec3& a, const Vec3& b, NavMeshHit& hit) const {
  hit = {a, {0, 0, 0}, 0, true};
  if (!Finite(a) || !Finite(b)) return true;
  auto& im = *impl_;
  Vec3 start;
  dtPolyRef ref = im.Nearest(a, {0.1f, im.settings.agentHeight, 0.1f}, start);
  // The box test works on polygon bounds, so the nearest point can still be too far to the side.
  if (!ref || Dist2D(start, a) > 0.1f) return true;
  float t = 0, n[3] = {0, 0, 0};
  dtPolyRef path[kMaxPath];
  int count = 0;
  float s[3] = {start.x, start.y, start.z}, e[3] = {b.x, b.y, b.z};
  if (dtStatusFailed(im.query->raycast(ref, s, e, &im.filter, &t, n, path, &count, kMaxPath))) return true;
  // Detour leaves t at FLT_MAX when the end is reached; otherwise it is the fraction travelled.
  // For a level ray 10 m long, t = 0.4 puts the hit 4 m from the start.
  if (t == FLT_MAX) {
    hit = {b, {0, 0, 0}, Dist2D(start, b), false};
    return false;
  }
  Vec3 at = start + (b - start) * t;
  hit = {at, V(n), Dist2D(start, at), true};
  return true;
}

// Draws points reachable from the polygon nearest to center until one lies within range, giving up
// after the given number of attempts. Then out is unchanged.
bool NavigationSystem::RandomPoint(const Vec3& center, float range, Vec3& out, int attempts) const {
  if (!Finite(center) || !std::isfinite(range) || range < 0) return false;
  auto& im = *impl_;
  Vec3 start;
  dtPolyRef ref = im.Nearest(center, {std::max(2.f, range), 4.f, std::max(2.f, range)}, start);
  if (!ref) return false;
  Runtime* rt = Runtime::TryCurrent();
  static Random fallback;
  // Cleared again on both ways out below, so no pointer to a runtime's generator remains after the
  // call.
  g_random = rt ? &rt->random() : &fallback;
  float c[3] = {center.x, center.y, center.z};
  for (int i = 0; i < attempts; ++i) {
    dtPolyRef r = 0;
    float pt[3];
    if (dtStatusFailed(im.query->findRandomPointAroundCircle(ref, c, range, &im.filter, Frand, &r, pt)) || !r) continue;
    // The search can return points well outside the circle: keep only those inside.
    if (Dist2D(V(pt), center) <= range) {
      out = V(pt);
      g_random = nullptr;
      return true;
    }
  }
  g_random = nullptr;
  return false;
}

// Finds the polygons from start to goal, then pulls a line through them to get the corners. Both
// ends are first snapped to the mesh, and without a surface near either of them there is no path.
bool NavigationSystem::CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const {
  corners.clear();
  if (!Finite(from) || !Finite(to)) return false;
  auto& im = *impl_;
  Vec3 a(0), b(0);
  dtPolyRef ra = im.Nearest(from, {2, 4, 2}, a), rb = im.Nearest(to, {2, 4, 2}, b);
  if (!ra || !rb) return false;
  dtPolyRef path[kMaxPath];
  int n = 0;
  float fa[3] = {a.x, a.y, a.z}, fb[3] = {b.x, b.y, b.z};
  if (dtStatusFailed(im.query->findPath(ra, rb, fa, fb, &im.filter, path, &n, kMaxPath)) || n == 0) return false;
  // When the goal cannot be reached, the search returns the way to the polygon closest to it. The
  // end is moved onto that polygon, so the corners lead as near as possible and the result is
  // still true.
  if (path[n - 1] != rb) im.query->closestPointOnPoly(path[n - 1], fb, fb, nullptr);
  float pts[kMaxPath * 3];
  int np = 0;
  im.query->findStraightPath(fa, fb, path, n, pts, nullptr, nullptr, &np, kMaxPath);
  for (int i = 0; i < np; ++i) corners.push_back(V(&pts[i * 3]));
  return np > 0;
}

void NavigationSystem::AfterUpdate() { impl_->Update(Time::deltaTime()); }
void NavigationSystem::UpdateAgents(float dt) { impl_->Update(dt); }

// Registers an agent once; repeated calls do nothing. Being off the mesh is reported only when
// there is a mesh, since agents are often enabled before the build.
void NavigationSystem::Add(NavMeshAgent* a) {
  auto& v = impl_->agents;
  if (std::find(v.begin(), v.end(), a) != v.end()) return;
  v.push_back(a);
  a->system_ = this;
  // Set before placing, so that an agent which finds no surface does not later look as if the game
  // had moved it.
  a->lastWritten_ = a->transform().position();
  impl_->Place(a, impl_->Surface(a), impl_->mesh != nullptr);
}

void NavigationSystem::Remove(NavMeshAgent* a) {
  if (a->index_ >= 0 && impl_->crowd) impl_->crowd->removeAgent(a->index_);
  a->index_ = -1;
  a->system_ = nullptr;
  std::erase(impl_->agents, a);
}

// --- agent ----------------------------------------------------------------------------------------

void NavMeshAgent::OnEnable() {
  auto* s = runtime().GetSystem<NavigationSystem>();
  if (!s) {
    Log::Errorf("NavMeshAgent on '{}': there is no navigation system to walk on", name());
    return;
  }
  s->Add(this);
}

void NavMeshAgent::OnDisable() {
  if (system_) system_->Remove(this);
}

// Without a crowd slot this returns false but remembers the target, and Place requests it once the
// agent is on the mesh. With a slot but no surface near the target, the destination is dropped. On
// success destination_ becomes the snapped point.
bool NavMeshAgent::SetDestination(const Vec3& target) {
  if (!Finite(target)) return false;
  destination_ = target;
  hasDestination_ = true;
  arrived_ = false;
  if (!system_ || index_ < 0) return false;
  if (!system_->impl_->Request(this, target)) {
    hasDestination_ = false;
    return false;
  }
  destination_ = goal_;
  return true;
}

Vec3 NavMeshAgent::velocity() const {
  if (!system_ || index_ < 0) return Vec3(0);
  return V(system_->impl_->crowd->getAgent(index_)->vel);
}

void NavMeshAgent::SetVelocity(const Vec3& v) {
  if (!system_ || index_ < 0 || !Finite(v)) return;
  dtCrowdAgent* ag = system_->impl_->crowd->getEditableAgent(index_);
  // The crowd accelerates from vel towards nvel, so both are set; the next update then steers on
  // from here within the maximum acceleration.
  dtVset(ag->vel, v.x, v.y, v.z);
  dtVset(ag->nvel, v.x, v.y, v.z);
}

// Gives 0 without a destination and the straight distance while there is no slot or no valid path,
// or after arrival. Otherwise it is the length along the path.
float NavMeshAgent::remainingDistance() const {
  if (!hasDestination_) return 0;
  if (!system_ || index_ < 0) return glm::length(transform().position() - destination_);
  auto& im = *system_->impl_;
  const dtCrowdAgent* ag = im.crowd->getAgent(index_);
  Vec3 pos = V(ag->npos);
  if (arrived_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return glm::length(pos - goal_);
  float pts[kMaxPath * 3];
  int n = 0;
  // Recomputes the corners over the whole corridor, because the crowd itself holds only the
  // nearest few.
  im.query->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(), ag->corridor.getPathCount(),
                             pts, nullptr, nullptr, &n, kMaxPath);
  float d = 0;
  Vec3 prev = pos;
  for (int i = 0; i < n; ++i) {
    Vec3 c = V(&pts[i * 3]);
    d += glm::length(c - prev);
    prev = c;
  }
  return d;
}

bool NavMeshAgent::hasPath() const {
  if (!system_ || index_ < 0 || arrived_) return false;
  const dtCrowdAgent* ag = system_->impl_->crowd->getAgent(index_);
  return ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0;
}

// Returns just the upcoming corners the crowd holds, so on a long path the last one need not be
// the goal.
std::vector<Vec3> NavMeshAgent::pathCorners() const {
  std::vector<Vec3> out;
  if (!hasPath()) return out;
  const dtCrowdAgent* ag = system_->impl_->crowd->getAgent(index_);
  for (int i = 0; i < ag->ncorners; ++i) out.push_back(V(&ag->cornerVerts[i * 3]));
  return out;
}

// True from the request until the crowd has a path or has given up, which takes at least one
// update.
bool NavMeshAgent::pathPending() const {
  if (!system_ || index_ < 0) return false;
  uint8_t s = system_->impl_->crowd->getAgent(index_)->targetState;
  return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Here p is a point on the surface; the object ends up baseOffset above the nearest mesh point. An
// unfinished trip continues from there, and a failure is told by the result instead of the log.
bool NavMeshAgent::Warp(const Vec3& p) {
  if (!system_ || !Finite(p)) return false;
  return system_->impl_->Place(this, p, false);
}

void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  arrived_ = false;
  if (system_ && index_ >= 0) system_->impl_->crowd->resetMoveTarget(index_);
}

// --- facade ---------------------------------------------------------------------------------------

NavigationSystem* NavMesh::system() {
  Runtime* rt = Runtime::TryCurrent();
  return rt ? rt->GetSystem<NavigationSystem>() : nullptr;
}
bool NavMesh::SamplePosition(const Vec3& p, NavMeshHit& hit, float maxDistance) {
  auto* s = system();
  hit = {};
  return s && s->SamplePosition(p, hit, maxDistance);
}
bool NavMesh::Raycast(const Vec3& a, const Vec3& b, NavMeshHit& hit) {
  auto* s = system();
  // Gives the same answer as a start off the mesh: blocked at once.
  if (!s) {
    hit = {a, {0, 0, 0}, 0, true};
    return true;
  }
  return s->Raycast(a, b, hit);
}
bool NavMesh::RandomPoint(const Vec3& center, float range, Vec3& out) {
  auto* s = system();
  return s && s->RandomPoint(center, range, out);
}
bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) {
  auto* s = system();
  return s && s->CalculatePath(from, to, corners);
}

}  // namespace engine
