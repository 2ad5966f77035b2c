/*
 * Tests how addNormals computes vertex normals and splits vertices where faces meet too sharply.
 * Most tests build an indexed mesh, run addNormals on it in place, then read positions, normals
 * and indices back through the shared helpers. Splitting changes vertex numbers but keeps the
 * order of the triangle corners, so results are matched corner by corner through the old and new
 * index lists. The cases run from a two-triangle fold, whose answer is known exactly, to spheres,
 * broken geometry, crowded vertices and a large shuffled mesh.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "platform/asset/mesh_asset.h"
#include "platform/asset/stl_reader.h"
#include "tests/platform/asset/asset_test_util.h"

namespace vf::asset {
namespace {

using test::normalsOf;
using test::positionsOf;
using test::texcoordsOf;
using test::triangleIndices;

// Compared with the dot product of two unit normals, not with an angle: faces blend up to about
// 38°, where the cosine falls to 0.785.
constexpr float objCrease = 0.78539813f;

// Lays the values end to end with no gaps, the layout that setVertexAttribute expects when it is
// given a bare buffer.
template <typename Vec>
ByteBuffer packed(const std::vector<Vec>& values) {
  ByteBuffer bytes(values.size() * sizeof(Vec));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// The vertex count comes from `positions`, so every index must be below positions.size() and must
// also fit `indexType`; otherwise building the submesh or adding it throws.
Mesh indexedMesh(const std::vector<glm::vec3>& positions, const std::vector<std::uint32_t>& indices,
                 IndexType indexType = IndexType::uint32) {
  Mesh mesh(positions.size());
  mesh.setVertexAttribute(vertexAttributePosition, VertexFormat::float3, packed(positions));
  mesh.addSubmesh(Submesh::fromIndices(GeometryType::triangles, indexType, indices));
  return mesh;
}

void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Two triangles on the edge (0,0,0)-(1,0,0): one flat, one folded up so that their normals are
// `degrees` apart.
Mesh hinge(double degrees) {
  const double phi = degrees * std::numbers::pi / 180.0;
  // The apex turns about the shared edge at distance 1, so both triangles keep the same area and
  // the same corner angles. The blended normal is then the plain normalized sum, however faces are
  // weighted.
  const glm::vec3 lifted(0.5f, static_cast<float>(std::cos(phi)),
                         static_cast<float>(std::sin(phi)));
  // Vertices 0 and 1 are the shared edge, 2 the flat apex and 3 the lifted one. The flat face has
  // normal (0, 0, 1), the other (0, -sin φ, cos φ).
  return indexedMesh({{0, 0, 0}, {1, 0, 0}, {0.5f, -1, 0}, lifted}, {0, 2, 1, 0, 1, 3});
}

TEST(AddNormals, SmoothsAcrossAFoldWhenTheNormalsDotProductExceedsTheThreshold) {
  struct Case {
    double degrees;
    float threshold;
    bool smooth;
  };
  // The cases sit close to each side of a limit: cos 89° = 0.017 is above 0 and cos 91° = -0.017
  // below it. At threshold 1 equal normals still share a vertex, and at -1 even a 170° fold is
  // smooth.
  const Case cases[] = {
      {0, 0.0f, true},
      {60, 0.0f, true},
      {89, 0.0f, true},
      {91, 0.0f, false},
      {30, objCrease, true},
      // 40° is under π/4 as an angle, but cos 40° = 0.766 is under the threshold as a dot product.
      {40, objCrease, false},
      {0, 1.0f, true},
      {10, 1.0f, false},
      {170, -1.0f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << "° at " << c.threshold);
    Mesh mesh = hinge(c.degrees);
    addNormals(mesh, c.threshold);
    // A hard fold duplicates both edge vertices, taking 4 to 6; the apexes belong to one face each
    // and are never split.
    EXPECT_EQ(mesh.vertexCount(), c.smooth ? 4u : 6u);
    const auto normals = normalsOf(mesh);
    ASSERT_EQ(normals.size(), mesh.vertexCount());
    const auto indices = triangleIndices(mesh);
    const double phi = c.degrees * std::numbers::pi / 180.0;
    const glm::vec3 flat(0, 0, 1),
        folded(0, -static_cast<float>(std::sin(phi)), static_cast<float>(std::cos(phi)));
    // The apexes always carry their own face's normal; the edge corners the blend or their own.
    expectNear(normals[indices[1]], flat);
    expectNear(normals[indices[5]], folded);
    if (c.smooth) {
      // Index 0 is an edge corner of the flat face, and index 3 is the same corner as used by the
      // folded face.
      expectNear(normals[indices[0]], glm::normalize(flat + folded));
    } else {
      expectNear(normals[indices[0]], flat);
      expectNear(normals[indices[3]], folded);
    }
  }
}

// A unit sphere with one vertex at each pole and stacks - 1 rings of `slices` vertices between
// them, wound outward. uvSphere(12, 6) has 2 + 5 * 12 = 62 vertices and 120 triangles. It needs at
// least 2 stacks, as the pole caps refer to the first and last rings.
std::pair<std::vector<glm::vec3>, std::vector<std::uint32_t>> uvSphere(int slices, int stacks) {
  std::vector<glm::vec3> positions{{0, 0, 1}};
  for (int s = 1; s < stacks; ++s) {
    const double theta = std::numbers::pi * s / stacks;
    for (int i = 0; i < slices; ++i) {
      const double phi = 2 * std::numbers::pi * i / slices;
      positions.emplace_back(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                             std::cos(theta));
    }
  }
  positions.emplace_back(0, 0, -1);
  const auto ring = [&](int s, int i) {
    // The modulo closes the ring: with 12 slices, ring(1, 12) is vertex 1 again, the same as
    // ring(1, 0). No seam vertices are duplicated, so smoothing can run all the way round.
    return static_cast<std::uint32_t>(1 + (s - 1) * slices + i % slices);
  };
  std::vector<std::uint32_t> indices;
  for (int i = 0; i < slices; ++i)
    indices.insert(indices.end(), {0u, ring(1, i), ring(1, i + 1)});
  for (int s = 1; s + 1 < stacks; ++s) {
    for (int i = 0; i < slices; ++i) {
      indices.insert(indices.end(), {ring(s, i), ring(s + 1, i), ring(s + 1, i + 1)});
      indices.insert(indices.end(), {ring(s, i), ring(s + 1, i + 1), ring(s, i + 1)});
    }
  }
  const auto south = static_cast<std::uint32_t>(positions.size() - 1);
  for (int i = 0; i < slices; ++i) {
    // The ring corners run backwards compared with the north cap, because this cap is seen from
    // below.
    indices.insert(indices.end(), {south, ring(stacks - 1, i + 1), ring(stacks - 1, i)});
  }
  return {positions, indices};
}

// Steps of 11.25° both ways keep neighbouring faces near a dot product of 0.98, well above the
// threshold, so no vertex may be split. On a unit sphere the true normal is the position itself.
TEST(AddNormals, SmoothSphereGetsRadialNormalsWithoutSplitting) {
  const auto [positions, indices] = uvSphere(32, 16);
  Mesh mesh = indexedMesh(positions, indices);
  addNormals(mesh, objCrease);
  EXPECT_EQ(mesh.vertexCount(), positions.size());
  const auto normals = normalsOf(mesh);
  for (std::size_t v = 0; v < positions.size(); ++v) {
    EXPECT_GT(glm::dot(normals[v], glm::normalize(positions[v])), 0.99f) << v;
  }
}

TEST(AddNormals, ThresholdOneGivesFacets) {
  const auto [positions, indices] = uvSphere(12, 6);
  Mesh mesh = indexedMesh(positions, indices);
  addNormals(mesh, 1.0f);
  EXPECT_GT(mesh.vertexCount(), positions.size());
  const auto newPositions = positionsOf(mesh);
  const auto normals = normalsOf(mesh);
  const auto newIndices = triangleIndices(mesh);
  // The loop below pairs new and old corners by their place in the index list, so the lists must
  // have equal lengths.
  ASSERT_EQ(newIndices.size(), indices.size());
  for (std::size_t i = 0; i < newIndices.size(); i += 3) {
    const glm::vec3 a = newPositions[newIndices[i]], b = newPositions[newIndices[i + 1]],
                    c = newPositions[newIndices[i + 2]];
    // The expected normal is worked out from the new positions and the winding, independently of
    // addNormals.
    const glm::vec3 face = glm::normalize(glm::cross(b - a, c - a));
    for (int k = 0; k < 3; ++k)
      expectNear(normals[newIndices[i + k]], face, 1e-4f);
    // The corners still sit where they were.
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(newPositions[newIndices[i + k]], positions[indices[i + k]]);
  }
}

// The reader gives each of the 12 facets its own three vertices, 36 in all. Corners that merely
// lie at the same position must not be merged, so each vertex keeps the normal written in the STL.
TEST(AddNormals, UnsharedSTLVerticesKeepHardCubeEdgesAtThresholdZero) {
  const MeshAsset asset = readSTL(test::binarySTL(test::cubeFacets()));
  // A copy, since the asset is const and addNormals changes the mesh it is given.
  Mesh mesh = *asset.objects[0].mesh;
  const auto original = normalsOf(mesh);
  addNormals(mesh, 0.0f);
  EXPECT_EQ(mesh.vertexCount(), 36u);
  const auto normals = normalsOf(mesh);
  for (std::size_t v = 0; v < 36; ++v)
    expectNear(normals[v], original[v]);
}

TEST(AddNormals, SplitVerticesCopyEveryOtherAttribute) {
  // A cube of 8 shared vertices with a texture coordinate each; 90° edges split it into 24.
  const std::vector<glm::vec3> corners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                          {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  const std::vector<std::uint32_t> indices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                              2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
  std::vector<glm::vec2> uv;
  for (std::size_t i = 0; i < corners.size(); ++i)
    uv.emplace_back(static_cast<float>(i), 0.5f);
  Mesh mesh = indexedMesh(corners, indices, IndexType::uint8);
  mesh.setVertexAttribute(vertexAttributeTexcoord, VertexFormat::float2, packed(uv));
  // Perpendicular faces have a dot product of 0, which does not exceed the threshold, so each
  // corner becomes three vertices, one per face.
  addNormals(mesh, 0.0f);
  EXPECT_EQ(mesh.vertexCount(), 24u);
  const auto positions = positionsOf(mesh);
  const auto texcoords = texcoordsOf(mesh);
  const auto newIndices = triangleIndices(mesh);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    EXPECT_EQ(positions[newIndices[i]], corners[indices[i]]);
    EXPECT_EQ(texcoords[newIndices[i]], uv[indices[i]]);
  }
  for (const auto& n : normalsOf(mesh)) {
    // For a unit vector this sum is 1 only along an axis; a normal blended over a cube corner
    // would give about 1.73.
    EXPECT_FLOAT_EQ(std::abs(n.x) + std::abs(n.y) + std::abs(n.z), 1.0f);  // axis-aligned
  }
}

TEST(AddNormals, BigMeshesGetWhatTheirPiecesGet) {
  // Enough copies of a small piece that every step runs in parallel blocks: a cube whose hard
  // edges split each corner in three, a shallow fold that stays smooth, a degenerate sliver.
  // The copies lie apart and their triangles are shuffled together; coordinates are multiples
  // of 1/2, so each copy's sums are exactly the piece's whatever their order. A strip before
  // and a list with an index past its last triangle after must keep their places.
  const std::vector<glm::vec3> piecePositions = {
      {0, 0, 0},     {1, 0, 0},       {0, 1, 0}, {1, 1, 0}, {0, 0, 1},
      {1, 0, 1},     {0, 1, 1},       {1, 1, 1}, {3, 0, 0}, {4, 0, 0},
      {3.5f, -1, 0}, {3.5f, 1, 0.5f}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0}};
  const std::vector<std::uint32_t> pieceIndices = {
      0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5,  0, 5, 4, 2,  6,  7,  2, 7,
      3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5, 8, 10, 9, 8, 9, 11, 12, 13, 14};
  // The small mesh on its own is the reference: the big one must reproduce its normals exactly for
  // each copy.
  Mesh piece = indexedMesh(piecePositions, pieceIndices);
  addNormals(piece, 0.0f);
  const auto pieceNormals = normalsOf(piece);
  const auto pieceNewIndices = triangleIndices(piece);

  const std::uint32_t copies = 6000;
  const auto pieceSize = static_cast<std::uint32_t>(piecePositions.size());
  const std::uint32_t pieceTriangles = static_cast<std::uint32_t>(pieceIndices.size() / 3);
  const auto offset = [](std::uint32_t copy) {
    // 128 copies to a row, 16 units apart. Copy 130 is number 2 in row 1, at (32, 16, 0). The
    // piece is 8 units wide, so copies cannot touch.
    return glm::vec3(16.0f * static_cast<float>(copy % 128), 16.0f * static_cast<float>(copy / 128),
                     0.0f);
  };
  std::vector<glm::vec3> positions;
  for (std::uint32_t copy = 0; copy < copies; ++copy) {
    for (const auto& p : piecePositions)
      positions.push_back(p + offset(copy));
  }
  // First index after the copies, 6000 * 15 = 90000. The strip takes the next four vertices and
  // the last list the three after those.
  const auto extra = static_cast<std::uint32_t>(positions.size());
  for (const glm::vec3 p :
       {glm::vec3(0, 0, -99), glm::vec3(1, 0, -99), glm::vec3(0, 1, -99), glm::vec3(1, 1, -99),
        glm::vec3(5, 0, -99), glm::vec3(6, 0, -99), glm::vec3(5, 1, -99)}) {
    positions.push_back(p);
  }
  std::vector<glm::vec2> uv;
  for (std::size_t v = 0; v < positions.size(); ++v)
    uv.emplace_back(static_cast<float>(v), 0.5f);

  // Remembers which copy and piece triangle ended up at each place after shuffling, so the results
  // can be traced back to the reference.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> order;  // (copy, piece triangle)
  for (std::uint32_t copy = 0; copy < copies; ++copy) {
    for (std::uint32_t t = 0; t < pieceTriangles; ++t)
      order.emplace_back(copy, t);
  }
  std::mt19937 random(11);
  std::shuffle(order.begin(), order.end(), random);
  std::vector<std::uint32_t> indices;
  for (const auto& [copy, t] : order) {
    for (int k = 0; k < 3; ++k)
      indices.push_back(copy * pieceSize + pieceIndices[t * 3 + k]);
  }

  Mesh mesh(positions.size());
  mesh.setVertexAttribute(vertexAttributePosition, VertexFormat::float3, packed(positions));
  mesh.setVertexAttribute(vertexAttributeTexcoord, VertexFormat::float2, packed(uv));
  mesh.addSubmesh(
      Submesh::fromIndices(GeometryType::triangleStrips, IndexType::uint32,
                           std::vector<std::uint32_t>{extra, extra + 1, extra + 2, extra + 3}));
  mesh.addSubmesh(Submesh::fromIndices(GeometryType::triangles, IndexType::uint32, indices));
  mesh.addSubmesh(
      Submesh::fromIndices(GeometryType::triangles, IndexType::uint32,
                           std::vector<std::uint32_t>{extra + 4, extra + 5, extra + 6, extra + 4}));
  addNormals(mesh, 0.0f);

  // Each copy must grow just as the piece did; the 7 extra vertices are flat or unshared and are
  // not split.
  EXPECT_EQ(mesh.vertexCount(), copies * piece.vertexCount() + 7);
  const auto newPositions = positionsOf(mesh);
  const auto newNormals = normalsOf(mesh);
  const auto newTexcoords = texcoordsOf(mesh);
  ASSERT_EQ(mesh.submeshes().size(), 3u);
  const Submesh& strip = mesh.submeshes()[0];
  ASSERT_EQ(strip.geometryType(), GeometryType::triangleStrips);
  for (std::uint32_t i = 0; i < 4; ++i) {
    // The strip's indices must be unchanged, so a vertex that needs no split keeps its number even
    // when thousands of others are split.
    EXPECT_EQ(strip.index(i), extra + i);
    EXPECT_EQ(newNormals[extra + i], glm::vec3(0, 0, 1));
  }
  const Submesh& list = mesh.submeshes()[1];
  ASSERT_EQ(list.indexCount(), indices.size());
  // Mismatches are counted and checked once, rather than with a separate expectation for each of
  // 270,000 corners.
  std::size_t wrong = 0;
  for (std::size_t j = 0; j < order.size(); ++j) {
    const auto [copy, t] = order[j];
    for (std::size_t k = 0; k < 3; ++k) {
      const std::uint32_t v = list.index(j * 3 + k);
      const std::uint32_t was = indices[j * 3 + k];
      wrong += newPositions[v] != positions[was] || newTexcoords[v] != uv[was] ||
               newNormals[v] != pieceNormals[pieceNewIndices[t * 3 + k]];
    }
  }
  EXPECT_EQ(wrong, 0u);
  const Submesh& tail = mesh.submeshes()[2];
  ASSERT_EQ(tail.indexCount(), 4u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(newPositions[tail.index(i)], positions[extra + 4 + i]);
    EXPECT_EQ(newNormals[tail.index(i)], glm::vec3(0, 0, 1));
  }
  // The fourth index belongs to no full triangle but must survive, still naming its original
  // vertex.
  EXPECT_EQ(tail.index(3), extra + 4);
}

// A NaN length fails the check too, since no comparison with NaN holds. The tiny triangle's cross
// product is about 1e-22, whose square is below the normal float range; the huge one has an edge
// of 6e38, beyond the largest float.
TEST(AddNormals, BadGeometryStillGetsFiniteUnitNormals) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<glm::vec3> positions;
    std::vector<std::uint32_t> indices;
  };
  const Case cases[] = {
      {"degenerate triangle beside a good one",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
       {0, 1, 2, 0, 3, 3}},
      {"all degenerate", {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, {0, 1, 2, 2, 1, 0}},
      {"NaN corner", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {nan, 0, 0}}, {0, 1, 2, 0, 2, 3}},
      {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {0, 1, 2}},
      {"tiny triangle", {{0, 0, 0}, {1e-11f, 0, 0}, {0, 0, 1e-11f}}, {0, 1, 2}},
      {"huge triangle", {{-3e38f, 0, 0}, {3e38f, 0, 0}, {0, 3e38f, 0}}, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Mesh mesh = indexedMesh(c.positions, c.indices);
    addNormals(mesh, objCrease);
    for (const auto& n : normalsOf(mesh))
      EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
  }
}

TEST(AddNormals, HugeFanAroundOneVertex) {
  // 100,000 faces share the apex: comparing every pair there would take hours.
  const int faces = 100000;
  std::vector<glm::vec3> positions{{0, 0, 0}};
  std::vector<std::uint32_t> indices;
  // Runs to `faces` inclusive: the last rim vertex lies where the first one does but is separate,
  // so the triangles need no wrap-around.
  for (int i = 0; i <= faces; ++i) {
    const double angle = 2 * std::numbers::pi * i / faces;
    // The zigzag in z is far larger than the step along the rim, so successive faces point in
    // nearly opposite directions and the apex cannot simply be treated as flat.
    positions.emplace_back(std::cos(angle), std::sin(angle), i % 2 ? 0.3f : -0.3f);
  }
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(faces); ++i) {
    indices.insert(indices.end(), {0u, i, i + 1});
  }
  for (float threshold : {0.0f, objCrease, 1.0f}) {
    SCOPED_TRACE(threshold);
    Mesh mesh = indexedMesh(positions, indices);
    addNormals(mesh, threshold);
    // ASSERT stops at the first bad normal instead of reporting many thousands.
    for (const auto& n : normalsOf(mesh))
      ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
  }
}

TEST(AddNormals, FlatFanAroundABusyVertexStaysFlat) {
  const int faces = 1000;
  std::vector<glm::vec3> positions{{0, 0, 0}};
  std::vector<std::uint32_t> indices;
  for (int i = 0; i < faces; ++i) {
    const double angle = 2 * std::numbers::pi * i / faces;
    positions.emplace_back(std::cos(angle), std::sin(angle), 0);
    // The modulo closes the fan: the last face, i = 999, joins rim vertex 1000 to vertex 1.
    indices.insert(indices.end(), {0u, static_cast<std::uint32_t>(i + 1),
                                   static_cast<std::uint32_t>((i + 1) % faces + 1)});
  }
  Mesh mesh = indexedMesh(positions, indices);
  addNormals(mesh, objCrease);
  // All the faces lie in one plane, so even the apex shared by 1000 of them must stay a single
  // vertex.
  EXPECT_EQ(mesh.vertexCount(), positions.size());
  for (const auto& n : normalsOf(mesh))
    expectNear(n, {0, 0, 1});
}

TEST(AddNormals, WidensTheIndexTypeWhenSplittingOutgrowsIt) {
  // A 16 × 16 grid of random heights: 256 vertices fit 8-bit indices; facets need more.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> height(0.0f, 3.0f);
  std::vector<glm::vec3> positions;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x)
      positions.emplace_back(x, y, height(random));
  }
  std::vector<std::uint32_t> indices;
  for (std::uint32_t y = 0; y < 15; ++y) {
    for (std::uint32_t x = 0; x < 15; ++x) {
      const std::uint32_t a = y * 16 + x;
      // Two triangles per cell, with the next row 16 further on: cell (2, 1) has a = 18 and uses
      // 18, 19, 35 and 18, 35, 34.
      indices.insert(indices.end(), {a, a + 1, a + 17, a, a + 17, a + 16});
    }
  }
  Mesh mesh = indexedMesh(positions, indices, IndexType::uint8);
  addNormals(mesh, 1.0f);
  EXPECT_GT(mesh.vertexCount(), 256u);
  // The 450 triangles have 1350 corners, which bounds the vertices after splitting, so 16 bits are
  // enough and 32 would be wider than needed.
  EXPECT_EQ(mesh.submeshes()[0].indexType(), IndexType::uint16);
  EXPECT_EQ(triangleIndices(mesh).size(), indices.size());
}

// The second triangle of a strip is wound the other way. Taken literally, 1-2-3 would face down
// and cancel the first one at the shared vertices, so normals of (0, 0, 1) show that the flip is
// applied.
TEST(AddNormals, StripsAndPoints) {
  Mesh mesh(5);
  mesh.setVertexAttribute(
      vertexAttributePosition, VertexFormat::float3,
      packed(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 5}}));
  mesh.addSubmesh(Submesh::fromIndices(GeometryType::triangleStrips, IndexType::uint8,
                                       std::vector<std::uint32_t>{0, 1, 2, 3}));
  mesh.addSubmesh(
      Submesh::fromIndices(GeometryType::points, IndexType::uint8, std::vector<std::uint32_t>{4}));
  addNormals(mesh, 0.0f);
  EXPECT_EQ(mesh.vertexCount(), 5u);
  const auto normals = normalsOf(mesh);
  for (int v = 0; v < 4; ++v)
    expectNear(normals[v], {0, 0, 1});
  // Vertex 4 is used only by the point, so no face gives it a normal and it gets (0, 0, 1) as a
  // default.
  expectNear(normals[4], {0, 0, 1});
  EXPECT_EQ(mesh.submeshes().size(), 2u);
  EXPECT_EQ(mesh.submeshes()[0].geometryType(), GeometryType::triangleStrips);
}

// The old normals lie along x, so any that survived would show up against the flat hinge's (0, 0,
// 1).
TEST(AddNormals, ReplacesNormalsAndLeavesMeshesWithoutPositionsAlone) {
  Mesh mesh = hinge(0);
  mesh.setVertexAttribute(vertexAttributeNormal, VertexFormat::float3,
                          packed(std::vector<glm::vec3>(4, {1, 0, 0})));
  addNormals(mesh, 0.0f);
  for (const auto& n : normalsOf(mesh))
    expectNear(n, {0, 0, 1});

  // Vertices but no positions: addNormals must return without adding a normal attribute.
  Mesh empty(3);
  addNormals(empty, 0.0f);
  EXPECT_FALSE(empty.vertexAttribute(vertexAttributeNormal));
}

}  // namespace
}  // namespace vf::asset
