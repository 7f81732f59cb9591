#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/imgui/DebugLines.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace {
struct Box2 {
  ImVec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
  int vertices = 0;
};

// The screen box of what `lines` draws through `cam` in one ImGui frame, with the vertex count.
Box2 Drawn(const DebugLines& lines, const Camera& cam) {
  Box2 box;
  int id = imgui::AddDrawer(0, [&] { lines.Draw(ImGui::GetBackgroundDrawList(), cam, {1280, 720}); });
  imgui::BuildFrame(1.f / 60, {1280, 720});
  imgui::RemoveDrawer(id);
  ImDrawData* dd = imgui::DrawData();
  for (int i = 0; dd && i < dd->CmdListsCount; ++i)
    if (dd->CmdLists[i] == ImGui::GetBackgroundDrawList())
      for (const ImDrawVert& v : dd->CmdLists[i]->VtxBuffer) {
        EXPECT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y));
        box.min = ImVec2(std::min(box.min.x, v.pos.x), std::min(box.min.y, v.pos.y));
        box.max = ImVec2(std::max(box.max.x, v.pos.x), std::max(box.max.y, v.pos.y));
        ++box.vertices;
      }
  return box;
}
}  // namespace

// Lines land where the camera puts their ends on screen; a line reaching behind the camera is cut
// at the near plane, and one wholly behind it is not drawn.
TEST(DebugLinesTest, ProjectsThroughTheCameraAndCutsAtTheNearPlane) {
  Input::Get().SetScreenSize({1280, 720});
  Runtime rt;
  auto* cam = rt.CreateObject("cam")->AddComponent<Camera>();  // at the origin, looking along +z
  DebugLines lines;

  Vec3 a(-1, 0.5f, 5), b(2, -1, 8);
  lines.Line(a, b, IM_COL32_WHITE, 1.f);
  Box2 box = Drawn(lines, *cam);
  ASSERT_GT(box.vertices, 0);
  Vec3 sa = cam->WorldToScreenPoint(a), sb = cam->WorldToScreenPoint(b);
  EXPECT_NEAR(box.min.x, std::min(sa.x, sb.x), 2.f);
  EXPECT_NEAR(box.max.x, std::max(sa.x, sb.x), 2.f);
  EXPECT_NEAR(box.min.y, std::min(sa.y, sb.y), 2.f);
  EXPECT_NEAR(box.max.y, std::max(sa.y, sb.y), 2.f);

  lines.Clear();
  lines.Line(Vec3(0.2f, -0.05f, 4), Vec3(0.2f, -0.05f, -6), IM_COL32_WHITE, 1.f);
  box = Drawn(lines, *cam);
  ASSERT_GT(box.vertices, 0);
  Vec3 nearEnd = cam->WorldToScreenPoint(Vec3(0.2f, -0.05f, cam->nearClipPlane));
  EXPECT_NEAR(box.max.x, nearEnd.x, 2.f) << "cut where it meets the near plane";
  EXPECT_NEAR(box.max.y, nearEnd.y, 2.f);

  lines.Clear();
  lines.Line(Vec3(0, 0, -1), Vec3(3, 1, -9), IM_COL32_WHITE, 1.f);
  lines.Text(Vec3(0, 2, -3), "behind", IM_COL32_WHITE);
  EXPECT_EQ(Drawn(lines, *cam).vertices, 0);
}

// The wire shapes are where they say: every corner of a box at its half extents, every point of
// a sphere's circles at its radius.
TEST(DebugLinesTest, WireShapesHaveTheirSize) {
  DebugLines d;
  Vec3 c(1, 2, 3), h(0.5f, 1, 2);
  Quat q = glm::angleAxis(0.7f, glm::normalize(Vec3(0, 1, 0.3f)));
  d.WireBox(c, h, q, IM_COL32_WHITE);
  ASSERT_EQ(d.segments().size(), 12u);
  for (auto& s : d.segments())
    for (Vec3 p : {s.a, s.b}) {
      Vec3 local = glm::inverse(q) * (p - c);
      EXPECT_NEAR(std::abs(local.x), h.x, 1e-4f);
      EXPECT_NEAR(std::abs(local.y), h.y, 1e-4f);
      EXPECT_NEAR(std::abs(local.z), h.z, 1e-4f);
    }
  d.Clear();
  d.WireSphere(c, 1.5f, IM_COL32_WHITE, 16);
  ASSERT_EQ(d.segments().size(), 48u);
  for (auto& s : d.segments()) {
    EXPECT_NEAR(glm::distance(s.a, c), 1.5f, 1e-4f);
    EXPECT_NEAR(glm::distance(s.b, c), 1.5f, 1e-4f);
  }
}
