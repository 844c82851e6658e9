// Meshes from vertex, triangle and texture-coordinate lists, normal recomputation, and the primitive meshes.
#include <gtest/gtest.h>

#include "host/core/log.h"
#include "host/render/mesh.h"
#include "host/render/primitives.h"
#include "tests/support/quiet_log.h"

using namespace host;
using namespace host::render;

namespace {

void expectVec(const Vec3& got, const Vec3& want, float eps = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

TEST(Mesh, RecalculatedNormalsAreTheAreaWeightedMeanOfTheFacesAtEachVertex) {
  // Two faces share the edge 0-1: a large one in the x-y plane and a small one in the x-z plane.
  Mesh m("folded");
  m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 3, 0}, {0, 0, 1}});
  ASSERT_TRUE(m.setTriangles({0, 1, 2, 0, 3, 1}));
  m.recalculateNormals();
  ASSERT_EQ(m.normals().size(), 4u);
  expectVec(m.normals()[2], {0, 0, 1});  // only the big face
  expectVec(m.normals()[3], {0, 1, 0});  // only the small face
  // Shared vertices lean three times as far towards the face three times as large.
  expectVec(m.normals()[0], glm::normalize(Vec3(0, 1, 3)));
  expectVec(m.normals()[1], glm::normalize(Vec3(0, 1, 3)));
}

TEST(Mesh, AVertexOfNoFaceGetsAnUpNormal) {
  Mesh m;
  m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}});
  m.setTriangles({0, 1, 2});
  m.recalculateNormals();
  expectVec(m.normals()[3], {0, 1, 0});
}

TEST(Mesh, TrianglesPastTheVerticesAreRefusedAndTheOldOnesKept) {
  Mesh m("bad");
  m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  ASSERT_TRUE(m.setTriangles({0, 1, 2}));
  inkway_test::QuietLog log;
  EXPECT_FALSE(m.setTriangles({0, 1, 3}));
  EXPECT_FALSE(m.setTriangles({0, 1}));
  EXPECT_EQ(m.triangles(), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_TRUE(log.contains("mesh \"bad\": triangle index 3 is past its 3 vertices"));
}

TEST(Mesh, EveryChangeBumpsTheVersionTheRendererUploadsBy) {
  Mesh m;
  const uint64_t v0 = m.version();
  m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  const uint64_t v1 = m.version();
  m.setTriangles({0, 1, 2});
  const uint64_t v2 = m.version();
  m.recalculateNormals();
  EXPECT_LT(v0, v1);
  EXPECT_LT(v1, v2);
  EXPECT_LT(v2, m.version());
}

struct PrimitiveCase {
  const char* name;
  Vec3 size;
};

class PrimitiveSizes : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveSizes, PrimitiveHasItsDocumentedSizeNormalsAndTextureCoordinates) {
  const auto kind = primitiveFromName(GetParam().name);
  ASSERT_TRUE(kind.has_value());
  const MeshPtr m = primitiveMesh(*kind);
  EXPECT_EQ(m->name(), GetParam().name);
  expectVec(m->bounds().size(), GetParam().size, 1e-4f);
  expectVec(m->bounds().center(), {0, 0, 0}, 1e-4f);
  ASSERT_EQ(m->normals().size(), m->vertices().size());
  ASSERT_EQ(m->uv().size(), m->vertices().size());
  EXPECT_GT(m->triangleCount(), 0u);
  // Normals point away from the centre: the shape is lit from outside.
  for (size_t i = 0; i < m->vertices().size(); ++i) {
    EXPECT_NEAR(glm::length(m->normals()[i]), 1, 1e-4f);
    if (*kind != Primitive::Quad) {
      EXPECT_GE(glm::dot(m->normals()[i], m->vertices()[i]), -1e-4f);
    }
  }
  // Every triangle winds counter-clockwise seen from where its normals point: drawn with back faces culled, no
  // face goes missing.
  const auto& v = m->vertices();
  const auto& n = m->normals();
  const auto& t = m->triangles(0);
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    const Vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
    if (glm::length(face) < 1e-9f) continue;  // the poles' degenerate triangles show nothing either way
    EXPECT_GT(glm::dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]), 0) << "triangle " << i / 3;
  }
}

INSTANTIATE_TEST_SUITE_P(All, PrimitiveSizes,
                         ::testing::Values(PrimitiveCase{"Cube", {1, 1, 1}}, PrimitiveCase{"Sphere", {1, 1, 1}},
                                           PrimitiveCase{"Cylinder", {1, 2, 1}}, PrimitiveCase{"Capsule", {1, 2, 1}},
                                           PrimitiveCase{"Quad", {1, 1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Primitives, CubeFacesAreFlatAndTheQuadFacesTheCamera) {
  const MeshPtr cube = primitiveMesh(Primitive::Cube);
  EXPECT_EQ(cube->vertices().size(), 24u);
  for (size_t i = 0; i < 24; ++i) EXPECT_NEAR(std::abs(glm::dot(cube->normals()[i], cube->vertices()[i])), 0.5f, 1e-5f);
  expectVec(primitiveMesh(Primitive::Quad)->normals()[0], {0, 0, -1});
  EXPECT_FALSE(primitiveFromName("Teapot").has_value());
}

}  // namespace
