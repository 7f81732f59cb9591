// Physics step cost in a full match: the arena, 11 character bodies, 40 bombs in flight,
// 30 pickup triggers and 40 detection volumes, with every callback delivered.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "scenes/arena/Arena.h"
#include "scenes/arena/GameLayers.h"

namespace {
using namespace engine;

// Handlers that do almost nothing, so the figure shows the cost of delivering callbacks and not of
// reacting to them.
struct Counter : Component {
  int n = 0;
  void OnTriggerEnter(Collider&) override { ++n; }
  void OnTriggerStay(Collider&) override { ++n; }
  void OnTriggerExit(Collider&) override { ++n; }
  void OnCollisionEnter(const Collision&) override { ++n; }
};

// The constructor lays out the field and Tick moves it on by one fixed step. The raycast and
// sphere benchmarks build the same field but never call Tick, so their queries run against a world
// at rest.
struct Match {
  Runtime rt;
  PhysicsWorld* world = nullptr;
  CharacterController* player = nullptr;
  std::vector<GameObject*> bots;
  std::vector<Rigidbody*> bombs;
  scenes::ArenaMap* map = nullptr;
  int step = 0;

  Match() {
    map = scenes::BuildArena(rt);
    world = rt.GetSystem<PhysicsWorld>();
    // Each volume is a child of its owner, one unit up, so it follows wherever Tick moves that
    // combatant.
    auto volume = [&](GameObject* owner, float r, int layer) {
      auto* v = rt.CreateObject("Volume", &owner->transform());
      v->transform().SetLocalPosition({0, 1, 0});
      v->SetLayer(layer);
      v->AddComponent<SphereCollider>(r, true);
      v->AddComponent<Counter>();
    };
    auto* p = rt.CreateObject("Player");
    p->SetTag(scenes::tags::Player);
    p->SetLayer(scenes::layers::Player);
    p->transform().SetPosition(map->playerStart->position());
    player = p->AddComponent<CharacterController>();
    player->radius = 0.35f;
    player->height = 1.8f;
    // Half the height of 1.8, so the body spans 0 to 1.8 above the object's origin and the origin
    // sits at the feet. The bots' capsules use the same offset.
    player->SetCenter({0, 0.9f, 0});
    p->AddComponent<Counter>();
    for (int i = 0; i < 3; ++i) volume(p, 4.f + i, scenes::layers::Volume);
    for (int i = 0; i < 10; ++i) {
      auto* b = rt.CreateObject("Bot");
      b->SetTag(scenes::tags::Bot);
      b->SetLayer(scenes::layers::Bot);
      b->transform().SetPosition(map->botSpawnPoints[i]->position());
      b->AddComponent<CapsuleCollider>(0.35f, 1.8f)->SetCenter({0, 0.9f, 0});
      // Kinematic, because Tick places the bots by writing their positions.
      b->AddComponent<Rigidbody>()->SetKinematic(true);
      b->AddComponent<Counter>();
      volume(b, 6.f, scenes::layers::BotDetection);
      volume(b, 0.6f, scenes::layers::Bot);
      volume(b, 4.f, scenes::layers::Volume);
      bots.push_back(b);
    }
    // 33 volumes ride on the combatants; 7 more are statue views and zones.
    for (int i = 0; i < 7; ++i) {
      auto* z = rt.CreateObject("Zone");
      z->SetLayer(scenes::layers::Volume);
      z->transform().SetPosition({-18.f + 6 * i, 1, 4});
      z->AddComponent<BoxCollider>(Vec3(3, 2, 3), true);
      z->AddComponent<Counter>();
    }
    for (int i = 0; i < 30; ++i) {
      auto* pad = rt.CreateObject("BombPad", map->bombsParent);
      pad->SetLayer(scenes::layers::Pickup);
      // The index wraps, so pads share points when there are fewer than 30: with 12 points, pad 12
      // stands at point 0 again. The list must not be empty.
      pad->transform().SetPosition(map->bombSpawnPoints[i % map->bombSpawnPoints.size()]->position() + Vec3(0, 0.5f, 0));
      pad->AddComponent<SphereCollider>(0.6f, true);
      pad->AddComponent<Counter>();
    }
    for (int i = 0; i < 40; ++i) {
      auto* b = rt.CreateObject("Bomb");
      b->SetLayer(scenes::layers::Bomb);
      b->AddComponent<SphereCollider>(0.25f);
      auto* blast = b->AddComponent<SphereCollider>(2.f, true);
      // The blast sphere starts disabled and nothing in this benchmark enables it, so a bomb
      // collides through its 0.25 sphere.
      blast->SetEnabled(false);
      b->AddComponent<Counter>();
      // The body must be in the list before Throw, which looks it up by index.
      bombs.push_back(b->AddComponent<Rigidbody>());
      Throw(i);
    }
    rt.RunFrames(5, 1 / 50.f);
  }

