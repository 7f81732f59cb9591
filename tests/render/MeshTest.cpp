/*
 * Builds a mesh for each basic shape and checks the geometry a renderer relies on: corner order,
 * unit normals, bounds and bounding radius. The table of shapes feeds one parameterised test,
 * which walks every triangle. A second test pins the facing of the flat shapes, which have no
 * inside to judge from. It is all plain arithmetic on the mesh data, with no window involved.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/render/FramePrep.h"
#include "engine/render/Mesh.h"

using namespace engine;

namespace {

struct ShapeCase {
  const char* name;
  MeshShape shape;
  Vec3 min, max;
  bool closed;  // every triangle faces away from the centre
};
// Printed by name: the raw bytes hold addresses, which would change the tests' listed names each run.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class MeshShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MeshShapes, WindOutwardWithUnitNormalsInsideTheirBounds) {
  const auto& c = GetParam();
  MeshData m = BuildMesh(c.shape);
  ASSERT_FALSE(m.indices.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  for (auto& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-4f);
  EXPECT_NEAR(glm::distance(m.boundsMin, c.min), 0.f, 1e-3f);
  EXPECT_NEAR(glm::distance(m.boundsMax, c.max), 0.f, 1e-3f);
  float r = render::BoundingRadius(c.shape);
  int inward = 0;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const Vec3& a = m.vertices[m.indices[i]].position;
    const Vec3& b = m.vertices[m.indices[i + 1]].position;
    const Vec3& d = m.vertices[m.indices[i + 2]].position;
    Vec3 n = glm::cross(b - a, d - a);
    Vec3 centroid = (a + b + d) / 3.f;
    Vec3 avgNormal = m.vertices[m.indices[i]].normal + m.vertices[m.indices[i + 1]].normal + m.vertices[m.indices[i + 2]].normal;
    // The cross product follows the corner order, so it must agree with the stored normals. A
    // zero-area triangle gives zero and fails as well.
    EXPECT_GT(glm::dot(n, avgNormal), 0.f);
    // The shapes are centred on the origin, so a triangle's centroid also points outward. Flat
    // shapes give 0 here and a torus's inner side faces the centre, hence their closed = false.
    if (c.closed && glm::dot(n, centroid) <= 0) ++inward;
    EXPECT_LE(glm::length(a), r + 1e-4f);
  }
  EXPECT_EQ(inward, 0) << c.name;
}

// The capsule's 2 is its whole height, caps included, so y runs from -1 to 1. The torus reaches 1
// + 0.25 = 1.25 sideways but only 0.25 up.
INSTANTIATE_TEST_SUITE_P(
    All, MeshShapes,
    ::testing::Values(ShapeCase{"box", MeshShape::Box({2, 1, 4}), {-1, -0.5f, -2}, {1, 0.5f, 2}, true},
                      ShapeCase{"sphere", MeshShape::Sphere(0.5f), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
                      ShapeCase{"capsule", MeshShape::Capsule(0.5f, 2), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
                      ShapeCase{"cylinder", MeshShape::Cylinder(1, 2), {-1, -1, -1}, {1, 1, 1}, true},
                      ShapeCase{"cone", MeshShape::Cone(1, 2), {-1, -1, -1}, {1, 1, 1}, true},
                      ShapeCase{"plane", MeshShape::Plane(4, 2), {-2, 0, -1}, {2, 0, 1}, false},
                      ShapeCase{"quad", MeshShape::Quad(2, 2), {-1, -1, 0}, {1, 1, 0}, false},
                      ShapeCase{"torus", MeshShape::Torus(1, 0.25f), {-1.25f, -0.25f, -1.25f}, {1.25f, 0.25f, 1.25f}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshShapesFacing, PlaneFacesUpAndQuadFacesTheCamera) {
  // Up for the ground; -Z toward a camera looking along +Z.
  for (auto [shape, n] : {std::pair{MeshShape::Plane(1, 1), Vec3(0, 1, 0)}, std::pair{MeshShape::Quad(1, 1), Vec3(0, 0, -1)}}) {
    MeshData m = BuildMesh(shape);
    const Vec3 &a = m.vertices[m.indices[0]].position, &b = m.vertices[m.indices[1]].position,
               &c = m.vertices[m.indices[2]].position;
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), n), 0.f);
  }
}

}  // namespace
