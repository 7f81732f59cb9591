#pragma once
#include <cstdint>
#include <memory>

namespace engine {

class TextureProvider;

// An offscreen colour target a camera renders into. textureId() is a texture of the installed
// TextureProvider (a GL texture name when the renderer runs, usable as an ImGui texture id); it
// is made on first use and re-made if the provider changed or the size did. Rows run top-down like
// every other texture of the game (draw it with uv (0,0) at the top-left).
class RenderTexture {
 public:
  RenderTexture(int width, int height) : width_(width), height_(height) {}
  ~RenderTexture();
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  void Resize(int w, int h);
  uint64_t textureId();
  // Frames this target was drawn into (the GL backend counts; headless stays 0).
  uint64_t renderedFrames = 0;

  // GL backend state (framebuffer, depth buffer and the colour texture they were made for).
  uint32_t glFramebuffer = 0;
  uint32_t glDepth = 0;
  uint64_t glAttached = 0;
  // Set by the GL backend so a target's framebuffer goes with it.
  static void (*releaseGpu)(RenderTexture&);

 private:
  int width_, height_;
  uint64_t id_ = 0;
  TextureProvider* owner_ = nullptr;
  int madeW_ = 0, madeH_ = 0;
};

}  // namespace engine
