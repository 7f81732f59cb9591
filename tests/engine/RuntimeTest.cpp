/*
 * Checks how a runtime treats its objects: callback order, deferred destruction, handles,
 * transforms, type lookup, fixed steps and teardown, with rotation maths and random ranges beside
 * them. Recorder components append their tag and the callback's name to the vector behind g_log,
 * and tests compare the whole sequence, so an extra or swapped callback fails too. The log is
 * cleared after setup where only later calls matter. A plain Destroy takes effect at the end of a
 * frame, so tests step once before they look for its result.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

// Null means nothing is recorded, so a Recorder may still get callbacks once the vector is out of
// use.
std::vector<std::string>* g_log = nullptr;

struct Recorder : Component {
  std::string tag;
  explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
  void rec(const char* what) { if (g_log) g_log->push_back(tag + "." + what); }
  void Awake() override { rec("Awake"); }
  void OnEnable() override { rec("OnEnable"); }
  void Start() override { rec("Start"); }
  void Update() override { rec("Update"); }
  void FixedUpdate() override { rec("FixedUpdate"); }
  void LateUpdate() override { rec("LateUpdate"); }
  void OnDisable() override { rec("OnDisable"); }
  void OnDestroy() override { rec("OnDestroy"); }
};

// TearDown clears g_log before the members go, so callbacks raised while rt is destroyed are not
// recorded. Members are destroyed in reverse order, so log also outlives rt.
class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }
  std::vector<std::string> log;
  Runtime rt;
};

TEST_F(RuntimeTest, LifecycleRunsInEngineOrder) {
  auto* go = rt.CreateObject("a");
  go->AddComponent<Recorder>("a");
  // Matching the fixed step to the frame delta gives one FixedUpdate per frame, which lets the
  // expected list be exact.
  rt.time().fixedDeltaTime = 1.f / 60.f;
  rt.Step(1.f / 60.f);
  // Toggling calls OnDisable and OnEnable at once, without waiting for a frame, and repeats
  // neither Awake nor Start.
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update",
                                           "a.LateUpdate", "a.OnDisable", "a.OnEnable"}));
  log.clear();
  rt.Destroy(go);
  rt.Step(1.f / 60.f);  // destruction waits for the end of the frame, after its ticks
  EXPECT_EQ(log, (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnDisable",
                                           "a.OnDestroy"}));
  EXPECT_EQ(rt.objectCount(), 0u);
}

TEST_F(RuntimeTest, ConstructionScopeDefersAwakeUntilTheObjectIsComplete) {
  GameObject* parent;
  {
    // Outside such a scope AddComponent wakes a component at once, before a child could be
    // attached. Here the calls are held until the scope closes, then run parent first, with Awake
    // and OnEnable paired for each object.
    ConstructionScope scope(rt);
    parent = rt.CreateObject("p");
    parent->AddComponent<Recorder>("p");
    auto* child = rt.CreateObject("c", &parent->transform());
    child->AddComponent<Recorder>("c");
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}));
}

TEST_F(RuntimeTest, InactiveObjectAwakesOnFirstActivation) {
  auto* go = rt.CreateObject("a");
  // Must come before AddComponent, which would otherwise call Awake straight away.
  go->SetActive(false);
  go->AddComponent<Recorder>("a");
  EXPECT_TRUE(log.empty());
  go->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
}

TEST_F(RuntimeTest, DeactivatingParentDisablesChildrenAndRestoresThem) {
  auto* p = rt.CreateObject("p");
  auto* c = rt.CreateObject("c", &p->transform());
  c->AddComponent<Recorder>("c");
  log.clear();
  p->SetActive(false);
  // Only the effective state follows the parent. The child's own flag stays set, so it becomes
  // active again together with the parent.
  EXPECT_FALSE(c->activeInHierarchy());
  EXPECT_TRUE(c->activeSelf());
  p->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable", "c.OnEnable"}));
}

TEST_F(RuntimeTest, HandlesReadEmptyAfterDestruction) {
  auto* go = rt.CreateObject("a");
  auto* r = go->AddComponent<Recorder>();
  Ref<GameObject> ho(go);
  Ref<Recorder> hr(r);
  EXPECT_TRUE(ho);
  rt.Destroy(go);
  EXPECT_TRUE(ho);  // deferred to the end of the frame
  rt.Step(0.01f);
  EXPECT_FALSE(ho);
  // The component's handle empties with its object, though only the object was passed to Destroy.
  EXPECT_FALSE(hr);
  // The slot is reused but the old handle stays empty.
  auto* again = rt.CreateObject("b");
  EXPECT_FALSE(ho);
  EXPECT_EQ(Ref<GameObject>(again).get(), again);
}

TEST_F(RuntimeTest, DelayedDestroyWaitsGameTime) {
  auto* go = rt.CreateObject("a");
  Ref<GameObject> h(go);
  rt.Destroy(go, 0.5f);
  rt.RunFrames(20, 0.02f);  // 0.4 s
  EXPECT_TRUE(h);
  // 26 frames make 0.52 s, past the 0.5 s delay.
  rt.RunFrames(6, 0.02f);
  EXPECT_FALSE(h);
}

TEST_F(RuntimeTest, TransformHierarchyComposesWorldPose) {
  auto* p = rt.CreateObject("p");
  auto* c = rt.CreateObject("c", &p->transform());
  p->transform().SetPosition({10, 0, 0});
  // A quarter turn about y takes the child's local (0, 0, 1) to (1, 0, 0), so its world position
  // is (10, 0, 0) + (1, 0, 0) = (11, 0, 0).
  p->transform().SetRotation(math::Euler(0, 90, 0));
  c->transform().SetLocalPosition({0, 0, 1});  // one metre in front of the parent
  Vec3 w = c->transform().position();
  EXPECT_NEAR(w.x, 11, 1e-4);
  EXPECT_NEAR(w.z, 0, 1e-4);
  // Passing true keeps the world pose: position and rotation must read the same although the
  // parent no longer contributes to them.
  c->transform().SetParent(nullptr, true);
  EXPECT_NEAR(c->transform().position().x, 11, 1e-4);
  EXPECT_NEAR(math::EulerAngles(c->transform().rotation()).y, 90, 1e-3);
  EXPECT_EQ(p->transform().childCount(), 0u);
}

TEST(MathTest, EulerRoundTripsAndLookRotationFacesForward) {
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(0, 270, 0), Vec3(45, 0, 0), Vec3(350, 120, 5)}) {
    Vec3 back = math::EulerAngles(math::Euler(e));
    // Compares the rotations and not the angles, since several triples can describe one rotation:
    // 350 degrees about x is the same turn as -10.
    EXPECT_LT(math::Angle(math::Euler(back), math::Euler(e)), 0.01f) << e.x << " " << e.y << " " << e.z;
  }
  Quat q = math::LookRotation({1, 0, 0});
  Vec3 f = q * math::Forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
  EXPECT_NEAR(math::EulerAngles(q).y, 90, 1e-3);
}

TEST(RandomTest, RangeConventions) {
  Random r(7);
  bool sawMin = false, sawMax = false;
  for (int i = 0; i < 10000; ++i) {
    // Integer ranges leave out the upper bound, so 3 is the largest value here, while a float
    // range may reach its bound. With equal bounds, as in Range(5, 5) below, the result is that
    // bound.
    int v = r.Range(1, 4);
    ASSERT_GE(v, 1);
    ASSERT_LT(v, 4);  // upper bound excluded
    float f = r.Range(0.f, 1.f);
    ASSERT_GE(f, 0.f);
    ASSERT_LE(f, 1.f);
    sawMin |= v == 1;
    sawMax |= v == 3;
  }
  EXPECT_TRUE(sawMin && sawMax);
  EXPECT_EQ(r.Range(5, 5), 5);
  // Two generators with one seed must give the same sequence, which repeatable runs depend on.
  Random a(99), b(99);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Next(), b.Next());
}

TEST_F(RuntimeTest, FailureInOneComponentDoesNotStopTheFrame) {
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  struct Counter : Component {
    int n = 0;
    void Update() override { ++n; }
  };
  rt.CreateObject("t")->AddComponent<Thrower>();
  auto* c = rt.CreateObject("c")->AddComponent<Counter>();
  LogCapture cap;
  rt.RunFrames(3);
  EXPECT_EQ(c->n, 3);
  // One report per frame: a component that throws is logged and called again in the next frame,
  // not switched off.
  EXPECT_EQ(cap.Count("boom"), 3u);
}

TEST_F(RuntimeTest, FindByTypeFollowsAddsRemovalsAndActivation) {
  struct Base : Component {};
  struct Derived : Base {};
  auto* a = rt.CreateObject("a");
  a->AddComponent<Derived>();
  EXPECT_EQ(rt.FindObjectsOfType<Base>().size(), 1u);
  auto* b = rt.CreateObject("b");
  auto* bc = b->AddComponent<Base>();
  EXPECT_EQ(rt.FindObjectsOfType<Base>().size(), 2u);  // the index notices the new one
  b->SetActive(false);
  // Components on inactive objects are left out unless true is passed.
  EXPECT_EQ(rt.FindObjectsOfType<Base>().size(), 1u);
  EXPECT_EQ(rt.FindObjectsOfType<Base>(true).size(), 2u);
  rt.Destroy(bc);
  rt.Step(0.01f);
  EXPECT_EQ(rt.FindObjectsOfType<Base>(true).size(), 1u);
  EXPECT_NE(rt.FindObjectOfType<Derived>(), nullptr);
  rt.Destroy(a);
  rt.Step(0.01f);
  EXPECT_EQ(rt.FindObjectOfType<Derived>(), nullptr);
}

// Lookups answer in the order of the component slots, as a fresh walk over every component would,
// also after a freed slot is reused: the first match is the same however the index was kept.
TEST_F(RuntimeTest, FindByTypeKeepsSlotOrderWhenSlotsAreReused) {
  struct Tagged : Component {};
  rt.FindObjectsOfType<Tagged>();  // the index exists before the components come and go
  auto* first = rt.CreateObject("first")->AddComponent<Tagged>();
  auto* middle = rt.CreateObject("middle");
  middle->AddComponent<Tagged>();
  auto* last = rt.CreateObject("last")->AddComponent<Tagged>();
  rt.Destroy(middle);
  rt.Step(0.01f);
  auto* reused = rt.CreateObject("reused")->AddComponent<Tagged>();
  // reused was created last but took the slot that middle's component freed, so it comes between
  // the other two; creation order would give first, last, reused.
  EXPECT_EQ(rt.FindObjectsOfType<Tagged>(), (std::vector<Tagged*>{first, reused, last}));
  EXPECT_EQ(rt.FindObjectOfType<Tagged>(), first);
  rt.Destroy(&first->gameObject());
  rt.Step(0.01f);
  EXPECT_EQ(rt.FindObjectOfType<Tagged>(), reused);
}

TEST_F(RuntimeTest, FixedStepsFollowGameTime) {
  struct Fixed : Component {
    int n = 0;
    void FixedUpdate() override { ++n; }
  };
  auto* f = rt.CreateObject("f")->AddComponent<Fixed>();
  rt.RunFrames(60, 1.f / 60.f);  // one second at 50 steps per second
  // One step of slack covers rounding where sixtieths of a second meet the fixed step.
  EXPECT_NEAR(f->n, 50, 1);
  rt.time().timeScale = 0;
  int before = f->n;
  rt.RunFrames(30);
  EXPECT_EQ(f->n, before);
  // The first 60 frames account for 1.0 s, so more than 0.4 s must come from the frames run at
  // time scale zero.
  EXPECT_GT(rt.time().unscaledTime, 1.4);
}

// A subscriber that never unsubscribes, and a publisher that raises from OnDisable, as a field
// of view announcing its default aim does.
struct Listener : Recorder {
  using Recorder::Recorder;
  std::vector<int> heard;
  void Hear(int v) {
    heard.push_back(v);
    rec("heard");
  }
};
struct Publisher : Recorder {
  using Recorder::Recorder;
  std::vector<std::function<void(int)>> handlers;
  bool spawnOnDisable = false;
  // The base call comes first, so pub.OnDisable is logged ahead of what the handlers log. The flag
  // is cleared before the object is created, so a repeated OnDisable adds no second one.
  void OnDisable() override {
    Recorder::OnDisable();
    for (auto& h : handlers) h(7);
    if (spawnOnDisable) {
      spawnOnDisable = false;
      rt().CreateObject("late")->AddComponent<Recorder>("late");
    }
  }
  Runtime& rt() { return gameObject().runtime(); }
};

TEST(RuntimeTearDownTest, EveryOnDisableAndOnDestroyRunsBeforeAnythingIsFreed) {
  // Declared outside the inner block so that it outlives the runtime: components reach it through
  // g_log and the Sys destructors through their own reference.
  std::vector<std::string> log;
  g_log = &log;
  struct Sys : System {
    std::vector<std::string>& log;
    std::string name;
    Sys(std::vector<std::string>& l, std::string n) : log(l), name(std::move(n)) {}
    ~Sys() override { log.push_back(name + ".gone"); }
  };
  {
    Runtime rt;
    rt.AddSystem<Sys>(log, "first");
    rt.AddSystem<Sys>(log, "second");
    // The subscriber's object comes first, so a runtime freeing object by object frees it
    // before the publisher raises.
    auto* listener = rt.CreateObject("listener")->AddComponent<Listener>("listener");
    auto* parent = rt.CreateObject("parent");
    auto* child = rt.CreateObject("child", &parent->transform());
    auto* pub = child->AddComponent<Publisher>("pub");
    // Captures a raw pointer and is never removed, so if listener were freed before pub is
    // disabled, this call would use freed memory.
    pub->handlers.push_back([listener](int v) { listener->Hear(v); });
    pub->spawnOnDisable = true;
    auto* persistent = rt.CreateObject("kept");
    persistent->AddComponent<Recorder>("kept");
    // Being kept across scene switches does not exempt an object from teardown, so its callbacks
    // are expected in the list as well.
    rt.DontDestroyOnLoad(persistent);
    rt.Step(0.01f);
    // Drops the startup and frame callbacks, so the list below holds teardown alone.
    log.clear();
  }
  g_log = nullptr;
  EXPECT_EQ(log, (std::vector<std::string>{"listener.OnDisable", "pub.OnDisable", "listener.heard", "late.Awake",
                                           "late.OnEnable", "kept.OnDisable", "late.OnDisable",
                                           "listener.OnDestroy", "pub.OnDestroy", "kept.OnDestroy",
                                           "late.OnDestroy", "second.gone", "first.gone"}))
      << "all OnDisable (objects created by them too), then all OnDestroy, then the systems, newest first";
}

TEST_F(RuntimeTest, ARuntimeClearedOfObjectsAndSystemsKeepsWorking) {
  auto* go = rt.CreateObject("a");
  go->AddComponent<Recorder>("a");
  rt.Step(0.01f);
  rt.DestroyAllObjects();
  rt.RemoveSystems();
  // No Step comes before this check: unlike Destroy, DestroyAllObjects has done its work when it
  // returns.
  EXPECT_EQ(rt.objectCount(), 0u);
  EXPECT_TRUE(rt.systems().empty());
  log.clear();
  rt.CreateObject("b")->AddComponent<Recorder>("b");
  rt.Step(0.01f);
  EXPECT_EQ(log, (std::vector<std::string>{"b.Awake", "b.OnEnable", "b.Start", "b.FixedUpdate", "b.Update",
                                           "b.LateUpdate"}));
}

}  // namespace
