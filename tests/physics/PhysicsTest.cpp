#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

// Counts callbacks per kind and remembers who they named.
struct Contacts : Component {
  std::vector<std::string> log;
  int enters = 0, stays = 0, exits = 0, hits = 0;
  Collision last;
  void OnTriggerEnter(Collider& o) override { ++enters; log.push_back("enter " + o.name()); }
  void OnTriggerStay(Collider&) override { ++stays; }
  void OnTriggerExit(Collider& o) override { ++exits; log.push_back("exit " + o.name()); }
  void OnCollisionEnter(const Collision& c) override {
    ++hits;
    last = c;
    log.push_back("hit " + c.gameObject->name());
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() {
    rt.time().fixedDeltaTime = 1.f / 50.f;
    world = rt.AddSystem<PhysicsWorld>();
  }
  GameObject* Box(const char* name, Vec3 pos, Vec3 size, bool trigger = false) {
    auto* go = rt.CreateObject(name);
    go->transform().SetPosition(pos);
    go->AddComponent<BoxCollider>(size, trigger);
    return go;
  }
  // A kinematic ball moved by the test, one fixed step per frame.
  GameObject* MovingBall(const char* name, Vec3 pos, float r = 0.25f) {
    auto* go = rt.CreateObject(name);
    go->transform().SetPosition(pos);
    go->AddComponent<SphereCollider>(r);
    go->AddComponent<Rigidbody>()->SetKinematic(true);
    return go;
  }
  void Step(int n = 1) { rt.RunFrames(n, 1.f / 50.f); }

  Runtime rt;
  PhysicsWorld* world;
};

TEST_F(PhysicsTest, TriggerReportsEnterStayExitToBothSidesIncludingOnDisable) {
  auto* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
  auto* zoneLog = zone->AddComponent<Contacts>();
  auto* ball = MovingBall("ball", {-3, 0, 0});
  auto* ballLog = ball->AddComponent<Contacts>();

  // 0.1 m per step through a 2 m box with a 0.25 m ball: touching from x = -1.25 to 1.25.
  int enterStep = -1, exitStep = -1;
  for (int i = 1; i <= 60; ++i) {
    ball->transform().SetPosition({-3 + 0.1f * i, 0, 0});
    Step();
    if (zoneLog->enters == 1 && enterStep < 0) enterStep = i;
    if (zoneLog->exits == 1 && exitStep < 0) exitStep = i;
  }
  EXPECT_EQ(enterStep, 18);  // x = -1.2
  EXPECT_EQ(exitStep, 43);   // x = 1.3
  EXPECT_EQ(zoneLog->stays, exitStep - enterStep - 1);
  EXPECT_EQ(zoneLog->log, (std::vector<std::string>{"enter ball", "exit ball"}));
  EXPECT_EQ(ballLog->log, (std::vector<std::string>{"enter zone", "exit zone"}));

  // Leaving also happens when a collider stops existing in the world, without waiting for a step.
  struct Case {
    const char* what;
    std::function<void(GameObject*)> leave;
    std::function<void(GameObject*)> restore;
  };
  std::vector<Case> cases = {
      {"collider disabled", [](GameObject* b) { b->GetComponent<SphereCollider>()->SetEnabled(false); },
       [](GameObject* b) { b->GetComponent<SphereCollider>()->SetEnabled(true); }},
      {"trigger disabled", [&](GameObject*) { zone->GetComponent<BoxCollider>()->SetEnabled(false); },
       [&](GameObject*) { zone->GetComponent<BoxCollider>()->SetEnabled(true); }},
      {"object deactivated", [](GameObject* b) { b->SetActive(false); }, [](GameObject* b) { b->SetActive(true); }},
      {"object destroyed", [&](GameObject* b) { rt.DestroyImmediate(b); }, nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    ball->transform().SetPosition({0, 0, 0});
    Step();
    zoneLog->log.clear();
    c.leave(ball);
    EXPECT_EQ(zoneLog->log, (std::vector<std::string>{"exit ball"}));
    Step(3);
    EXPECT_EQ(zoneLog->log.size(), 1u) << "no further callbacks while gone";
    if (c.restore) {
      c.restore(ball);
      Step();
      EXPECT_EQ(zoneLog->log.back(), "enter ball") << "comes back in once restored";
      ball->transform().SetPosition({-3, 0, 0});
      Step();
    }
  }
}

TEST_F(PhysicsTest, IgnoredPairNeverReportsWhileOthersDo) {
  auto* floor = Box("floor", {0, -0.5f, 0}, {20, 1, 20});
  auto* floorLog = floor->AddComponent<Contacts>();
  auto* zone = Box("zone", {0, 1, 0}, {6, 2, 6}, true);
  auto* zoneLog = zone->AddComponent<Contacts>();

  auto drop = [&](const char* name, float x) {
    auto* go = rt.CreateObject(name);
    go->transform().SetPosition({x, 3, 0});
    go->AddComponent<SphereCollider>(0.25f);
    go->AddComponent<Rigidbody>();
    go->AddComponent<Contacts>();
    return go;
  };
  auto* kept = drop("kept", -1);
  auto* ignored = drop("ignored", 1);
  world->IgnoreCollision(*ignored->GetComponent<SphereCollider>(), *floor->GetComponent<BoxCollider>());
  world->IgnoreCollision(*ignored->GetComponent<SphereCollider>(), *zone->GetComponent<BoxCollider>());
  Step(100);

  EXPECT_EQ(ignored->GetComponent<Contacts>()->log, std::vector<std::string>{});
  EXPECT_LT(ignored->transform().position().y, -5.f) << "fell through the floor it ignores";
  EXPECT_EQ(kept->GetComponent<Contacts>()->log, (std::vector<std::string>{"enter zone", "hit floor"}));
  EXPECT_NEAR(kept->transform().position().y, 0.25f, 0.03f);
  EXPECT_EQ(floorLog->log, (std::vector<std::string>{"hit kept"}));
  EXPECT_EQ(zoneLog->log, (std::vector<std::string>{"enter kept"}));
  const Collision& c = kept->GetComponent<Contacts>()->last;
  EXPECT_EQ(c.collider, floor->GetComponent<BoxCollider>());
  EXPECT_NEAR(c.normal.y, 1.f, 1e-3f);
  EXPECT_LT(c.relativeVelocity.y, -5.f) << "falling at impact";
  EXPECT_GT(c.impulse.y, 0.f);

  // A destroyed collider takes its ignored pairs with it (thrown bombs would pile them up).
  EXPECT_EQ(world->ignoredPairCount(), 2u);
  rt.Destroy(ignored);
  Step(1);
  EXPECT_EQ(world->ignoredPairCount(), 0u);
}

// Trigger overlaps come from the world's own grid: shapes far apart, a ground wider than its
// cells and a turned box all meet as before, and a pair nobody listens to is never tracked.
TEST_F(PhysicsTest, TriggersMeetAcrossTheArenaAndOnlyPairsSomeoneHearsAreTracked) {
  Box("ground", {0, -0.5f, 0}, {400, 1, 400});
  auto* farZone = Box("far zone", {900, 0, -900}, {2, 2, 2}, true);
  auto* farLog = farZone->AddComponent<Contacts>();
  auto* turned = Box("turned", {0, 0, 30}, {2, 2, 2}, true);
  turned->transform().SetRotation(glm::angleAxis(glm::radians(45.f), Vec3(0, 1, 0)));
  auto* turnedLog = turned->AddComponent<Contacts>();
  auto* ball = MovingBall("ball", {900, 0, -900}, 0.3f);
  ball->AddComponent<SphereCollider>(1.f, true);
  Step();
  EXPECT_EQ(farLog->log, (std::vector<std::string>{"enter ball", "enter ball"})) << "its body and its sensor";
  // Nobody on the ball or the ground listens: the sensor resting on the ground is not a pair.
  EXPECT_EQ(world->triggerPairCount(), 2u);

  // The turned box reaches 1.414 along x: the sensor (r 1) touches from 2.41, the body (r 0.3) from 1.71.
  ball->transform().SetPosition({1.75f, 0, 30});
  Step();
  EXPECT_EQ(farLog->exits, 2);
  EXPECT_EQ(turnedLog->enters, 1);
  ball->transform().SetPosition({1.69f, 0, 30});
  Step();
  EXPECT_EQ(turnedLog->enters, 2);
  EXPECT_EQ(world->triggerPairCount(), 2u);

  // A listener that arrives makes the pairs of its object count from the next step.
  const size_t before = world->triggerPairCount();
  ball->AddComponent<Contacts>();
  Step();
  EXPECT_EQ(world->triggerPairCount(), before + 1) << "the sensor on the ground";
}

// A stay listener that hears one layer gets the per-step call for that layer's colliders only,
// while enter and exit still come from every layer; a listener beside it that hears everything
// keeps hearing everything, and what an object hears follows its listeners as they change.
TEST_F(PhysicsTest, StayCallsGoOnlyToListenersOfTheOtherSidesLayer) {
  auto* zone = Box("zone", {0, 0, 0}, {4, 4, 4}, true);
  auto* picky = zone->AddComponent<Contacts>();
  picky->HearTriggerStayFrom(1u << 5);
  auto* onLayer = MovingBall("on layer", {-1, 0, 0});
  onLayer->SetLayer(5);
  auto* offLayer = MovingBall("off layer", {1, 0, 0});
  offLayer->SetLayer(6);
  auto* offLog = offLayer->AddComponent<Contacts>();  // hears the zone's layer 0
  Step(4);  // both enter on the first step and stay on the next three
  EXPECT_EQ(picky->enters, 2);
  EXPECT_EQ(picky->stays, 3) << "from the layer-5 ball only";
  EXPECT_EQ(offLog->stays, 3);

  auto* all = zone->AddComponent<Contacts>();
  Step(2);
  EXPECT_EQ(all->stays, 4) << "both balls, from the step it arrived";
  EXPECT_EQ(picky->stays, 5);

  picky->HearTriggerStayFrom(0);
  all->HearTriggerStayFrom(1u << 6);
  Step();
  EXPECT_EQ(picky->stays, 5);
  EXPECT_EQ(all->stays, 5);
  EXPECT_TRUE(zone->hearsTriggerStayFrom(6));
  EXPECT_FALSE(zone->hearsTriggerStayFrom(5));

  rt.Destroy(all);
  Step();
  EXPECT_FALSE(zone->hasTriggerStayHandlers()) << "the one left hears no layer";
  EXPECT_EQ(offLog->stays, 7) << "the ball's own listener heard every step after the first";
  EXPECT_EQ(picky->exits, 0);
}

TEST_F(PhysicsTest, RaycastHonoursLayerMaskDistanceAndBadInput) {
  Layers::SetName(20, "PhysTestNear");
  Layers::SetName(21, "PhysTestFar");
  auto* nearWall = Box("near", {0, 0, 5}, {4, 4, 1});
  nearWall->SetLayer(20);
  auto* farWall = Box("far", {0, 0, 10}, {4, 4, 1});
  farWall->SetLayer(21);
  Box("sensor", {0, 0, 2}, {4, 4, 1}, true)->SetLayer(21);
  Step();

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject(), nearWall) << "first solid hit; triggers are skipped";
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);

  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit, 100, Layers::Mask({"PhysTestFar"})));
  EXPECT_EQ(hit.gameObject(), farWall) << "the mask skips the near wall";
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.4f)) << "short of the near wall";
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Physics::AllLayers, QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.gameObject()->name(), "sensor");

  struct Bad {
    Vec3 dir;
    float dist;
  };
  for (Bad b : {Bad{{0, 0, 1}, -1.f}, Bad{{0, 0, 1}, std::nanf("")}, Bad{{0, 0, 0}, 10.f},
                Bad{{0, std::nanf(""), 1}, 10.f}})
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, b.dir, hit, b.dist)) << b.dist;
  EXPECT_FALSE(Physics::CheckSphere({0, 0, 5}, -1.f));
  EXPECT_FALSE(Physics::CheckSphere({0, 0, 5}, std::nanf("")));
}

