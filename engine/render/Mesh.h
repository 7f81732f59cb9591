#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// The procedural mesh kinds. Sizes are in metres, centred on the object's origin, Y up.
enum class MeshKind { Box, Sphere, Capsule, Cylinder, Cone, Plane, Torus, Quad };

struct MeshShape {
  MeshKind kind = MeshKind::Box;
  Vec3 size{1};            // Box: extents x/y/z; Plane: x and z (y ignored); Quad: x and y (faces -Z)
  float radius = 0.5f;     // Sphere, Capsule, Cylinder, Cone (base); Torus: ring radius
  float height = 2.f;      // Capsule (total, caps included), Cylinder, Cone
  float tubeRadius = 0.2f; // Torus
  int segments = 24;       // around the Y axis (Torus: around the ring)
  int rings = 12;          // Sphere/Capsule latitude bands; Torus: around the tube

  static MeshShape Box(Vec3 size) { MeshShape s; s.kind = MeshKind::Box; s.size = size; return s; }
  static MeshShape Sphere(float radius) { MeshShape s; s.kind = MeshKind::Sphere; s.radius = radius; return s; }
  static MeshShape Capsule(float radius, float height) {
    MeshShape s; s.kind = MeshKind::Capsule; s.radius = radius; s.height = height; return s;
  }
  static MeshShape Cylinder(float radius, float height) {
    MeshShape s; s.kind = MeshKind::Cylinder; s.radius = radius; s.height = height; return s;
  }
  static MeshShape Cone(float radius, float height) {
    MeshShape s; s.kind = MeshKind::Cone; s.radius = radius; s.height = height; return s;
  }
  static MeshShape Plane(float sizeX, float sizeZ) {
    MeshShape s; s.kind = MeshKind::Plane; s.size = {sizeX, 0, sizeZ}; return s;
  }
  static MeshShape Torus(float radius, float tubeRadius) {
    MeshShape s; s.kind = MeshKind::Torus; s.radius = radius; s.tubeRadius = tubeRadius; return s;
  }
  static MeshShape Quad(float sizeX, float sizeY) {
    MeshShape s; s.kind = MeshKind::Quad; s.size = {sizeX, sizeY, 0}; return s;
  }
  bool operator==(const MeshShape&) const = default;
};

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

// Triangles wound clockwise seen from outside (left-handed world, front faces clockwise).
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  Vec3 boundsMin{0}, boundsMax{0};
};

// Builds the triangles of a shape; runs without GL so tests and physics can use it.
MeshData BuildMesh(const MeshShape& shape);

}  // namespace engine
