#include <gtest/gtest.h>

#include <filesystem>

#include "bots/AiStates.h"
#include "bots/FieldOfView.h"
#include "bots/NPCBrain.h"
#include "bots/NPCMovement.h"
#include "bots/NpcController.h"
#include "debugview/DebugOverlay.h"
#include "engine/core/Runtime.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/storage/Prefs.h"
#include "engine/window/Platform.h"
#include "match/GameManager.h"
#include "support/QuietMatch.h"

using namespace engine;
using debugview::DebugOverlay;
using debugview::OverlayMode;

namespace {
struct CountingClock {
  int64_t now = 0;
  int reads = 0;
  FrameProfiler::Clock fn() {
    return [this] {
      ++reads;
      return now += 1000;
    };
  }
};
struct Ticker : Component {
  void Update() override {}
};

// Everything the frame's ImGui draw data holds.
int DrawnVertices() {
  ImDrawData* dd = imgui::DrawData();
  int n = 0;
  for (int i = 0; dd && i < dd->CmdListsCount; ++i) n += dd->CmdLists[i]->VtxBuffer.Size;
  return n;
}

struct InputReset {
  ~InputReset() { Input::Get().Reset(); }
};
}  // namespace

// F3, through the game's own input map: panel, world view, off, and round again; the profiler is
// attached exactly while the overlay shows.
TEST(DebugOverlayTest, F3CyclesPanelWorldOff) {
  InputReset reset;
  std::string err;
  InputMap map = InputMap::Load(std::filesystem::path(BLASTARA_ASSET_DIR) / "data/InputMap.json", &err);
  ASSERT_TRUE(err.empty()) << err;
  Runtime rt;
  rt.AddSystem<HeadlessSystem>(map);
  auto* overlay = rt.AddSystem<DebugOverlay>(rt);
  ASSERT_EQ(overlay->mode(), OverlayMode::Off);
  EXPECT_EQ(rt.profiler(), nullptr);

  auto press = [&] {
    Input::Get().SetKey("F3", true);
    rt.Step(1.f / 60);
    Input::Get().SetKey("F3", false);
    rt.Step(1.f / 60);
  };
  const OverlayMode expected[] = {OverlayMode::Panel, OverlayMode::World, OverlayMode::Off, OverlayMode::Panel};
  for (OverlayMode m : expected) {
    press();
    EXPECT_EQ(overlay->mode(), m) << debugview::OverlayModeName(m);
    EXPECT_EQ(rt.profiler(), m == OverlayMode::Off ? nullptr : &overlay->profiler());
  }
  // Held down, it does not keep cycling.
  Input::Get().SetKey("F3", true);
  rt.RunFrames(5);
  EXPECT_EQ(overlay->mode(), OverlayMode::World);
  Input::Get().SetKey("F3", false);
  rt.Step(1.f / 60);
  // Starting shown (--overlay) and leaving: the runtime is left without the profiler.
  overlay->SetMode(OverlayMode::Off);
  {
    DebugOverlay shown(rt, OverlayMode::Panel);
    EXPECT_EQ(rt.profiler(), &shown.profiler());
  }
  EXPECT_EQ(rt.profiler(), nullptr);
}

// Off, the overlay reads no clock and draws nothing; shown, it times every frame and draws its
// panel; off again, the timing stops.
TEST(DebugOverlayTest, OffRecordsAndDrawsNothing) {
  CountingClock clock;
  Runtime rt;
  for (int i = 0; i < 20; ++i) rt.CreateObject("t")->AddComponent<Ticker>();
  auto* overlay = rt.AddSystem<DebugOverlay>(rt, OverlayMode::Off, clock.fn());
  rt.RunFrames(10);
  imgui::BuildFrame(1.f / 60, {1280, 720});
  EXPECT_EQ(clock.reads, 0);
  EXPECT_EQ(overlay->profiler().frames(), 0);
  const int quiet = DrawnVertices();

  overlay->SetMode(OverlayMode::Panel);
  rt.RunFrames(10);
  EXPECT_GT(clock.reads, 0);
  EXPECT_EQ(overlay->profiler().frames(), 10);
  imgui::BuildFrame(1.f / 60, {1280, 720});  // a window that sizes itself shows from its second frame
  imgui::BuildFrame(1.f / 60, {1280, 720});
  EXPECT_GT(DrawnVertices(), quiet + 100) << "the panel is drawn";

  overlay->SetMode(OverlayMode::Off);
  const int reads = clock.reads;
  rt.RunFrames(10);
  imgui::BuildFrame(1.f / 60, {1280, 720});
  EXPECT_EQ(clock.reads, reads);
  EXPECT_EQ(overlay->profiler().frames(), 10);
  EXPECT_EQ(DrawnVertices(), quiet);
}