TEST_F(PhysicsTest, CheckSphereIgnoresTriggersAndSeparatedShapes) {
  Layers::SetName(22, "PhysTestGround");
  Box("ground", {0, -0.5f, 0}, {10, 1, 10})->SetLayer(22);
  Box("pickup", {5, 0.5f, 5}, {1, 1, 1}, true)->SetLayer(22);
  Step();
  uint32_t ground = Layers::Mask({"PhysTestGround"});
  EXPECT_TRUE(Physics::CheckSphere({0, 0.1f, 0}, 0.28f, ground));
  EXPECT_FALSE(Physics::CheckSphere({0, 0.6f, 0}, 0.28f, ground)) << "0.32 m above the ground";
  EXPECT_FALSE(Physics::CheckSphere({0, 0.1f, 0}, 0.28f, 1u << 3)) << "other layers only";
  EXPECT_FALSE(Physics::CheckSphere({5, 1.2f, 5}, 0.28f, ground)) << "inside only the trigger";
  EXPECT_TRUE(Physics::CheckSphere({5, 1.2f, 5}, 0.28f, ground, QueryTriggerInteraction::Collide));
  EXPECT_EQ(Physics::OverlapSphere({5, 0.2f, 5}, 0.5f, ground).size(), 1u);
}

TEST_F(PhysicsTest, SphereQueriesAreExactAtTheSurfaceOfEveryShape) {
  // A box turned 45 degrees about y (corner along +x at 1.414), a capsule lying along x (ends at
  // +-1.5 with radius 0.5), and a dynamic body whose sphere child sits 1 m above its origin.
  auto* box = Box("box", {0, 0, 0}, {2, 2, 2});
  box->transform().SetRotation(glm::angleAxis(glm::radians(45.f), Vec3(0, 1, 0)));
  auto* cap = rt.CreateObject("capsule");
  cap->transform().SetPosition({0, 0, 10});
  cap->transform().SetRotation(glm::angleAxis(glm::radians(90.f), Vec3(0, 0, 1)));
  cap->AddComponent<CapsuleCollider>(0.5f, 3.f);
  auto* body = rt.CreateObject("body");
  body->transform().SetPosition({0, 0, 20});
  body->AddComponent<SphereCollider>(0.5f)->SetCenter({0, 1, 0});
  body->AddComponent<Rigidbody>()->SetUseGravity(false);
  Step();
  struct Case {
    Vec3 at;
    float r;
    bool touches;
  };
  const float d = std::sqrt(2.f);
  for (Case c : {Case{{d + 0.29f, 0, 0}, 0.3f, true}, Case{{d + 0.31f, 0, 0}, 0.3f, false},
                 Case{{1.29f, 0, 1.29f}, 1.f, true} /* toward a face: 0.824 away */,
                 Case{{2.1f, 0, 10}, 0.65f, true}, Case{{2.1f, 0, 10}, 0.55f, false},
                 Case{{0, 0.79f, 10}, 0.3f, true}, Case{{0, 0.81f, 10}, 0.3f, false},
                 Case{{0, 1.7f, 20}, 0.25f, true}, Case{{0, 1.7f, 20}, 0.15f, false}}) {
    auto found = Physics::OverlapSphere(c.at, c.r);
    EXPECT_EQ(found.size(), c.touches ? 1u : 0u) << c.at.x << "," << c.at.y << "," << c.at.z << " r " << c.r;
  }
}

