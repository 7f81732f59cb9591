#include "engine/window/Platform.h"

#include <SDL.h>
#include <imgui.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessMemory.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/input/Input.h"

namespace engine {

void ImGuiFrameGuard::Begin() { framesAtBegin_ = imgui::FramesBuilt(); }
void ImGuiFrameGuard::EnsureBuilt(Vec2 displaySize) {
  if (imgui::FramesBuilt() != framesAtBegin_) return;
  imgui::BuildFrame(Time::unscaledDeltaTime(), displaySize);
}

void HeadlessSystem::BeginFrame() {
  Input& in = Input::Get();
  in.BeginFrame();
  map_.Apply(in);
}


WindowSystem::WindowSystem(std::unique_ptr<Window> window, std::unique_ptr<GLRenderer> renderer, InputMap map)
    : window_(std::move(window)), renderer_(std::move(renderer)), map_(std::move(map)) {
  Input::Get().SetScreenSize(window_->size());
}

WindowSystem::~WindowSystem() {
  renderer_->Shutdown();  // while the context still exists
  renderer_.reset();
  window_.reset();
}

namespace {
double NowMs() { return double(SDL_GetPerformanceCounter()) * 1000.0 / double(SDL_GetPerformanceFrequency()); }
}  // namespace

void WindowSystem::BeginFrame() {
  frameStart_ = NowMs();
  imgui_.Begin();
  Input& in = Input::Get();
  in.BeginFrame();
  Vec2 size = window_->size();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      Application::Quit();
      continue;
    }
    if (e.type == SDL_APP_LOWMEMORY) {
      Application::RaiseLowMemory();
      continue;
    }
    sdlInput_.Handle(e, in, size);
  }
  sdlInput_.Poll(in);
  if (in.GetKeyDown("F11")) window_->ToggleFullscreen();
  size = window_->size();
  in.SetScreenSize(size);
  Vec2 px = window_->drawableSize();
  ImGui::SetCurrentContext(imgui::Context());
  if (size.x > 0 && size.y > 0) ImGui::GetIO().DisplayFramebufferScale = ImVec2(px.x / size.x, px.y / size.y);
  map_.Apply(in);
}

void WindowSystem::Render() {
  imgui_.EnsureBuilt(window_->size());
  Vec2 px = window_->drawableSize();
  renderer_->Render(Runtime::Current(), px);
  if (!screenshot_.empty()) {
    ImageData img;
    screenshotError_.clear();
    if (!renderer_->ReadPixels(int(px.x), int(px.y), img))
      screenshotError_ = "could not read the window's pixels";
    else if (WritePng(screenshot_, img, &screenshotError_))
      ++screenshotsWritten_;
    if (!screenshotError_.empty()) Log::Errorf("screenshot {} not written: {}", screenshot_.string(), screenshotError_);
    screenshot_.clear();
  }
  window_->Swap();
  if (frameStart_ >= 0) lastBusyMs_ = NowMs() - frameStart_;
}

bool OpenWindow(const WindowOptions& o, std::unique_ptr<Window>& window, std::unique_ptr<GLRenderer>& renderer,
                std::string* error) {
  auto w = Window::Create(o, error);
  if (!w) return false;
  auto r = std::make_unique<GLRenderer>();
  std::string why;
  if (!r->Init(&why)) {
    if (error) *error = "the renderer could not start on OpenGL " + std::to_string(Window::kGLMajor) + "." +
                        std::to_string(Window::kGLMinor) + " core: " + why;
    return false;
  }
  window = std::move(w);
  renderer = std::move(r);
  // Coming up, the GL driver's shader compiler (LLVM, for the software rasteriser) touches code
  // all over its 100 MB (static constructors, pass registration, the first compiles), and the
  // kernel maps in 64 KB around each page: some 20 MB that stays resident for nothing. What the
  // compiler runs again (shader variants built as new states are drawn) comes back from the page
  // cache.
  memory::ReleaseLibraryCode("libLLVM");
  return true;
}

}  // namespace engine
