// The match as the player sees it, rendered in-process at 1280x720 at level 12: nothing of the
// void shows from the cameras the match uses, and the drawn ranges leave the floor readable.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdio>
#include <memory>

#include "bombs/WeaponController.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Ui.h"
#include "engine/window/Platform.h"
#include "match/GameManager.h"
#include "support/QuietMatch.h"

using namespace engine;

namespace {

// The match screen's shape at a quarter of its pixels: the shares measured do not change.
constexpr int kW = 640, kH = 360;

class MatchLooks : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowOptions o;
    o.width = kW;
    o.height = kH;
    o.vsync = false;
    std::unique_ptr<Window> w;
    std::unique_ptr<GLRenderer> r;
    std::string err;
    if (!OpenWindow(o, w, r, &err)) GTEST_SKIP() << "no OpenGL 3.3 here: " << err;
    wasHeadless_ = Application::isHeadless;
    Application::isHeadless = false;  // the dressing and effects are built only for a screen
    GameManager::Instance.reset();
    rt = std::make_unique<Runtime>();
    ws = rt->AddSystem<WindowSystem>(std::move(w), std::move(r), InputMap{});
    testsupport::PrepareQuietMatch(*rt, 12, 5);
    rt->scenes().LoadSceneNow("Blastara");
    rt->RunFrames(2);
  }
  void TearDown() override {
    rt.reset();
    GameManager::Instance.reset();
    Input::Get().Reset();
    Application::isHeadless = wasHeadless_;
  }
  Vec2 Size() const { return ws->window().drawableSize(); }
  ImageData Grab() {
    ImageData img;
    // Portrait caches elsewhere keep texture ids of an earlier test's context (keyed by a
    // provider address the new one may reuse); drawing them flags an error ReadPixels would see.
    while (glGetError() != GL_NO_ERROR) {
    }
    EXPECT_TRUE(ws->renderer().ReadPixels(int(Size().x), int(Size().y), img));
    return img;
  }
  // The interface is drawn from the last frame's lists: hiding it takes a frame.
  std::vector<GameObject*> HideInterface() {
    std::vector<GameObject*> hidden;
    for (auto* c : rt->FindObjectsOfType<ui::Canvas>())
      if (c->gameObject().activeSelf()) hidden.push_back(&c->gameObject());
    for (auto* g : hidden) g->SetActive(false);
    rt->RunFrames(1);
    return hidden;
  }
  // Pixels no mesh covers and that look below the horizon: what the player would call the void.
  // Every window camera clears to a colour nothing else uses so they can be told apart; the
  // last one drawn is what the player sees.
  int VoidPixels(int* skyOut = nullptr) {
    struct Saved {
      Camera* cam;
      Color bg;
      CameraClear clear;
    };
    std::vector<Saved> saved;
    Camera* shown = nullptr;
    for (Camera* c : Camera::All()) {
      if (&c->runtime() != rt.get() || c->targetTexture) continue;
      saved.push_back({c, c->backgroundColor, c->clearFlags});
      c->backgroundColor = {1, 0, 1, 1};
      c->clearFlags = CameraClear::SolidColor;
      if (!shown || c->depth >= shown->depth) shown = c;
    }
    EXPECT_NE(shown, nullptr);
    if (!shown) return -1;
    std::vector<GameObject*> hidden = HideInterface();
    ws->renderer().Render(*rt, Size());
    ImageData img = Grab();
    for (auto& s : saved) s.cam->backgroundColor = s.bg, s.cam->clearFlags = s.clear;
    for (auto* g : hidden) g->SetActive(true);
    int voids = 0, sky = 0;
    for (int y = 0; y < img.height; y += 2)
      for (int x = 0; x < img.width; x += 2) {
        const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
        if (!(p[0] > 250 && p[1] < 5 && p[2] > 250)) continue;
        Ray ray = shown->ScreenPointToRay({float(x), float(y)});
        (ray.direction.y > 0.02f ? sky : voids)++;
      }
    if (skyOut) *skyOut = sky;
    return voids * 4;
  }

  std::unique_ptr<Runtime> rt;
  WindowSystem* ws = nullptr;
  ScopedPrefStore prefs;
  bool wasHeadless_ = true;
};

TEST_F(MatchLooks, NoCameraTheMatchUsesLooksIntoTheVoid) {
  const int area = int(Size().x * Size().y);
  // The countdown's overview.
  EXPECT_EQ(VoidPixels(), 0) << "overview";
  int started = 0;
  testsupport::RunUntilMatchStart(*rt, started, 8.f);
  GameManager* gm = GameManager::Instance.get();
  ASSERT_NE(gm, nullptr);
  ASSERT_NE(gm->playerTransform, nullptr);
  // The follow camera with the player in the middle, along the walls and in every corner.
  const Vec3 spots[] = {{0, 0, 0}, {23, 0, 23}, {-23, 0, 23}, {23, 0, -23}, {-23, 0, -23}, {0, 0, 23.5f}, {0, 0, -23.5f},
                        {23.5f, 0, 0}, {-23.5f, 0, 0}};
  for (Vec3 at : spots) {
    gm->playerTransform->SetPosition(at);
    rt->RunFrames(45);  // the camera settles behind the player
    gm->playerTransform->SetPosition(at);
    rt->RunFrames(2);
    int sky = 0;
    EXPECT_EQ(VoidPixels(&sky), 0) << "player at " << at.x << ", " << at.z;
    EXPECT_LT(sky, area / 2) << "the camera looks at the arena, not the sky";
  }
}

TEST_F(MatchLooks, EveryRangeShownAtOnceCoversAtMostASixthOfTheScreen) {
  int started = 0;
  testsupport::RunUntilMatchStart(*rt, started, 8.f);
  rt->RunFrames(240);  // bots on their way, the camera behind the player
  // The worst case: every combatant's range at once, the player's included.
  std::vector<SpriteRenderer*> ranges;
  for (auto* wc : rt->FindObjectsOfType<WeaponController>())
    if (GameObject* fov = wc->fieldOfView.get()) {
      fov->SetActive(true);
      if (auto* s = fov->GetComponent<SpriteRenderer>()) ranges.push_back(s);
    }
  ASSERT_GE(ranges.size(), 8u) << "level 12 has a crowd";
  HideInterface();  // the floor under the ranges, not the popups over them
  ws->renderer().Render(*rt, Size());
  ImageData with = Grab();
  for (auto* s : ranges) s->SetEnabled(false);
  ws->renderer().Render(*rt, Size());
  ImageData without = Grab();
  ASSERT_EQ(with.rgba.size(), without.rgba.size());
  int covered = 0, total = with.width * with.height;
  for (int i = 0; i < total; ++i) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(with.rgba[i * 4 + c]) - int(without.rgba[i * 4 + c])));
    if (d > 12) ++covered;  // a change the eye reads as something drawn over the floor
  }
  RecordProperty("coveredPercent", covered * 100 / total);
  std::printf("ranges cover %.1f%% of the screen\n", covered * 100.0 / total);
  EXPECT_GT(covered, total / 400) << "the ranges are drawn at all";
  EXPECT_LE(covered, total / 6) << covered * 100 / total << "% of the screen under ranges";
}

}  // namespace
