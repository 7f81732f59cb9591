/*
 * Turns a shape description into vertices, triangle indices and bounds. BuildMesh picks a
 * generator by kind, and the generators append to one Builder. The round shapes describe their
 * outline as profile points and hand it to Lathe, which turns it about the Y axis; the flat-faced
 * ones add their corners directly. Winding is settled in Builder::Tri from the vertex normals, so
 * a generator must supply correct normals but may list a triangle's corners in either direction.
 * Bounds are measured last, from the finished vertices.
 */
#include <algorithm>
#include <cmath>

#include "engine/render/Mesh.h"

namespace engine {
namespace {
constexpr float kPi = 3.14159265358979f;

struct Builder {
  MeshData m;
  uint32_t Add(Vec3 p, Vec3 n, Vec2 uv) {
    m.vertices.push_back({p, glm::normalize(n), uv});
    return uint32_t(m.vertices.size() - 1);
  }
  // Adds a triangle, flipping it so its winding agrees with the vertex normals; drops slivers.
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    const auto &A = m.vertices[a], &B = m.vertices[b], &C = m.vertices[c];
    Vec3 n = glm::cross(B.position - A.position, C.position - A.position);
    // The cross product is twice the triangle's area long, so this drops areas below about 5e-8.
    // Lathe relies on it at points on the axis, where one triangle of each quad has two coinciding
    // corners.
    if (glm::dot(n, n) < 1e-14f) return;
    if (glm::dot(n, A.normal + B.normal + C.normal) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
  }
  // Corners must follow the outline, in either direction, because the split runs along the a-c
  // diagonal.
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
};

// One point of a profile turned about the Y axis: distance from the axis, height, and the
// normal's (outward, up) components in the profile plane.
struct ProfilePoint {
  float r, y, nr, ny;
};

// Revolves a profile polyline; consecutive points are joined, so hard edges use separate calls.
void Lathe(Builder& b, const std::vector<ProfilePoint>& prof, int segments, float v0 = 0, float v1 = 1) {
  segments = std::max(3, segments);
  // Indices are offset by what the builder already holds, so several calls can build one mesh.
  uint32_t base = uint32_t(b.m.vertices.size());
  int rows = int(prof.size());
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i <= segments; ++i) {
      float a = 2 * kPi * float(i) / float(segments);
      float c = std::cos(a), s = std::sin(a);
      const auto& p = prof[j];
      Vec3 n(p.nr * c, p.ny, p.nr * s);
      // Add normalizes what it gets, and a zero vector would become NaN; such a normal points
      // straight up or down instead.
      if (glm::dot(n, n) < 1e-12f) n = Vec3(0, p.ny >= 0 ? 1 : -1, 0);
      float v = rows > 1 ? v0 + (v1 - v0) * float(j) / float(rows - 1) : v0;
      b.Add({p.r * c, p.y, p.r * s}, n, {float(i) / float(segments), v});
    }
  for (int j = 0; j + 1 < rows; ++j)
    for (int i = 0; i < segments; ++i) {
      // Each row holds segments + 1 vertices: the first column is repeated at the seam so that u
      // can reach 1. With 4 segments a row has 5, so vertex 2 of row 1 is base + 7, directly below
      // base + 2.
      uint32_t a = base + j * (segments + 1) + i, c = a + segments + 1;
      b.Quad(a, a + 1, c + 1, c);
    }
}

void Disc(Builder& b, float r, float y, float ny, int segments) {
  Lathe(b, {{0, y, 0, ny}, {r, y, 0, ny}}, segments);
}

void Box(Builder& b, Vec3 size) {
  Vec3 h = size * 0.5f;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    Vec3 v = glm::cross(n, u);
    u = glm::cross(v, n);
    // Half extents along the face's own axes. For size (2, 4, 6) the +X face has its centre at (1,
    // 0, 0), du = (0, 2, 0) and dv = (0, 0, 3).
    Vec3 c = n * h, du = u * h, dv = v * h;
    uint32_t i0 = b.Add(c - du - dv, n, {0, 0});
    uint32_t i1 = b.Add(c + du - dv, n, {1, 0});
    uint32_t i2 = b.Add(c + du + dv, n, {1, 1});
    uint32_t i3 = b.Add(c - du + dv, n, {0, 1});
    b.Quad(i0, i1, i2, i3);
  }
}

void Sphere(Builder& b, float r, int segments, int rings) {
  rings = std::max(2, rings);
  std::vector<ProfilePoint> prof;
  for (int j = 0; j <= rings; ++j) {
    float t = kPi * float(j) / float(rings);  // 0 at the top
    float s = std::sin(t), c = std::cos(t);
    prof.push_back({r * s, r * c, s, c});
  }
  Lathe(b, prof, segments);
}

