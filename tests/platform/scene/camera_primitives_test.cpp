/*
 * Checks camera projections and built-in meshes against values worked out by hand. The camera
 * tests send points through a projection matrix and look where they land in the -1 to 1 cube,
 * including for viewports without a usable shape. The mesh tests read positions, normals, texture
 * coordinates and indices back from the finished geometry, so they hold for whatever way the
 * vertices are generated. Counts and bounds are checked first, then winding, then the order of the
 * box faces and the direction of the texture coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/scene/camera.h"
#include "platform/scene/material.h"
#include "platform/scene/primitives.h"
#include "tests/platform/scene/scene_test_util.h"

namespace vf::scene {
namespace {

using testing::near;

// Divides by w, as GL does after the vertex stage, so visible points end up within -1 to 1 on each
// axis.
Vec3 project(const Mat4& m, const Vec3& p) {
  const Vec4 clip = m * Vec4(p, 1);
  return Vec3(clip) / clip.w;
}

TEST(CameraTest, PerspectiveUsesTheVerticalFieldOfView) {
  Camera camera;
  camera.fieldOfView = 90;
  camera.zNear = 0.5;
  camera.zFar = 50;
  const Mat4 p = camera.projectionMatrix(2.0);
  // At distance 1 a 90 degree view spans y -1..1 and x -2..2 (aspect 2).
  EXPECT_TRUE(near(project(p, {0, 1, -1}), {0, 1, project(p, {0, 1, -1}).z}));
  // Half the view is tan(45 degrees) = 1 high at distance 1, and aspect 2 makes it 2 wide, so x 2
  // lies on the right edge.
  EXPECT_NEAR(project(p, {2, 0, -1}).x, 1.0f, 1e-5f);
  // The camera looks down negative z; the near plane maps to -1 and the far plane to 1, GL's depth
  // range.
  EXPECT_NEAR(project(p, {0, 0, -0.5f}).z, -1.0f, 1e-5f);
  EXPECT_NEAR(project(p, {0, 0, -50}).z, 1.0f, 1e-4f);
  // Near and far passed as arguments take the place of the camera's own 0.5 and 50.
  EXPECT_NEAR(project(camera.projectionMatrix(1.0, 2.0, 10.0), {0, 0, -2}).z, -1.0f, 1e-5f);

  EXPECT_NEAR(camera.horizontalFieldOfView(1.0), 90.0, 1e-9);
  camera.fieldOfView = 60;
  // The aspect scales the tangent, not the angle: tan(30 degrees) times 16/9 is about 1.026, which
  // gives about 91.5 degrees and not 106.7.
  EXPECT_NEAR(camera.horizontalFieldOfView(16.0 / 9.0),
              2 * std::atan(std::tan(M_PI / 6) * 16.0 / 9.0) * 180 / M_PI, 1e-9);
}

TEST(CameraTest, OrthographicScaleIsHalfTheVisibleHeight) {
  Camera camera;
  camera.usesOrthographicProjection = true;
  camera.orthographicScale = 3;
  camera.zNear = 0.1;
  camera.zFar = 100;
  const Mat4 p = camera.projectionMatrix(1.5);
  // Scale 3 puts the top edge at y 3, and aspect 1.5 puts the right edge at x 4.5, whatever the
  // distance.
  EXPECT_NEAR(project(p, {0, 3, -10}).y, 1.0f, 1e-6f);
  EXPECT_NEAR(project(p, {4.5f, 0, -10}).x, 1.0f, 1e-6f);
  EXPECT_NEAR(project(p, {0, 3, -50}).y, 1.0f, 1e-6f);  // no perspective shrink
  // A negative near plane is allowed in orthographic projection.
  EXPECT_NEAR(project(camera.projectionMatrix(1.5, -5, 5), {0, 0, 5}).z, -1.0f, 1e-6f);
}

TEST(CameraTest, DegenerateViewportsStillGiveFiniteMatrices) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const bool ortho : {false, true}) {
    Camera camera;
    camera.usesOrthographicProjection = ortho;
    for (const double aspect : {0.0, -1.0, nan}) {
      const Mat4 p = camera.projectionMatrix(aspect);
      for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(testing::isFinite(Vec3(p[c]))) << ortho << aspect;
    }
    // Equal near and far planes leave no depth to divide by, yet the matrix must stay finite.
    const Mat4 flat = camera.projectionMatrix(1.0, 5.0, 5.0);
    for (int c = 0; c < 4; ++c)
      EXPECT_TRUE(testing::isFinite(Vec3(flat[c])));
  }
}

TEST(PrimitivesTest, VertexCountsElementsAndBounds) {
  struct Case {
    const char* label;
    std::shared_ptr<Geometry> geometry;
    std::int64_t vertices;
    std::size_t elements;
    std::int64_t triangles;
    Vec3 min, max;
  };
  // A sphere has one more column of vertices than segments, and half as many rows of faces as
  // segments. With 8 segments that is 9 x 5 vertices; the two rows at the poles have one triangle
  // per segment and the two between have two, 48 in all. A box has four vertices per face, 24, so
  // that each face keeps its own normal.
  const Case cases[] = {
      {"box", makeBox(2, 4, 6), 24, 6, 12, {-1, -2, -3}, {1, 2, 3}},
      {"sphere, default segments", makeSphere(0.12), 49 * 25, 1, 48 * 23 * 2, Vec3(-0.12f),
       Vec3(0.12f)},
      {"sphere, 8 segments", makeSphere(2, 8), 9 * 5, 1, 8 * 3 * 2, Vec3(-2), Vec3(2)},
      {"plane", makePlane(4, 2), 4, 1, 2, {-2, -1, 0}, {2, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto& g = *c.geometry;
    ASSERT_NE(g.source(Semantic::vertex), nullptr);
    EXPECT_EQ(g.source(Semantic::vertex)->vectorCount(), c.vertices);
    EXPECT_EQ(g.source(Semantic::normal)->vectorCount(), c.vertices);
    EXPECT_EQ(g.source(Semantic::texcoord)->vectorCount(), c.vertices);
    ASSERT_EQ(g.elements().size(), c.elements);
    std::int64_t triangles = 0;
    for (const auto& e : g.elements()) {
      EXPECT_EQ(e->primitiveType(), PrimitiveType::triangles);
      triangles += e->primitiveCount();
      // An index at or past the vertex count would make a draw read outside the vertex data.
      for (std::int64_t i = 0; i < e->indexCount(); ++i)
        EXPECT_LT(e->index(i), c.vertices);
    }
    EXPECT_EQ(triangles, c.triangles);
    EXPECT_TRUE(near(g.boundingBox().min, c.min, 1e-5f));
    EXPECT_TRUE(near(g.boundingBox().max, c.max, 1e-5f));
    ASSERT_NE(g.firstMaterial(), nullptr);  // callers restyle the built-in material
  }
}

// Every triangle winds counter-clockwise seen from outside: its geometric normal agrees with
// the vertex normals.
TEST(PrimitivesTest, TrianglesFaceOutwardWithUnitNormals) {
  for (const auto& geometry : {makeBox(1, 2, 3), makeSphere(1, 12), makePlane(1, 1)}) {
    const auto& positions = *geometry->source(Semantic::vertex);
    const auto& normals = *geometry->source(Semantic::normal);
    for (std::int64_t v = 0; v < normals.vectorCount(); ++v)
      EXPECT_NEAR(glm::length(Vec3(normals.vector(v))), 1.0f, 1e-5f);
    for (const auto& e : geometry->elements()) {
      for (std::int64_t t = 0; t < e->primitiveCount(); ++t) {
        const auto i0 = e->index(3 * t), i1 = e->index(3 * t + 1), i2 = e->index(3 * t + 2);
        const Vec3 a(positions.vector(i0)), b(positions.vector(i1)), c(positions.vector(i2));
        // The cross product points to the side from which a, b, c run counter-clockwise; swapping
        // two corners would flip it and make the dot product below negative.
        const Vec3 face = glm::cross(b - a, c - a);
        // A triangle without area has no direction, so it must fail here before its facing is
        // judged.
        ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << t;
        EXPECT_GT(glm::dot(face, Vec3(normals.vector(i0)) + Vec3(normals.vector(i1)) +
                                     Vec3(normals.vector(i2))),
                  0.0f);
      }
    }
  }
}

TEST(PrimitivesTest, BoxFacesAreSeparateElementsInOrderAndThePlaneTopLeftIsTexcoordZero) {
  const auto box = makeBox(2, 2, 2);
  const Vec3 facing[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  const auto& normals = *box->source(Semantic::normal);
  // The first vertex of an element speaks for its whole face. The order matters because materials
  // can be given per element.
  for (std::size_t f = 0; f < 6; ++f)
    EXPECT_TRUE(near(Vec3(normals.vector(box->elements()[f]->index(0))), facing[f])) << f;

  const auto plane = makePlane(4, 2);
  const auto& positions = *plane->source(Semantic::vertex);
  const auto& uv = *plane->source(Semantic::texcoord);
  // Texture v runs downwards while y runs up: the corner (-2, 1) has texcoord (0, 0) and (2, -1)
  // has (1, 1).
  for (std::int64_t v = 0; v < 4; ++v) {
    const Vec3 p(positions.vector(v));
    const Vec2 t(uv.vector(v));
    EXPECT_EQ(t.x, p.x < 0 ? 0.0f : 1.0f);
    EXPECT_EQ(t.y, p.y > 0 ? 0.0f : 1.0f);
  }
}

}  // namespace
}  // namespace vf::scene
