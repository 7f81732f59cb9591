/*
 * Tests path finding, agent movement and surface queries on a small floor with a block, then
 * checks the real arena against the same navigation system. The fixture builds the mesh once per
 * test, and agents are added to it as needed. Movement happens only as the runtime is stepped, so
 * the tests set a destination, run frames and then compare positions. The arena test needs no
 * agents: it asks for paths between the authored points and casts physics rays for the statues'
 * view.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/Navigation.h"

using namespace engine;

namespace {

// A 20 x 20 m floor with a 2 m block in the middle (x and z from -1 to 1).
class NavigationTest : public ::testing::Test {
 protected:
  NavigationTest() {
    nav = rt.AddSystem<NavigationSystem>();
    NavMeshGeometry g;
    // Boxes are given as centre and half size: the floor's top lies at y = 0, and the block stands
    // on it from 0 to 2.
    g.AddBox({0, -0.5f, 0}, {10, 0.5f, 10}, Quat(1, 0, 0, 0), true);
    g.AddBox({0, 1, 0}, {1, 1, 1}, Quat(1, 0, 0, 0), false);
    // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
    // does not allow.
    EXPECT_TRUE(nav->Build(g));
  }
  NavMeshAgent* Agent(const char* name, Vec3 at) {
    auto* go = rt.CreateObject(name);
    // The position is set before the agent is added, because the agent looks for the surface where
    // its object stands; callers check isOnNavMesh straight after this.
    go->transform().SetPosition(at);
    auto* a = go->AddComponent<NavMeshAgent>();
    a->speed = 4;
    a->radius = 0.4f;
    return a;
  }
  // Leaves out height, since a point on the mesh may lie slightly above or below the floor.
  static float Dist2D(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

  Runtime rt;
  NavigationSystem* nav;
};

TEST_F(NavigationTest, AgentWalksAroundTheBlockAndReportsRemainingDistance) {
  auto* a = Agent("walker", {-4, 0, 0});
  ASSERT_TRUE(a->isOnNavMesh());
  ASSERT_TRUE(a->SetDestination({4, 0, 0}));
  rt.Step(1 / 60.f);
  float first = a->remainingDistance();
  // The direct way is 8 m. Rounding the block by corners near 1.5 takes about 2.9 + 3 + 2.9 = 8.8
  // m, inside both limits.
  EXPECT_GT(first, 8.2f) << "the straight line is blocked, the path goes around";
  EXPECT_LT(first, 11.f);

  float last = first;
  bool decreasing = true;
  bool arrived = rt.RunUntil([&] {
    float r = a->remainingDistance();
    // Once false it stays false, so a single rise of more than 1 mm at any frame fails the test.
    decreasing = decreasing && r <= last + 1e-3f;
    last = r;
    return r <= a->stoppingDistance;
  }, 10.f);
  EXPECT_TRUE(arrived);
  EXPECT_TRUE(decreasing);
  EXPECT_LT(Dist2D(a->transform().position(), {4, 0, 0}), 0.05f) << "the agent moved its object";
  EXPECT_FALSE(a->hasPath());
  rt.RunFrames(30);
  EXPECT_LT(glm::length(a->velocity()), 0.01f) << "it stays put once arrived";

  // Stopped keeps the destination; resuming walks on.
  a->SetDestination({-4, 0, 4});
  a->SetStopped(true);
  // A second is allowed for braking before the position is recorded; only the 10 frames after it
  // must show no movement.
  rt.RunFrames(60);
  Vec3 held = a->transform().position();
  rt.RunFrames(10);
  EXPECT_LT(Dist2D(a->transform().position(), held), 0.01f);
  a->SetStopped(false);
  EXPECT_TRUE(rt.RunUntil([&] { return a->remainingDistance() <= 0.f; }, 10.f));
}

TEST_F(NavigationTest, OffMeshDestinationsAndAgentsGoToTheNearestWalkablePoint) {
  struct Case {
    Vec3 target;
    Vec3 expected;
  };
  // Erosion keeps the surface 0.4-0.6 m (cell rounding) from the block and the floor's edges.
  for (Case c : {Case{{0.2f, 0, -0.8f}, {0.2f, 0, -1.5f}}, Case{{30, 0, 2}, {9.5f, 0, 2}}}) {
    auto* a = Agent("seeker", {0.5f, 0, -6});
    ASSERT_TRUE(a->SetDestination(c.target));
    // The pending check keeps a distance read before the path is ready from counting as arrival.
    EXPECT_TRUE(rt.RunUntil([&] { return a->remainingDistance() <= 0.05f && !a->pathPending(); }, 15.f));
    EXPECT_LT(Dist2D(a->transform().position(), c.expected), 0.2f) << c.target.x;
    // Removed so that the next seeker, which starts at the same place, shares the floor with no
    // other agent.
    rt.DestroyImmediate(&a->gameObject());
  }

  // This agent is 1 m from the walkable edge and gets pulled in; the one at (50, 50) is some 57 m
  // away and is refused.
  auto* near = Agent("nearEdge", {10.5f, 0, 0});
  EXPECT_TRUE(near->isOnNavMesh());
  EXPECT_NEAR(near->transform().position().x, 9.5f, 0.15f) << "placed on the nearest walkable point";

  LogCapture log;
  auto* lost = Agent("lost", {50, 0, 50});
  EXPECT_FALSE(lost->isOnNavMesh());
  EXPECT_FALSE(lost->SetDestination({0, 0, 5}));
  EXPECT_TRUE(log.Contains("NavMeshAgent on 'lost': no walkable surface", LogLevel::Error));
  rt.RunFrames(5);
  EXPECT_EQ(log.Count("no walkable surface"), 1u) << "reported once, not every frame";
  lost->transform().SetPosition({5, 0, 5});
  // Moving the object is not enough by itself; the agent is expected on the surface after the next
  // step.
  rt.Step(1 / 60.f);
  EXPECT_TRUE(lost->isOnNavMesh()) << "joins once moved near the surface";
}

TEST_F(NavigationTest, RandomPointsAreOnTheMeshAndWithinRange) {
  // One random point proves little, so the limits are checked on many.
  for (int i = 0; i < 300; ++i) {
    Vec3 p;
    ASSERT_TRUE(nav->RandomPoint({2, 0, 2}, 5, p));
    EXPECT_LE(Dist2D(p, {2, 0, 2}), 5.f);
    NavMeshHit hit;
    ASSERT_TRUE(nav->SamplePosition(p, hit, 0.01f)) << p.x << "," << p.z;
    // The surface starts at least 1 + 0.4 = 1.4 m from the middle, and 1.35 leaves a small margin.
    // Both coordinates must be inside for a point to be under the block.
    EXPECT_FALSE(std::abs(p.x) < 1.35f && std::abs(p.z) < 1.35f) << "never under the block";
    EXPECT_NEAR(p.y, 0.f, 0.25f);
  }
  Vec3 p;
  // A range that is not a number must be refused, not searched.
  EXPECT_FALSE(nav->RandomPoint({2, 0, 2}, std::nanf(""), p));
}

// Agents meeting head-on in the open lane beside the block step around each other without
// touching and without zigzagging, and each still arrives where it was sent.
TEST_F(NavigationTest, AgentsMeetingHeadOnPassSmoothlyAndArrive) {
  std::vector<NavMeshAgent*> walkers;
  // Two pairs head on, and two that would reach (0, -5) at the same moment at right angles: the
  // crossing takes a sharper swerve (one frame of walking into the other's path turns about 170
  // degrees without avoidance).
  constexpr size_t kHeadOn = 4;
  // The first two pairs walk lanes 0.2 and 0.3 m apart, less than the 0.8 m of two radii, so they
  // must swerve. The last two each have 4 m to go to (0, -5) at equal speed.
  const std::vector<std::pair<Vec3, Vec3>> trips = {
      {{-8, 0, 4}, {8, 0, 4}},   {{8, 0, 4.2f}, {-8, 0, 4.2f}}, {{-8, 0, 5}, {8, 0, 5}}, {{8, 0, 5.3f}, {-8, 0, 5.3f}},
      {{-4, 0, -5}, {8, 0, -5}}, {{0, 0, -9}, {0, 0, -1.6f}}};
  for (size_t i = 0; i < trips.size(); ++i) {
    auto* a = Agent(("walker" + std::to_string(i)).c_str(), trips[i].first);
    a->avoidancePriority = 50;
    ASSERT_TRUE(a->SetDestination(trips[i].second));
    walkers.push_back(a);
  }
  std::vector<Vec3> last(walkers.size()), heading(walkers.size(), Vec3(0));
  for (size_t i = 0; i < walkers.size(); ++i) last[i] = walkers[i]->transform().position();
  float closest = 1e9f, sharpest[2] = {0, 0};  // head on, crossing
  // Eight seconds: the longest trip is 16 m, or 4 s at full speed, which leaves time for detours.
  for (int f = 0; f < 60 * 8; ++f) {
    rt.Step(1 / 60.f);
    for (size_t i = 0; i < walkers.size(); ++i) {
      Vec3 p = walkers[i]->transform().position(), d(p.x - last[i].x, 0, p.z - last[i].z);
      last[i] = p;
      // Full speed is 4 / 60 = 0.067 m a frame. Below 0.03 the direction of such small moves is
      // too unsteady to count as a turn.
      if (glm::length(d) > 0.03f) {  // moving at a walking pace: how far the heading turned since
        Vec3 h = glm::normalize(d);
        float& s = sharpest[i < kHeadOn ? 0 : 1];
        // A zero heading means none is recorded yet. The clamp matters because rounding can push
        // the dot product just past 1, where acos gives NaN.
        if (glm::length(heading[i]) > 0) s = std::max(s, std::acos(std::clamp(glm::dot(h, heading[i]), -1.f, 1.f)));
        heading[i] = h;
      }
      for (size_t j = i + 1; j < walkers.size(); ++j)
        closest = std::min(closest, Dist2D(p, walkers[j]->transform().position()));
    }
  }
  EXPECT_GT(closest, 0.6f) << "two radii are 0.8 m; the crowd may squeeze a little, never overlap";
  EXPECT_LT(glm::degrees(sharpest[0]), 8.f) << "the sharpest turn in one frame, head on";
  EXPECT_LT(glm::degrees(sharpest[1]), 35.f) << "the sharpest turn in one frame, crossing";
  for (size_t i = 0; i < walkers.size(); ++i)
    EXPECT_LT(Dist2D(walkers[i]->transform().position(), trips[i].second), 0.3f) << walkers[i]->name();
}

TEST_F(NavigationTest, StraightTraceStopsAtTheBlockEdgeOnly) {
  NavMeshHit hit;
  EXPECT_TRUE(nav->Raycast({-5, 0, 0}, {5, 0, 0}, hit));
  EXPECT_NEAR(hit.position.x, -1.5f, 0.15f);
  EXPECT_NEAR(hit.normal.x, -1.f, 0.05f);
  EXPECT_NEAR(hit.distance, 3.5f, 0.15f);

  EXPECT_FALSE(nav->Raycast({-5, 0, 3}, {5, 0, 3}, hit)) << "open lane beside the block";
  // An unblocked trace still fills in the hit, with the end of the line as its position.
  EXPECT_NEAR(hit.position.x, 5.f, 1e-3f);
  EXPECT_FALSE(nav->Raycast({4, 1, 4}, {4, 0, 4}, hit)) << "straight down onto open floor";
  EXPECT_TRUE(nav->Raycast({0, 1, 0}, {0, 0, 0}, hit)) << "a start off the mesh is blocked where it starts";

  NavMeshHit s;
  EXPECT_TRUE(nav->SamplePosition({0.2f, 0, 0}, s, 2.f));
  // The nearest edge may be on any side of the block, so the larger coordinate is compared: 1.5 on
  // each side.
  EXPECT_NEAR(std::max(std::abs(s.position.x), std::abs(s.position.z)), 1.5f, 0.15f);
  // The edge is about 1.3 m away, so 2 m reaches it and 0.5 m does not; a negative range finds
  // nothing.
  EXPECT_FALSE(nav->SamplePosition({0.2f, 0, 0}, s, 0.5f));
  EXPECT_FALSE(nav->SamplePosition({0.2f, 0, 0}, s, -1.f));
}

}  // namespace

#include "engine/physics/Physics.h"
#include "scenes/arena/Arena.h"

namespace {

// The authored arena: every spot stands on the walkable surface and can be walked to from the
// player's start, and each statue sees the centre.
TEST(ArenaNavigationTest, SpawnPointsAreWalkableReachableAndStatuesSeeTheCentre) {
  Runtime rt;
  scenes::ArenaMap* map = scenes::BuildArena(rt);
  ASSERT_TRUE(map->navMeshBuilt);
  ASSERT_GE(map->bombSpawnPoints.size(), 24u);
  ASSERT_GE(map->botSpawnPoints.size(), 12u);
  EXPECT_EQ(rt.FindGameObjectsWithTag("Ground").size(), 1u);
  EXPECT_GE(rt.FindGameObjectsWithTag("Prop").size(), 10u);
  auto* nav = rt.GetSystem<NavigationSystem>();
  Vec3 start = map->playerStart->position();
  // A copy, so adding the bot points leaves the map's own list unchanged.
  std::vector<Transform*> spots = map->bombSpawnPoints;
  spots.insert(spots.end(), map->botSpawnPoints.begin(), map->botSpawnPoints.end());
  for (Transform* t : spots) {
    NavMeshHit hit;
    EXPECT_TRUE(nav->SamplePosition(t->position(), hit, 0.3f)) << t->gameObject().name();
    std::vector<Vec3> path;
    ASSERT_TRUE(nav->CalculatePath(start, t->position(), path)) << t->gameObject().name();
    // The path's last point is compared as well, so a path that ends short of the spot does not
    // count as reaching it.
    EXPECT_LT(glm::length(path.back() - t->position()), 0.3f) << t->gameObject().name() << " is reachable";
  }
  rt.Step(1 / 50.f);  // colliders join the physics world
  for (Transform* s : map->statuePoints) {
    Vec3 eye = s->position() + Vec3(0, 1.5f, 0);
    RaycastHit hit;
    // The ray ends at the centre, so anything standing beyond it cannot count as blocking the
    // view.
    EXPECT_FALSE(Physics::Raycast(eye, Vec3(0, 1.5f, 0) - eye, hit, glm::length(eye - Vec3(0, 1.5f, 0))))
        << s->gameObject().name() << " sees the centre";
  }
  RaycastHit wall;
  // Proves the colliders really are in the physics world; in an empty one, the checks above would
  // pass without testing anything.
  EXPECT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, wall, 100.f));
  EXPECT_EQ(wall.gameObject()->tag(), "Prop");
}

}  // namespace
