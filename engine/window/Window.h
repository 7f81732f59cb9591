#pragma once
#include <memory>
#include <string>

#include "engine/core/Math.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
  std::string title = "Blastara";
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool vsync = true;
  // Depth and stencil buffers of the window's own: only a 3D view drawn straight into the window
  // needs them. Without, every view draws into the renderer's target and the window holds only
  // the composed picture (a window-sized depth buffer less).
  bool depth = true;
};

enum class DisplayKind {
  Visible,    // a screen a person looks at (X11, Wayland...)
  Offscreen,  // SDL's offscreen driver: GL through EGL, nothing shown; good for screenshots
  None,       // no video at all
};

// Starts SDL video and says what kind of display it found; `detail` gets the driver name or why
// there is none.
DisplayKind ProbeDisplay(std::string* detail);

// The SDL window with its OpenGL 3.3 core context (current on the calling thread).
class Window {
 public:
#if defined(__EMSCRIPTEN__)
  static constexpr int kGLMajor = 3, kGLMinor = 0;  // OpenGL ES 3.0: WebGL 2
#else
  static constexpr int kGLMajor = 3, kGLMinor = 3;
#endif
  // Null, with the reason in *error, when the window or the context cannot be made.
  static std::unique_ptr<Window> Create(const WindowOptions& o, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Vec2 size() const;          // window coordinates (what mouse and touch report)
  Vec2 drawableSize() const;  // pixels of the GL framebuffer
  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
  bool vsync() const { return vsync_; }
  void Swap();
  SDL_Window* sdl() const { return window_; }
  std::string glVersion() const;

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  bool vsync_ = false;
};

}  // namespace engine
