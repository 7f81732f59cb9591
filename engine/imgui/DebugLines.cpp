/*
 * Shapes are broken into straight world-space segments as they are added, and nothing is projected
 * until Draw. Line is the one place that appends a segment; the ring, sphere, box, capsule and
 * polyline calls all end there, the round ones through the Circle helper or their own arcs. Draw
 * only reads the lists, so the same content can go through several cameras, and it piles up until
 * Clear is called. Labels are drawn after the segments and so lie on top of them.
 */
#include "engine/imgui/DebugLines.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace engine {

void DebugLines::Clear() {
  segments_.clear();
  labels_.clear();
}

void DebugLines::Line(const Vec3& a, const Vec3& b, ImU32 color, float thickness) {
  segments_.push_back({a, b, color, thickness});
}

void DebugLines::Polyline(const std::vector<Vec3>& points, ImU32 color, float thickness) {
  // Starting at 1 means an empty list or a single point adds nothing. The last point is not joined
  // back to the first.
  for (size_t i = 1; i < points.size(); ++i) Line(points[i - 1], points[i], color, thickness);
}

namespace {
// A circle of `segments` pieces around `center` in the plane spanned by u and v (unit, normal).
// A world view draws dozens of them a frame: the unit circle is worked out once per piece count.
void Circle(DebugLines& d, const Vec3& center, const Vec3& u, const Vec3& v, float r, ImU32 color, int segments) {
  constexpr int kMax = 32;
  // The count is also the row index into the table below, so it has to stay in 3..32: a request
  // for 64 draws 32 pieces.
  segments = std::clamp(segments, 3, kMax);
  // Row n holds n + 1 points, the last one a full turn from the first so that the circle closes;
  // hence kMax + 1 in both sizes.
  static Vec2 unit[kMax + 1][kMax + 1];  // plain values: nothing to free at exit
  static bool filled[kMax + 1];
  Vec2* cs = unit[segments];
  if (!filled[segments]) {
    for (int i = 0; i <= segments; ++i) {
      float a = 2.f * float(M_PI) * float(i) / float(segments);
      cs[i] = {std::cos(a), std::sin(a)};
    }
    filled[segments] = true;
  }
  Vec3 ur = u * r, vr = v * r;
  Vec3 prev = center + ur;
  for (int i = 1; i <= segments; ++i) {
    Vec3 p = center + ur * cs[i].x + vr * cs[i].y;
    d.Line(prev, p, color);
    prev = p;
  }
}
}  // namespace

void DebugLines::Ring(const Vec3& c, float r, ImU32 color, int segments) {
  Circle(*this, c, Vec3(1, 0, 0), Vec3(0, 0, 1), r, color, segments);
}

void DebugLines::WireSphere(const Vec3& c, float r, ImU32 color, int segments) {
  Vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  Circle(*this, c, x, z, r, color, segments);
  Circle(*this, c, x, y, r, color, segments);
  Circle(*this, c, z, y, r, color, segments);
}

void DebugLines::WireBox(const Vec3& c, const Vec3& h, const Quat& q, ImU32 color) {
  Vec3 corner[8];
  // Bits 0, 1 and 2 of i pick the signs of x, y and z: corner 5 (binary 101) is (+x, -y, +z)
  // before rotation.
  for (int i = 0; i < 8; ++i)
    corner[i] = c + q * Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
  // The twelve edges join corners that differ in one bit.
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(i & bit)) Line(corner[i], corner[i | bit], color);
}

void DebugLines::WireCapsule(const Vec3& c, float r, float height, ImU32 color, int segments) {
  // height includes the caps: radius 0.5 and height 2 put the ring centres 0.5 above and below c.
  // A height under 2 * r gives 0, and the shape becomes a sphere.
  float half = std::max(0.f, height * 0.5f - r);
  Vec3 x(1, 0, 0), z(0, 0, 1), up(0, 1, 0);
  Vec3 top = c + up * half, bottom = c - up * half;
  Circle(*this, top, x, z, r, color, segments);
  Circle(*this, bottom, x, z, r, color, segments);
  for (Vec3 side : {x, -x, z, -z}) Line(bottom + side * r, top + side * r, color);
  // The caps' outlines in two planes.
  for (Vec3 side : {x, z}) {
    Vec3 prevTop = top + side * r, prevBottom = bottom + side * r;
    for (int i = 1; i <= segments / 2; ++i) {
      float a = float(M_PI) * float(i) / float(segments / 2);
      Vec3 o = side * (r * std::cos(a)), lift = up * (r * std::sin(a));
      Line(prevTop, top + o + lift, color);
      Line(prevBottom, bottom + o - lift, color);
      prevTop = top + o + lift;
      prevBottom = bottom + o - lift;
    }
  }
}

void DebugLines::Text(const Vec3& at, std::string_view text, ImU32 color) { labels_.push_back({at, color, std::string(text)}); }

void DebugLines::Draw(ImDrawList* dl, const Camera& camera, Vec2 screen) const {
  Vec4 r = camera.rect;
  Vec2 size{std::max(1.f, screen.x * r.z), std::max(1.f, screen.y * r.w)};
  // rect counts y from the bottom, the draw list from the top. On a screen 800 high, a rect with y
  // 0.5 and height 0.5 is the upper half: 800 * (1 - 0.5 - 0.5) = 0.
  Vec2 min{screen.x * r.x, screen.y * (1 - r.y - r.w)};
  Mat4 vp = camera.projectionMatrix(size.x / size.y) * camera.viewMatrix();
  Draw(dl, vp, min, size);
}

void DebugLines::Draw(ImDrawList* dl, const Mat4& vp, Vec2 min, Vec2 size) const {
  if (!dl) return;
  auto toScreen = [&](const Vec4& c) {
    float w = std::max(c.w, 1e-6f);
    return ImVec2(min.x + (c.x / w * 0.5f + 0.5f) * size.x, min.y + (0.5f - c.y / w * 0.5f) * size.y);
  };
  // In front of the near plane: z >= -w in clip space (the renderer's -1..1 depth range).
  auto front = [](const Vec4& c) { return c.z + c.w; };
  for (const Segment& s : segments_) {
    Vec4 a = vp * Vec4(s.a, 1), b = vp * Vec4(s.b, 1);
    float da = front(a), db = front(b);
    if (da < 0 && db < 0) continue;
    // Cutting happens before the divide by w, where the distance to the plane changes linearly
    // along the segment. With da = -1 and db = 3 the cut is at -1 / -4 = 0.25 of the way to b. The
    // ends lie on different sides here, so the divisor is not zero.
    if (da < 0) a = a + (b - a) * (da / (da - db));
    else if (db < 0) b = b + (a - b) * (db / (db - da));
    dl->AddLine(toScreen(a), toScreen(b), s.color, s.thickness);
  }
  for (const Label& l : labels_) {
    Vec4 c = vp * Vec4(l.at, 1);
    if (front(c) < 0 || c.w <= 1e-6f) continue;
    ImVec2 p = toScreen(c);
    ImVec2 ts = ImGui::CalcTextSize(l.text.c_str());
    // The text is centred on the point and stands on it, so the point itself stays visible below.
    ImVec2 at(p.x - ts.x * 0.5f, p.y - ts.y);
    dl->AddRectFilled(ImVec2(at.x - 3, at.y - 1), ImVec2(at.x + ts.x + 3, at.y + ts.y + 1), IM_COL32(0, 0, 0, 150), 3.f);
    dl->AddText(at, l.color, l.text.c_str());
  }
}

}  // namespace engine