// The world view of a real match: a label with its state above every bot, each walking bot's
// path from where it stands, every trigger sphere at its size, and each statue's cone drawn
// exactly where the statue's own cone test says a bot is seen.
TEST(DebugOverlayTest, WorldViewShowsWhatTheGameDecides) {
  ScopedPrefStore prefs;
  GameManager::Instance.reset();
  Runtime rt;
  testsupport::PrepareQuietMatch(rt, 12, 7);
  rt.scenes().LoadSceneNow("Blastara");
  rt.RunFrames(1);
  ASSERT_NE(GameManager::Instance.get(), nullptr);
  int started = 0;
  testsupport::RunUntilMatchStart(rt, started, 6.f);
  rt.RunFrames(120);

  DebugOverlay overlay(rt, OverlayMode::World);
  DebugLines world;
  overlay.CollectWorld(world);
  auto startsAt = [&](const Vec3& p) {
    for (auto& s : world.segments())
      if (glm::distance(s.a, p) < 1e-4f) return true;
    return false;
  };

  auto bots = rt.FindObjectsOfType<NpcController>();
  ASSERT_FALSE(bots.empty());
  int walking = 0;
  for (auto* bot : bots) {
    Vec3 head = bot->transform().position() + Vec3(0, 2.4f, 0);
    bool labelled = false;
    for (auto& l : world.labels())
      if (glm::distance(l.at, head) < 1e-4f)
        labelled = l.text.rfind(AiStateName(bot->myAiBrain->state()), 0) == 0;
    EXPECT_TRUE(labelled) << bot->gameObject().name();
    NavMeshAgent* agent = bot->npcMovement->agent;
    if (agent->hasPath() && !agent->isStopped()) {
      ++walking;
      EXPECT_TRUE(startsAt(bot->transform().position() + Vec3(0, 0.1f, 0))) << bot->gameObject().name();
    }
  }
  EXPECT_GT(walking, 0) << "two seconds into play some bot walks";

  int spheres = 0;
  for (auto* c : rt.FindObjectsOfType<SphereCollider>()) {
    if (!c->isTrigger() || !c->enabled()) continue;
    ++spheres;
    Vec3 s = glm::abs(c->transform().lossyScale());
    float r = c->radius() * std::max({s.x, s.y, s.z});
    Vec3 at = c->transform().position() + c->transform().rotation() * (c->center() * s);
    bool drawn = false;
    for (auto& seg : world.segments())
      drawn = drawn || (std::abs(glm::distance(seg.a, at) - r) < 1e-3f && std::abs(glm::distance(seg.b, at) - r) < 1e-3f);
    EXPECT_TRUE(drawn) << c->gameObject().name();
  }
  EXPECT_GT(spheres, 0);

  auto views = rt.FindObjectsOfType<FieldOfView>();
  ASSERT_FALSE(views.empty());
  for (auto* v : views) {
    Vec3 apex = v->transform().position();
    std::vector<Vec3> far;
    for (auto& s : world.segments())
      if (glm::distance(s.a, apex) < 1e-4f) far.push_back(s.b);
    ASSERT_EQ(far.size(), 2u) << "two edges from the statue";
    Vec3 mid = (far[0] + far[1]) * 0.5f;
    EXPECT_TRUE(v->InCone(apex + (mid - apex) * 0.95f));
    EXPECT_FALSE(v->InCone(apex + (mid - apex) * 1.05f));
    for (const Vec3& corner : far) {
      Vec3 onEdge = apex + (corner - apex) * 0.8f;
      Vec3 outward = (corner - mid) * 0.05f;
      EXPECT_TRUE(v->InCone(onEdge - outward));
      EXPECT_FALSE(v->InCone(onEdge + outward));
    }
  }
}
