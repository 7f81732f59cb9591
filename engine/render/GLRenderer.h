#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Textures.h"
#include "engine/render/FramePrep.h"

namespace engine {

class Runtime;

struct RenderStats {
  int passes = 0;
  int drawCalls = 0;
  int meshes = 0;
  int shadowCasters = 0;
  int quads = 0;
  int particles = 0;
  double prepareMs = 0;  // our CPU code building the frame lists
  double submitMs = 0;   // issuing GL calls (includes the driver's CPU time)
};

// OpenGL 3.3 core renderer: every camera of a runtime (render-to-texture ones first), a shadow
// map from the sun, lit meshes, sky gradient, blended sprites, particles, lines and trails, then
// the ImGui draw data on top. Needs a current context for everything but construction.
class GLRenderer {
 public:
  GLRenderer();
  ~GLRenderer();
  GLRenderer(const GLRenderer&) = delete;
  GLRenderer& operator=(const GLRenderer&) = delete;

  // Compiles shaders, installs the GL texture provider and the ImGui GL backend. False (with a
  // reason) when the context cannot do what is needed.
  bool Init(std::string* error);
  void Shutdown();  // before the context goes
  bool initialized() const;

  void Render(Runtime& rt, Vec2 drawableSize);
  // The share of the window's pixels, per axis, the cameras that draw to the window render at
  // (kMinRenderScale..1); the picture is stretched back to the window, and the interface is
  // always drawn at full size over it.
  void SetRenderScale(float scale);
  float renderScale() const;
  static constexpr float kMinRenderScale = 0.25f;
  // What the window shows now (the back buffer after Render): RGBA8, rows top-down.
  bool ReadPixels(int width, int height, ImageData& out) const;
  const RenderStats& stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Counts the texture providers the renderer has installed: a texture cached by a caller belongs to
// the provider of the same count only (a new one may sit at the old one's address).
uint64_t TextureProviderSerial();

// PNG through stb_image_write; false with a reason when the file cannot be written.
bool WritePng(const std::filesystem::path& file, const ImageData& img, std::string* error);

}  // namespace engine
