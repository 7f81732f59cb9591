#include <imgui.h>

#include "tests/render/GLFixture.h"

#include "engine/core/GameObject.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;
using test::PixelAt;
using test::Rgb;

namespace {

class RenderScaleTest : public test::GLFixture {
 protected:
  void BuildScene() {
    GameObject* cam = rt->CreateObject("cam");
    cam->transform().SetPosition({0, 10, 0});
    cam->transform().SetEulerAngles({90, 0, 0});
    auto* c = cam->AddComponent<Camera>();
    c->orthographic = true;
    c->orthographicSize = 5;
    c->clearFlags = CameraClear::SolidColor;
    c->backgroundColor = {0, 0, 0, 1};
    // Unlit, so a pixel is either the box's colour or the background's.
    auto box = [&](Vec3 pos, Color col) {
      GameObject* go = rt->CreateObject("box");
      go->transform().SetPosition(pos);
      auto* mr = go->AddComponent<MeshRenderer>(MeshShape::Box({2.3f, 1, 2.3f}));
      mr->material.color = col;
      mr->material.unlit = true;
    };
    box({-4, 0, 2}, {1, 0, 0, 1});
    box({4, 0, -2}, {0, 0, 1, 1});
  }
  // Pixels along a row whose colour is neither black nor the box's: the blur of stretching.
  static int Blended(const ImageData& img, int y) {
    int n = 0;
    for (int x = 0; x < img.width; ++x) {
      Rgb p = PixelAt(img, x, y);
      if (p.r > 8 && p.r < 247) ++n;
    }
    return n;
  }
};

TEST_F(RenderScaleTest, TheWorldFillsTheWindowAtAnyScaleAndTheInterfaceStaysSharp) {
  BuildScene();
  // An interface square at odd pixels: at half scale the world's edges fall between pixels.
  int id = imgui::AddDrawer(0, [] {
    ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(131, 41), ImVec2(171, 81), IM_COL32(0, 255, 0, 255));
  });
  auto full = Capture();
  ws->renderer().SetRenderScale(0.5f);
  auto half = Capture();
  ws->renderer().SetRenderScale(7.f);
  EXPECT_FLOAT_EQ(ws->renderer().renderScale(), 1.f) << "never above the window's size";
  ws->renderer().SetRenderScale(0.f);
  EXPECT_FLOAT_EQ(ws->renderer().renderScale(), GLRenderer::kMinRenderScale);
  imgui::RemoveDrawer(id);
  ASSERT_EQ(full.width, half.width);
  ASSERT_EQ(full.height, half.height);

  // The same picture, in the same place (a viewport left unscaled would put it in a corner).
  const float sx = full.width / 320.f, sy = full.height / 180.f;
  struct Probe {
    int x, y;
  } points[] = {{88, 54}, {232, 126}, {160, 90}, {300, 10}, {10, 170}};
  for (auto p : points) {
    Rgb a = PixelAt(full, int(p.x * sx), int(p.y * sy)), b = PixelAt(half, int(p.x * sx), int(p.y * sy));
    EXPECT_NEAR(a.r, b.r, 12) << p.x << "," << p.y;
    EXPECT_NEAR(a.b, b.b, 12) << p.x << "," << p.y;
  }
  EXPECT_GT(PixelAt(half, int(88 * sx), int(54 * sy)).r, 240) << "the red box, top left";
  EXPECT_GT(PixelAt(half, int(232 * sx), int(126 * sy)).b, 240) << "the blue box, bottom right";

  // Drawn at half size and stretched: the boxes' edges blur. The interface does not.
  const int row = int(50 * sy);
  EXPECT_EQ(Blended(full, row), 0);
  EXPECT_GT(Blended(half, row), 0) << "the world was drawn at the window's own size";
  for (const ImageData* img : {&full, &half}) {
    EXPECT_GT(PixelAt(*img, int(131 * sx), int(60 * sy)).g, 250);
    EXPECT_LT(PixelAt(*img, int(131 * sx) - 1, int(60 * sy)).g, 10) << "the square's edge is one pixel sharp";
  }
}

// A window opened without depth (the player's scale was below full size at start) still draws
// the world right when the scale is then set to full size: through the renderer's own target.
class DepthlessWindowTest : public test::GLFixture {
 protected:
  DepthlessWindowTest() { windowDepth = false; }
};

TEST_F(DepthlessWindowTest, NearerThingsHideFartherOnesAtEveryScale) {
  TopCamera();
  // Unlit: a pixel is the box's colour. The far box is the later one, so order alone would show it.
  auto box = [&](Vec3 pos, Color col) {
    auto* mr = Shape(MeshShape::Box({3, 1, 3}), col, pos);
    mr->material.unlit = true;
  };
  box({0, 2, 0}, {1, 0, 0, 1});
  box({1, 0, 0}, {0, 0, 1, 1});
  for (float scale : {1.f, 0.5f, 1.f}) {
    ws->renderer().SetRenderScale(scale);
    auto img = Capture();
    const int cx = img.width / 2, cy = img.height / 2;
    Rgb overlap = PixelAt(img, cx, cy);
    EXPECT_GT(overlap.r, 240) << "scale " << scale << ": the nearer red box covers the farther one";
    EXPECT_LT(overlap.b, 15) << "scale " << scale;
    // Right of the red box only the blue one is seen.
    Rgb right = PixelAt(img, cx + int(2 * img.height / 10.f), cy);
    EXPECT_GT(right.b, 240) << "scale " << scale;
  }
}

}  // namespace
