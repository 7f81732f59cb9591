/*
 * Opens the SDL window with its GL context and wraps the later calls on it: sizes, fullscreen,
 * swap. Creation goes in a fixed order (display probe, GL attributes, window, context, swap
 * interval) because each step relies on those before it. A failure on the way returns null with
 * the reason. Creation also sets state outside the window: the application's link opener and the
 * frame pacer's display rate.
 */
#include "engine/render/GLApi.h"

#include "engine/window/Window.h"

#include <SDL.h>

#include "engine/core/Application.h"
#include "engine/core/StderrCapture.h"
#include "engine/window/FramePacer.h"

namespace engine {

DisplayKind ProbeDisplay(std::string* detail) {
  // Video that is already running is left alone, so a repeated probe only reads the driver again.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    // Each video back-end SDL tries may complain on stderr (Wayland without XDG_RUNTIME_DIR);
    // the caller reports the outcome.
    StderrCapture quiet("video");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      if (detail) *detail = SDL_GetError();
      return DisplayKind::None;
    }
  }
  const char* drv = SDL_GetCurrentVideoDriver();
  std::string name = drv ? drv : "";
  if (detail) *detail = name;
  if (name == "offscreen") return DisplayKind::Offscreen;
  // SDL can start without error on a driver that shows nothing, so a successful init alone does
  // not prove there is a display.
  if (name.empty() || name == "dummy" || name == "evdev") return DisplayKind::None;
  if (SDL_GetNumVideoDisplays() < 1) {
    if (detail) *detail = name + " reports no screen";
    return DisplayKind::None;
  }
  return DisplayKind::Visible;
}

std::unique_ptr<Window> Window::Create(const WindowOptions& o, std::string* error) {
  std::string detail;
  if (ProbeDisplay(&detail) == DisplayKind::None) {
    if (error) *error = "no display (" + detail + ")";
    return nullptr;
  }
  // Attributes affect only windows and contexts created afterwards, so all are set before
  // SDL_CreateWindow; the reset drops values left by an earlier attempt.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kGLMajor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kGLMinor);
#if defined(BLASTARA_GLES)
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, o.depth ? 24 : 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, o.depth ? 8 : 0);

  std::unique_ptr<Window> w(new Window());
  StderrCapture quiet("video");  // the GL driver's probing (DRI, EGL) is reported as the error below
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(64, o.width),
                                std::max(64, o.height), flags);
  if (!w->window_) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  w->fullscreen_ = o.fullscreen;
  SDL_SetWindowMinimumSize(w->window_, 320, 180);
  // With a desktop session the system's browser can take links.
  Application::openURL = [](const std::string& url, std::string* err) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    if (err) *err = SDL_GetError();
    return false;
  };
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    if (error) *error = "cannot create an OpenGL " + std::to_string(kGLMajor) + "." + std::to_string(kGLMinor) +
                        " core context: " + SDL_GetError();
    return nullptr;  // the destructor closes the window
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // Records whether the driver accepted the swap interval, not what was asked for: a refusal
  // leaves vsync_ false.
  w->vsync_ = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!o.vsync) SDL_GL_SetSwapInterval(0);
  SDL_DisplayMode mode;
  // SDL reports an unknown refresh rate as 0, which leaves displayRate as it was.
  if (SDL_GetWindowDisplayMode(w->window_, &mode) == 0 && mode.refresh_rate > 0) FramePacer::displayRate = mode.refresh_rate;
  // A game held in the hand or watched should not dim or lock.
  SDL_DisableScreenSaver();
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
}

Vec2 Window::size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {float(w), float(h)};
}

Vec2 Window::drawableSize() const {
  // Can exceed size() on a high-DPI display: a 1280x720 window at scale 2 has 2560x1440 pixels.
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {float(w), float(h)};
}

void Window::SetFullscreen(bool on) {
  // The flag follows only a successful switch, so ToggleFullscreen keeps flipping from the real
  // state.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

std::string Window::glVersion() const {
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return std::string(v ? v : "?") + ", " + (r ? r : "?");
}

}  // namespace engine