void Capsule(Builder& b, float r, float height, int segments, int rings) {
  // Half the straight section: height 2 and radius 0.5 give 0.5. A height below the diameter gives
  // 0, and the shape becomes a full sphere, taller than asked for.
  float half = std::max(0.f, height * 0.5f - r);
  int cap = std::max(2, rings / 2);
  std::vector<ProfilePoint> prof;
  for (int j = 0; j <= cap; ++j) {
    float t = 0.5f * kPi * float(j) / float(cap);
    prof.push_back({r * std::sin(t), half + r * std::cos(t), std::sin(t), std::cos(t)});
  }
  // The equator appears twice, at +half and -half with the same outward normal; joining those two
  // rows makes the straight wall.
  for (int j = 0; j <= cap; ++j) {
    float t = 0.5f * kPi + 0.5f * kPi * float(j) / float(cap);
    prof.push_back({r * std::sin(t), -half + r * std::cos(t), std::sin(t), std::cos(t)});
  }
  Lathe(b, prof, segments);
}

void Cylinder(Builder& b, float r, float h, int segments) {
  Lathe(b, {{r, h / 2, 1, 0}, {r, -h / 2, 1, 0}}, segments);
  // The caps bring their own rim vertices with vertical normals, which keeps the edge to the wall
  // hard.
  Disc(b, r, h / 2, 1, segments);
  Disc(b, r, -h / 2, -1, segments);
}

void Cone(Builder& b, float r, float h, int segments) {
  // Side normal: perpendicular to the slant, pointing out and up.
  float len = std::sqrt(r * r + h * h);
  // The slant runs along (r, -h), so (h, r) is perpendicular to it. Radius 0.5 and height 2 give
  // about (0.97, 0.24).
  float nr = len > 0 ? h / len : 1, ny = len > 0 ? r / len : 0;
  Lathe(b, {{0, h / 2, nr, ny}, {r, -h / 2, nr, ny}}, segments);
  Disc(b, r, -h / 2, -1, segments);
}

void Torus(Builder& b, float R, float tube, int segments, int rings) {
  rings = std::max(3, rings);
  std::vector<ProfilePoint> prof;
  // The last row repeats the first, closing the tube while v still runs from 0 to 1.
  for (int j = 0; j <= rings; ++j) {
    float a = 2 * kPi * float(j) / float(rings);
    prof.push_back({R + tube * std::cos(a), tube * std::sin(a), std::cos(a), std::sin(a)});
  }
  Lathe(b, prof, segments);
}
}  // namespace

MeshData BuildMesh(const MeshShape& s) {
  Builder b;
  switch (s.kind) {
    case MeshKind::Box: Box(b, s.size); break;
    case MeshKind::Sphere: Sphere(b, s.radius, s.segments, s.rings); break;
    case MeshKind::Capsule: Capsule(b, s.radius, s.height, s.segments, s.rings); break;
    case MeshKind::Cylinder: Cylinder(b, s.radius, s.height, s.segments); break;
    case MeshKind::Cone: Cone(b, s.radius, s.height, s.segments); break;
    case MeshKind::Torus: Torus(b, s.radius, s.tubeRadius, s.segments, s.rings); break;
    case MeshKind::Plane: {
      float hx = s.size.x / 2, hz = s.size.z / 2;
      Vec3 n(0, 1, 0);
      uint32_t a = b.Add({-hx, 0, -hz}, n, {0, 0}), c = b.Add({hx, 0, -hz}, n, {1, 0});
      uint32_t d = b.Add({hx, 0, hz}, n, {1, 1}), e = b.Add({-hx, 0, hz}, n, {0, 1});
      b.Quad(a, c, d, e);
      break;
    }
    case MeshKind::Quad: {
      float hx = s.size.x / 2, hy = s.size.y / 2;
      Vec3 n(0, 0, -1);
      uint32_t a = b.Add({-hx, -hy, 0}, n, {0, 0}), c = b.Add({hx, -hy, 0}, n, {1, 0});
      uint32_t d = b.Add({hx, hy, 0}, n, {1, 1}), e = b.Add({-hx, hy, 0}, n, {0, 1});
      b.Quad(a, c, d, e);
      break;
    }
  }
  if (!b.m.vertices.empty()) {
    // Starts from a real vertex, so the origin is not counted unless the mesh reaches it.
    b.m.boundsMin = b.m.boundsMax = b.m.vertices[0].position;
    for (auto& v : b.m.vertices) {
      b.m.boundsMin = glm::min(b.m.boundsMin, v.position);
      b.m.boundsMax = glm::max(b.m.boundsMax, v.position);
    }
  }
  // A member is not moved implicitly on return; without std::move both vectors would be copied.
  return std::move(b.m);
}

}  // namespace engine