  // Puts bomb i on a circle of radius 12 and sends it toward the middle at 6, with 5 upward. Bomb
  // 0 starts at {12, 2.5, 0} with velocity {-6, 5, 0}. The remainder by 5 spreads the starting
  // heights from 2.5 to 3.7.
  void Throw(int i) {
    Rigidbody* b = bombs[i];
    float a = i * 0.7f;
    b->transform().SetPosition({std::cos(a) * 12, 2.5f + (i % 5) * 0.3f, std::sin(a) * 12});
    b->SetVelocity({-std::cos(a) * 6, 5.f, -std::sin(a) * 6});
  }

  // Everything is moved before FixedStep, so the step works on this tick's positions.
  void Tick() {
    ++step;
    float t = step / 50.f;
    // A move of 0.08 per tick is 4 units a second at 50 ticks, along a slowly turning heading. The
    // small downward part presses the player toward the ground.
    player->Move({std::cos(t) * 0.08f, -0.04f, std::sin(t) * 0.08f});
    for (size_t i = 0; i < bots.size(); ++i) {
      Vec3 home = map->botSpawnPoints[i]->position();
      // The index shifts each bot's phase so they don't move in unison. Positions are computed
      // from the spawn point, so the circles of radius 2 never drift.
      float a = t + float(i);
      bots[i]->transform().SetPosition(home + Vec3(std::cos(a) * 2, 0, std::sin(a) * 2));
    }
    // Keep all 40 in the air: rethrow each bomb once it is low.
    for (size_t i = 0; i < bombs.size(); ++i)
      if (bombs[i]->transform().position().y < 0.6f) Throw(int(i));
    // Steps the physics world directly, which leaves the rest of the runtime's frame out of the
    // figure.
    world->FixedStep(1 / 50.f);
  }
};

void BM_PhysicsStepMatch(benchmark::State& st) {
  Match m;
  for (int i = 0; i < 50; ++i) m.Tick();
  for (auto _ : st) m.Tick();
  st.SetLabel("arena + 11 characters, 40 bombs in flight, 30 pickups, 40 volumes; includes moving them");
}
BENCHMARK(BM_PhysicsStepMatch)->Unit(benchmark::kMicrosecond);

void BM_RaycastArena(benchmark::State& st) {
  Match m;
  RaycastHit hit;
  int i = 0;
  for (auto _ : st) {
    // Turns 0.37 radians per cast, about 17 casts to a full circle, so the average covers many
    // directions and not one lucky ray.
    float a = float(i++) * 0.37f;
    benchmark::DoNotOptimize(Physics::Raycast({0, 1.5f, 0}, {std::cos(a), 0, std::sin(a)}, hit, 40.f));
  }
}
BENCHMARK(BM_RaycastArena)->Unit(benchmark::kMicrosecond);

void BM_CheckSphereArena(benchmark::State& st) {
  Match m;
  int i = 0;
  for (auto _ : st) {
    float a = float(i++) * 0.37f;
    // Centred at 0.1 with radius 0.28, the sphere reaches from -0.18 to 0.38 in height, at points
    // around a circle of radius 10.
    benchmark::DoNotOptimize(Physics::CheckSphere({std::cos(a) * 10, 0.1f, std::sin(a) * 10}, 0.28f));
  }
}
BENCHMARK(BM_CheckSphereArena)->Unit(benchmark::kMicrosecond);

}  // namespace
