#pragma once
// World-space lines and labels for debug views, drawn flat over the picture (no depth test, so a
// path behind a wall still shows) through a camera into an ImGui draw list. Filled and drawn in
// the same ImGui frame; the storage is kept from frame to frame.
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "engine/core/Math.h"

namespace engine {
class Camera;

class DebugLines {
 public:
  struct Segment {
    Vec3 a, b;
    ImU32 color;
    float thickness;
  };
  struct Label {
    Vec3 at;
    ImU32 color;
    std::string text;
  };

  void Clear();
  void Line(const Vec3& a, const Vec3& b, ImU32 color, float thickness = 1.5f);
  void Polyline(const std::vector<Vec3>& points, ImU32 color, float thickness = 1.5f);
  // A level circle.
  void Ring(const Vec3& center, float radius, ImU32 color, int segments = 32);
  // Three great circles.
  void WireSphere(const Vec3& center, float radius, ImU32 color, int segments = 16);
  void WireBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation, ImU32 color);
  // An upright capsule: rings at both ends of the straight part and four side lines.
  void WireCapsule(const Vec3& center, float radius, float height, ImU32 color, int segments = 16);
  void Text(const Vec3& at, std::string_view text, ImU32 color);

  const std::vector<Segment>& segments() const { return segments_; }
  const std::vector<Label>& labels() const { return labels_; }

  // Projects everything through `camera` (its viewport on a screen of `screen` points) into `dl`.
  // Segments are cut at the near plane; what lies wholly behind the camera is not drawn.
  void Draw(ImDrawList* dl, const Camera& camera, Vec2 screen) const;
  // The same with a view-projection matrix and a viewport in screen points (top-left origin).
  void Draw(ImDrawList* dl, const Mat4& viewProjection, Vec2 viewportMin, Vec2 viewportSize) const;

 private:
  std::vector<Segment> segments_;
  std::vector<Label> labels_;
};

}  // namespace engine
