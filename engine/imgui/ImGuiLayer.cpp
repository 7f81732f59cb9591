/*
 * Keeps one lazily created ImGui context and a sorted list of draw callbacks, and turns them into
 * one finished frame per BuildFrame call. Everything lives in the single State behind st().
 * BuildFrame prepares the context, runs the callbacks between NewFrame and Render, and DrawData
 * then hands out the result until the next frame starts.
 */
#include "engine/imgui/ImGuiLayer.h"

#include <algorithm>
#include <vector>

namespace engine::imgui {
namespace {
struct Drawer {
  int id;
  int order;
  std::function<void()> draw;
};
struct State {
  ImGuiContext* ctx = nullptr;
  std::function<void()> backendNewFrame;
  std::vector<Drawer> drawers;
  int nextId = 1;
  uint64_t frames = 0;
  bool inFrame = false;
};
// Filled and emptied by the process (Shutdown); what the static's destructor finds is empty.
State& st() {
  static State s;
  return s;
}
}  // namespace

ImGuiContext* Context() {
  auto& s = st();
  if (!s.ctx) {
    s.ctx = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().LogFilename = nullptr;
  }
  return s.ctx;
}

void SetBackendNewFrame(std::function<void()> f) { st().backendNewFrame = std::move(f); }

int AddDrawer(int order, std::function<void()> draw) {
  auto& s = st();
  // Ids are not reset by Shutdown, so an id kept from before it does not match a later drawer.
  int id = s.nextId++;
  s.drawers.push_back({id, order, std::move(draw)});
  // Stable, so drawers with equal order run in the order they were added.
  std::stable_sort(s.drawers.begin(), s.drawers.end(), [](auto& a, auto& b) { return a.order < b.order; });
  return id;
}

void RemoveDrawer(int id) { std::erase_if(st().drawers, [id](auto& d) { return d.id == id; }); }

void BuildFrame(float dt, Vec2 displaySize) {
  auto& s = st();
  // A drawer that calls back into BuildFrame gets nothing, since ImGui frames cannot nest.
  if (s.inFrame) return;
  ImGui::SetCurrentContext(Context());
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(std::max(1.f, displaySize.x), std::max(1.f, displaySize.y));
  // ImGui needs a positive time step; zero or a negative dt counts as one frame at 60 Hz.
  io.DeltaTime = dt > 0 ? dt : 1.f / 60.f;
  // Runs before the atlas check, so a texture id the backend sets here is kept instead of the
  // placeholder below.
  if (s.backendNewFrame) s.backendNewFrame();
  if (!io.Fonts->IsBuilt() || io.Fonts->TexID == ImTextureID{}) {
    // Headless: no GPU texture, but the atlas must exist for text layout.
    unsigned char* px;
    int w, h;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    if (io.Fonts->TexID == ImTextureID{}) io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(intptr_t(1)));
  }
  s.inFrame = true;
  ImGui::NewFrame();
  // Changes show from the next frame on. A drawer removed during this one still runs if its turn
  // is to come, so what it captured must live until the frame ends.
  auto drawers = s.drawers;  // a drawer may add or remove drawers
  for (auto& d : drawers) d.draw();
  ImGui::Render();
  s.inFrame = false;
  s.frames++;
}

ImDrawData* DrawData() {
  if (!st().ctx || st().frames == 0) return nullptr;
  ImGui::SetCurrentContext(st().ctx);
  return ImGui::GetDrawData();
}

uint64_t FramesBuilt() { return st().frames; }

void Shutdown() {
  auto& s = st();
  if (s.ctx) ImGui::DestroyContext(s.ctx);
  s.ctx = nullptr;
  s.frames = 0;
  s.backendNewFrame = nullptr;
  s.drawers.clear();
  s.drawers.shrink_to_fit();
}

}  // namespace engine::imgui
