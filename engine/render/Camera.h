#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderTexture.h"

namespace engine {

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};
  Vec3 GetPoint(float d) const { return origin + direction * d; }
};

enum class CameraClear { SolidColor, Sky, DepthOnly, Nothing };

// Looks along its object's +Z. Cameras draw in ascending depth; a camera with a target texture
// draws into it instead of the window. Screen points are pixels, origin top-left, y down.
class Camera : public Component {
 public:
  bool orthographic = false;
  float fieldOfView = 60.f;       // vertical, degrees
  float nearClipPlane = 0.3f;     // may be negative for orthographic cameras
  float farClipPlane = 1000.f;
  float orthographicSize = 5.f;   // half the vertical view height, metres
  float depth = 0.f;              // draw order; higher draws later (on top)
  uint32_t cullingMask = 0xFFFFFFFFu;  // render layers this camera draws
  CameraClear clearFlags = CameraClear::Sky;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.f};
  // Normalised viewport rectangle (x, y from the bottom-left as usual for viewports).
  Vec4 rect{0, 0, 1, 1};
  std::shared_ptr<RenderTexture> targetTexture;

  // Size in pixels of what this camera draws into (target texture or screen viewport).
  Vec2 pixelSize() const;
  float aspect() const;
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;
  Mat4 projectionMatrix(float aspect) const;

  // x, y in screen pixels (top-left origin), z the distance along the view direction.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;  // z = distance from the camera
  Ray ScreenPointToRay(const Vec2& screen) const;
  Vec3 WorldToViewportPoint(const Vec3& world) const; // 0..1, origin bottom-left

  // The camera tagged "MainCamera" (else the first enabled one without a target texture).
  static Camera* main();
  static const std::vector<Camera*>& All();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