TEST_F(PhysicsTest, CharacterBodyStopsAtWallsSlidesAndStaysGrounded) {
  Box("floor", {0, -0.5f, 0}, {40, 1, 40});
  Box("wall", {3, 1, 0}, {1, 2, 14});  // face at x = 2.5
  Box("step", {-3, 0.1f, 0}, {2, 0.2f, 10});  // 0.2 m high, top at 0.2
  auto* go = rt.CreateObject("player");
  go->transform().SetPosition({0, 0.5f, 0});
  auto* cc = go->AddComponent<CharacterController>();
  cc->radius = 0.3f;
  cc->height = 1.8f;
  cc->SetCenter({0, 0.9f, 0});

  // Gravity pushes it onto the floor and it stays there, grounded.
  for (int i = 0; i < 60; ++i) {
    cc->Move({0, -2.f / 50.f, 0});
    Step();
  }
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(go->transform().position().y, 0.f, 0.05f);

  // Walking diagonally into the wall: stops at it, keeps sliding along it, stays on the floor.
  for (int i = 0; i < 100; ++i) {
    cc->Move(Vec3(0.1f, -0.04f, 0.05f));
    Step();
    ASSERT_TRUE(cc->isGrounded()) << i;
  }
  Vec3 p = go->transform().position();
  EXPECT_NEAR(p.x, 2.5f - 0.3f, 0.05f) << "radius away from the wall face";
  EXPECT_NEAR(p.z, 5.f, 0.05f) << "slid along the wall";
  EXPECT_NEAR(p.y, 0.f, 0.05f);
  EXPECT_TRUE(cc->collisionFlags() & kCollisionSides);

  // Walking over a low step climbs it.
  go->transform().SetPosition({0, 0, 0});
  for (int i = 0; i < 30; ++i) cc->Move({-0.1f, -0.04f, 0});
  EXPECT_NEAR(go->transform().position().y, 0.2f, 0.05f);
  EXPECT_TRUE(cc->isGrounded());

  // A dropped ball hits the character body and reports it.
  auto* ball = rt.CreateObject("ball");
  ball->transform().SetPosition(go->transform().position() + Vec3(0, 3, 0));
  ball->AddComponent<SphereCollider>(0.2f);
  ball->AddComponent<Rigidbody>();
  auto* log = ball->AddComponent<Contacts>();
  Step(60);
  ASSERT_FALSE(log->log.empty());
  EXPECT_EQ(log->log.front(), "hit player");
}

}  // namespace
