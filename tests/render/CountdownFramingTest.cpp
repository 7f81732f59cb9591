// The pre-match countdown as the player sees it at a phone's and a desktop's size: it opens on the
// arena and, for its last part, shows the player's own character tall enough to recognise. The
// height is the character's meshes projected through the live camera, so it needs a GL window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/storage/Prefs.h"
#include "engine/window/Platform.h"
#include "architecture/events/GameEventWithParam.h"
#include "match/GameManager.h"
#include "support/QuietMatch.h"

using namespace engine;

namespace {

struct ScreenSize {
  int w, h;
};
void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.w << "x" << s.h; }

class CountdownFramingTest : public ::testing::TestWithParam<ScreenSize> {
 protected:
  void SetUp() override {
    WindowOptions o;
    o.width = GetParam().w;
    o.height = GetParam().h;
    o.vsync = false;
    std::unique_ptr<Window> w;
    std::unique_ptr<GLRenderer> r;
    std::string err;
    if (!OpenWindow(o, w, r, &err)) GTEST_SKIP() << "no OpenGL 3.3 here: " << err;
    wasHeadless_ = Application::isHeadless;
    Application::isHeadless = false;
    GameManager::Instance.reset();
    rt = std::make_unique<Runtime>();
    ws = rt->AddSystem<WindowSystem>(std::move(w), std::move(r), InputMap{});
    testsupport::PrepareQuietMatch(*rt, 1, 3);  // level 1: no new bomb to introduce first
    rt->scenes().LoadSceneNow("Blastara");
  }
  void TearDown() override {
    rt.reset();
    GameManager::Instance.reset();
    Input::Get().Reset();
    Application::isHeadless = wasHeadless_;
  }

  // Height in pixels of the player's character on the live camera: the corners of every body
  // part's bounds, projected. Flat parts (the contact shadow, ground marks) are left out.
  float PlayerHeight() {
    GameManager* gm = GameManager::Instance.get();
    Camera* cam = Camera::main();
    if (!gm || !gm->playerTransform || !cam) return -1;
    float top = 1e9f, bottom = -1e9f;
    for (MeshRenderer* mr : MeshRenderer::All()) {
      if (!mr->transform().IsChildOf(gm->playerTransform) && &mr->transform() != gm->playerTransform) continue;
      if (mr->mesh.kind == MeshKind::Plane || mr->mesh.kind == MeshKind::Quad) continue;
      MeshData data = BuildMesh(mr->mesh);
      const Mat4 m = mr->worldMatrix();
      for (int i = 0; i < 8; ++i) {
        Vec3 local{i & 1 ? data.boundsMax.x : data.boundsMin.x, i & 2 ? data.boundsMax.y : data.boundsMin.y,
                   i & 4 ? data.boundsMax.z : data.boundsMin.z};
        Vec3 world = Vec3(m * Vec4(local, 1));
        Vec3 s = cam->WorldToScreenPoint(world);
        if (s.z <= 0) continue;
        top = std::min(top, s.y);
        bottom = std::max(bottom, s.y);
      }
    }
    return bottom > top ? bottom - top : 0;
  }

  std::unique_ptr<Runtime> rt;
  WindowSystem* ws = nullptr;
  ScopedPrefStore prefs;
  bool wasHeadless_ = true;
};

TEST_P(CountdownFramingTest, OpensOnTheArenaAndEndsOnThePlayerAtLeastFortyPixelsTall) {
  const float kMinHeight = 40;
  float length = 0;
  int started = 0;
  rt->assets().Get<BaseArchitecture::Events::GameEventWithFloat>("Events/OnCountDownStart")->Handler.Subscribe(
      [&length](float seconds) { length = seconds; });
  ASSERT_NE(GameManager::Instance, nullptr);
  GameManager::Instance->OnGameStart->Handler.Subscribe([&started] { ++started; });
  ASSERT_TRUE(rt->RunUntil([&] { return length > 0; }, 3.f)) << "the countdown never started";
  rt->RunFrames(1);
  const float opening = PlayerHeight();

  struct Sample {
    float t, height;
  };
  std::vector<Sample> samples;
  const float dt = 1.f / 60.f;
  for (float t = dt; !started && t < length + 2; t += dt) {
    rt->RunFrames(1);
    if (!started) samples.push_back({t, PlayerHeight()});
  }
  ASSERT_TRUE(started) << "the countdown never ended";
  ASSERT_FALSE(samples.empty());
  // The last second: "1" and "GO!".
  float lastSecond = 1e9f;
  for (const Sample& s : samples)
    if (s.t >= length - 1.f) lastSecond = std::min(lastSecond, s.height);
  const float beforeStart = samples.back().height;
  rt->RunFrames(2);
  const float inPlay = PlayerHeight();
  std::printf("%dx%d: player %.0f px tall as the countdown opens, at least %.0f px in its last second, %.0f px in play\n",
              GetParam().w, GetParam().h, opening, lastSecond, inPlay);
  EXPECT_GE(lastSecond, kMinHeight) << "the player's character in the countdown's last second";
  EXPECT_LT(opening, lastSecond * 0.6f) << "the countdown opens on the arena, not already on the player";
  EXPECT_NEAR(inPlay, beforeStart, beforeStart * 0.15f) << "the match camera takes over where the countdown ended";
}

INSTANTIATE_TEST_SUITE_P(PhoneAndDesktop, CountdownFramingTest, ::testing::Values(ScreenSize{844, 390}, ScreenSize{1280, 720}),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

}  // namespace
