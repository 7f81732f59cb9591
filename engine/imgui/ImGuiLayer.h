#pragma once
// The one Dear ImGui context of the process and its per-frame build. The UI toolkit, debug
// overlays and the local ad network draw through it; the renderer installs the GL backend's
// new-frame call and draws DrawData() after the world. Without a window the same frame is built
// and its draw data can be inspected (tests do); the app's headless mode builds none.
#include <functional>

#include <imgui.h>

#include "engine/core/Math.h"

namespace engine::imgui {

ImGuiContext* Context();  // created on first use; no .ini file
void SetBackendNewFrame(std::function<void()> f);  // e.g. ImGui_ImplOpenGL3_NewFrame
// Drawers run inside the frame in ascending order (UI 0, ads 100, debug overlays 200); returns an id.
int AddDrawer(int order, std::function<void()> draw);
void RemoveDrawer(int id);
// NewFrame, every drawer, Render. Called once per frame (UiSystem's LateFrame or the app loop).
void BuildFrame(float dt, Vec2 displaySize);
ImDrawData* DrawData();  // null before the first frame
uint64_t FramesBuilt();
// Process tear-down, after everything that draws and the GL backend are gone: the context and
// any drawer left.
void Shutdown();

}  // namespace engine::imgui
