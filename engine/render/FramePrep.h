#pragma once
// The CPU half of drawing a frame: which cameras draw what, in which order, with which matrices,
// and the camera-facing quads of sprites, particles, lines and trails. No GL here, so the cost of
// our own code can be measured and tested on its own.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {
class Runtime;
class Camera;
class RenderTexture;
class MeshRenderer;
}  // namespace engine

namespace engine::render {

struct DrawItem {
  const MeshRenderer* renderer = nullptr;
  MeshShape shape;
  Mat4 model{1};
  Vec4 color{1};      // rgb and effective opacity
  Vec3 emission{0};
  float dissolve = 0;
  float smoothness = 0.35f;
  bool unlit = false;
  bool receiveShadows = true;
  bool additive = false;
  int pattern = 0;    // SurfacePattern
  Vec3 patternColor{0};
  float patternScale = 1;
  Vec4 seeThrough{0}; // colour where hidden; alpha 0 = not drawn so
  float depth = 0;    // distance along the view, for sorting
};

struct QuadVertex {
  Vec3 position;
  Vec2 uv;
  Vec4 color;
  float shape;        // SpriteShape as a number; -1 = textured
};

struct QuadBatch {
  uint64_t texture = 0;
  bool additive = false;
  uint32_t firstQuad = 0, quadCount = 0;
};

struct ShadowSetup {
  bool enabled = false;
  Mat4 viewProj{1};   // world to the map's clip space
  int texels = 1024;  // the map's side: the region's size at a fixed density
  Vec3 lightDir{0, -1, 0};
  float strength = 0.75f;
  bool soft = true;
  float bias = 0.0015f;
  std::vector<DrawItem> casters;
};

struct CameraPass {
  Camera* camera = nullptr;
  RenderTexture* target = nullptr;  // null: the window
  Vec4 viewport{0, 0, 1, 1};        // pixels x, y (bottom-left), w, h
  Mat4 view{1}, proj{1}, viewProj{1};
  Vec3 position{0}, forward{0, 0, 1};
  bool flipY = false;               // render-to-texture passes draw rows top-down
  int clear = 0;                    // CameraClear
  Color background;
  ShadowSetup shadow;
  std::vector<DrawItem> opaque, transparent;  // transparent sorted far to near
  std::vector<DrawItem> seeThrough;           // drawn last, only where something nearer hides them
  std::vector<QuadVertex> quads;               // 4 per quad
  std::vector<QuadBatch> batches;
};

struct LightSetup {
  bool present = false;
  Vec3 direction{0.3f, -1, 0.4f};
  Vec3 color{1};
  float intensity = 1;
};

struct FrameLists {
  std::vector<CameraPass> passes;   // render-to-texture cameras first, then by depth
  LightSetup light;
  int meshCount = 0, quadCount = 0, particleCount = 0;
};

// Fills `out` for every enabled camera of `rt`; `screen` is the drawable size in pixels.
// Reuses the vectors' storage between frames. `windowScale` is the share of the screen's pixels
// the window's cameras draw at: their shadow maps keep the same texels per pixel.
void PrepareFrame(Runtime& rt, Vec2 screen, FrameLists& out, float windowScale = 1.f);

// Radius of a sphere around the shape's origin that holds the whole mesh.
float BoundingRadius(const MeshShape& s);

}  // namespace engine::render
