#pragma once
// The two backends the game runs on. Both are Systems added to the runtime: the window one
// pumps SDL, feeds engine::Input, draws and presents; the headless one keeps the same input
// frame and ImGui frame going without any of it.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/System.h"
#include "engine/input/InputMap.h"
#include "engine/input/SdlInput.h"
#include "engine/render/GLRenderer.h"
#include "engine/window/Window.h"

namespace engine {

// Builds the ImGui frame in Render when nothing else (the UI system) built one this frame.
class ImGuiFrameGuard {
 public:
  void Begin();
  void EnsureBuilt(Vec2 displaySize);

 private:
  uint64_t framesAtBegin_ = 0;
};

// Input without a window. Nobody sees a headless frame, so none is built: the UI lays out only
// when something reads its layout (a test that wants draw data calls imgui::BuildFrame).
class HeadlessSystem : public System {
 public:
  explicit HeadlessSystem(InputMap map) : map_(std::move(map)) {}
  void BeginFrame() override;
  InputMap& inputMap() { return map_; }

 private:
  InputMap map_;
};

class WindowSystem : public System {
 public:
  WindowSystem(std::unique_ptr<Window> window, std::unique_ptr<GLRenderer> renderer, InputMap map);
  ~WindowSystem() override;
  void BeginFrame() override;
  void Render() override;

  // The next Render writes what the window shows to `file` before presenting it.
  void RequestScreenshot(std::filesystem::path file) { screenshot_ = std::move(file); }
  bool screenshotPending() const { return !screenshot_.empty(); }
  // Empty after a successful capture; the reason otherwise.
  const std::string& screenshotError() const { return screenshotError_; }
  int screenshotsWritten() const { return screenshotsWritten_; }

  // Milliseconds the last frame kept this thread busy, from its input to its present (the frame
  // pacer's sleep left out); 0 before the first.
  double lastFrameBusyMs() const { return lastBusyMs_; }

  Window& window() { return *window_; }
  GLRenderer& renderer() { return *renderer_; }
  InputMap& inputMap() { return map_; }

 private:
  std::unique_ptr<Window> window_;
  std::unique_ptr<GLRenderer> renderer_;
  InputMap map_;
  SdlInput sdlInput_;
  ImGuiFrameGuard imgui_;
  std::filesystem::path screenshot_;
  std::string screenshotError_;
  int screenshotsWritten_ = 0;
  double frameStart_ = -1, lastBusyMs_ = 0;
};

// Opens the window and starts the renderer on it; false with the reason when either fails (the
// caller then runs headless). Hand both to rt.AddSystem<WindowSystem>(window, renderer, map).
bool OpenWindow(const WindowOptions& o, std::unique_ptr<Window>& window, std::unique_ptr<GLRenderer>& renderer,
                std::string* error);

}  // namespace engine
