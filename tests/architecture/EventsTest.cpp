/*
 * Covers the event types: subscribing and unsubscribing handlers, raising with parameters or a
 * return value, and the components that tie events to objects. A raise walks the handlers in the
 * order they were added, and the tests record calls in counters or lists to show which ones ran
 * and when. The component tests need a Runtime, since enabling, disabling and delayed responses go
 * through its objects and scheduler.
 */
#include <gtest/gtest.h>

#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventListener.h"
#include "architecture/events/GameEventWithParam.h"
#include "architecture/events/GameEventWithReturn.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace BaseArchitecture::Events;

namespace {

// Hit adds 1 and Other adds 100, so the total tells which of them ran.
struct Target {
  int calls = 0;
  void Hit() { ++calls; }
  void Other() { calls += 100; }
};

TEST(EventsTest, SubscribeTwiceRunsTwiceAndEqualHandlersUnsubscribe) {
  GameEvent e;
  Target t;
  e.Handler += GameEventHandler::Bind(&t, &Target::Hit);
  e.Handler += GameEventHandler::Bind(&t, &Target::Hit);
  e.Invoke();
  EXPECT_EQ(t.calls, 2);
  e.Handler -= GameEventHandler::Bind(&t, &Target::Hit);  // a new handler for the same pair
  e.Invoke();
  EXPECT_EQ(t.calls, 3);
  e.Handler -= GameEventHandler::Bind(&t, &Target::Other);  // not subscribed: no change
  // The same method on another object is a different handler, so the one subscription left for t
  // stays.
  Target u;
  e.Handler -= GameEventHandler::Bind(&u, &Target::Hit);
  EXPECT_EQ(e.Handler.Count(), 1u);
}

TEST(EventsTest, ChangesDuringARaiseTakeEffectNextRaise) {
  GameEvent e;
  std::vector<std::string> order;
  // Declared before it is assigned so that the lambda can capture it by reference and unsubscribe
  // itself by equality.
  GameEventHandler self;
  self = GameEventHandler([&] {
    order.push_back("self");
    e.Handler -= self;
  });
  e.Handler += self;
  e.Handler += GameEventHandler([&] {
    order.push_back("second");
    e.Handler += GameEventHandler([&] { order.push_back("late"); });
  });
  // The raise works on the handlers present when it began, so "second" still runs after "self"
  // removes itself, and "late" has to wait. The next raise adds another "late", which doesn't run
  // in that raise either.
  e.Invoke();
  EXPECT_EQ(order, (std::vector<std::string>{"self", "second"}));
  order.clear();
  e.Invoke();
  EXPECT_EQ(order, (std::vector<std::string>{"second", "late"}));
}

TEST(EventsTest, FailureInAHandlerStopsTheRestAndReachesTheRaiser) {
  GameEventWithInt e;
  int seen = 0;
  e.Handler += GameEventHandlerWithParam<int>([&](int v) { seen = v; });
  e.Handler += GameEventHandlerWithParam<int>([](int) { throw std::runtime_error("x"); });
  // Would set seen to -1, so the 5 found below proves that it was never reached.
  e.Handler += GameEventHandlerWithParam<int>([&](int) { seen = -1; });
  EXPECT_THROW(e.Raise(5), std::runtime_error);
  EXPECT_EQ(seen, 5);
  GameEventWithIntStringBool three;
  std::string got;
  three.Handler += EventHandler<void(int, std::string, bool)>([&](int i, std::string s, bool b) { got = s + std::to_string(i) + (b ? "y" : "n"); });
  three.Raise(3, "k", true);
  EXPECT_EQ(got, "k3y");
}

TEST(EventsTest, ReturningEvents) {
  GameEventWithReturn<int> r;
  EXPECT_THROW(r.Raise(), NoHandlerError);
  r.Handler += EventHandler<int()>([] { return 1; });
  r.Handler += EventHandler<int()>([] { return 2; });
  // Both handlers run order-wise, and the last one's result is what Raise gives back.
  EXPECT_EQ(r.Raise(), 2);

  GameEventReturnsVector3 v;
  // Unlike the int event above, this one answers a raise without handlers with an empty optional
  // and doesn't throw.
  EXPECT_FALSE(v.Raise().has_value());
  v.Handler += EventHandler<std::optional<engine::Vec3>()>([] { return engine::Vec3(1, 0, 0); });
  v.Handler += EventHandler<std::optional<engine::Vec3>()>([] { return engine::Vec3(0, 2, 0); });
  EXPECT_EQ(*v.Raise(), engine::Vec3(0, 2, 0));
  v.Handler += EventHandler<std::optional<engine::Vec3>()>([]() -> std::optional<engine::Vec3> { throw std::runtime_error("no"); });
  // One throwing handler empties the result, even though the two before it returned vectors.
  EXPECT_FALSE(v.Raise().has_value());
}

TEST(EventsTest, ListenerResubscribesExactlyOnceAndOnEnableDisableFiresInOrder) {
  engine::Runtime rt;
  auto ev = std::make_shared<GameEvent>();
  auto* go = rt.CreateObject("l");
  GameEventListener* l;
  int responses = 0;
  {
    engine::ConstructionScope scope(rt);
    l = go->AddComponent<GameEventListener>();
    l->GameEvent = ev;
    l->OnGameEventEvent.AddListener([&] { ++responses; });
  }
  // If disabling left the old subscription behind, enabling again would make two, and both the
  // response count and the handler count would be 2.
  go->SetActive(false);
  go->SetActive(true);
  ev->Invoke();
  EXPECT_EQ(responses, 1);
  EXPECT_EQ(ev->Handler.Count(), 1u);

  std::vector<std::string> order;
  auto* go2 = rt.CreateObject("e");
  // Inactive before the component is added, so the three lists are filled before it is first
  // enabled.
  go2->SetActive(false);
  auto* e = go2->AddComponent<EventOnEnableDisable>();
  e->waitAfterEnable = 0;
  e->OnEnableNoDelayOBJ.AddListener([&] { order.push_back("now"); });
  e->OnEnableOBJ.AddListener([&] { order.push_back("later"); });
  e->OnDisableOBJ.AddListener([&] { order.push_back("off"); });
  go2->SetActive(true);
  EXPECT_EQ(order, (std::vector<std::string>{"now"}));  // the delayed list goes through the scheduler
  // Even with a wait of 0, the delayed list needs a step of the runtime before it fires.
  rt.Step(0.01f);
  go2->SetActive(false);
  EXPECT_EQ(order, (std::vector<std::string>{"now", "later", "off"}));

  auto raiser = rt.CreateObject("r")->AddComponent<GameEventRaiser>();
  engine::LogCapture cap;
  rt.Guard(raiser, "InvokeEvent", [&] { raiser->InvokeEvent(); });
  EXPECT_TRUE(cap.Contains("no GameEvent wired"));
}

}  // namespace
