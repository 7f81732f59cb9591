#pragma once
#include <cstdint>
#include <memory>

namespace engine {

class TextureProvider;

// An offscreen colour target a camera renders into. textureId() is a texture of the installed
// TextureProvider (a GL texture name when the renderer runs, usable as an ImGui texture id); it
// is made on first use and re-made if the provider changed or the size did.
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

  // GL backend state (framebuffer and depth buffer names); 0 when none.
  uint32_t glFramebuffer = 0;
  uint32_t glDepth = 0;
  int glWidth = 0, glHeight = 0;

 private:
  int width_, height_;
  uint64_t id_ = 0;
  TextureProvider* owner_ = nullptr;
  int madeW_ = 0, madeH_ = 0;
};

}  // namespace engine
