// Vertex clustering: counts, kept attributes and materials, the cases it refuses, and input
// that is degenerate or not finite.

#include "platform/scene/vertex_clustering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/scene/material.h"

namespace vf::scene {
namespace {

// A flat grid of side × side quads over [0, 1]², two triangles each, indexed.
struct Grid {
  std::vector<Vec3> positions;
  std::vector<std::uint32_t> indices;
};

// Builds (side + 1)² shared vertices and 2 * side² triangles; a side of 200 gives 40401 positions
// and 80000 triangles. z steps through 0, 0.1 and 0.2 by column, so neighbouring columns differ in
// depth too. side must be above zero because the coordinates are divided by it.
Grid makeGrid(int side) {
  Grid grid;
  for (int y = 0; y <= side; ++y) {
    for (int x = 0; x <= side; ++x)
      grid.positions.push_back({float(x) / side, float(y) / side, 0.1f * float(x % 3)});
  }
  // Vertices are stored row by row, so one step in y adds side + 1: with side 4, at(1, 2) is 2 * 5
  // + 1 = 11.
  const auto at = [side](int x, int y) { return std::uint32_t(y * (side + 1) + x); };
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Both triangles share the diagonal from (x, y) to (x + 1, y + 1) and wind the same way. The
      // count of triangles around a bad vertex, further down, depends on this split.
      grid.indices.insert(grid.indices.end(), {at(x, y), at(x + 1, y), at(x + 1, y + 1)});
      grid.indices.insert(grid.indices.end(), {at(x, y), at(x + 1, y + 1), at(x, y + 1)});
    }
  }
  return grid;
}

std::shared_ptr<Geometry> geometryOf(const Grid& grid) {
  return Geometry::make({GeometrySource::vertices(grid.positions)},
                        {GeometryElement::fromIndices(grid.indices, PrimitiveType::triangles)});
}

// Flattens the corners to one list, three per triangle, read through index() so that the tests do
// not depend on how the element stores them.
std::vector<std::uint32_t> indicesOf(const GeometryElement& element) {
  std::vector<std::uint32_t> out;
  for (std::int64_t i = 0; i < element.indexCount(); ++i)
    out.push_back(element.index(i));
  return out;
}

TEST(VertexClustering, MergesVerticesPerCellAndKeepsNameMaterialAndBox) {
  const Grid grid = makeGrid(200);
  auto original = geometryOf(grid);
  original->name = "dense";
  original->materials = {Material::make()};
  const auto copy = clusteredGeometry(*original, 0.05);
  ASSERT_TRUE(copy);
  const auto positions = copy->source(Semantic::vertex);
  // 1/0.05 = 20 cells a side (21 with the far edge), three layers in z.
  EXPECT_LE(positions->vectorCount(), 21 * 21 * 3);
  // The lower bounds here and on the triangles below catch a copy that merges too much, which the
  // upper bounds alone would accept.
  EXPECT_GT(positions->vectorCount(), 300);
  ASSERT_EQ(copy->elements().size(), 1u);
  const auto& element = *copy->elements()[0];
  // At a spacing of 0.005 about ten columns and ten rows fall into one cell, so at most 8000 of
  // the 80000 triangles may remain.
  EXPECT_LE(element.primitiveCount(), 200 * 200 * 2 / 10);
  EXPECT_GT(element.primitiveCount(), 400);
  for (const auto index : indicesOf(element))
    ASSERT_LT(index, positions->vectorCount());
  // A triangle with two corners in one cell would repeat an index; such triangles must be gone
  // from the copy.
  for (std::int64_t t = 0; t < element.primitiveCount(); ++t) {
    const auto a = element.index(3 * t), b = element.index(3 * t + 1), c = element.index(3 * t + 2);
    EXPECT_TRUE(a != b && b != c && a != c) << "triangle " << t << " collapsed";
  }
  EXPECT_EQ(copy->name, "dense");
  EXPECT_EQ(copy->materials, original->materials);
  // Averaging pulls the outermost vertices inward, so exact equality holds only if the copy
  // reports the original's box and not the tighter one around its own vertices.
  EXPECT_EQ(copy->boundingBox().min, original->boundingBox().min);
  EXPECT_EQ(copy->boundingBox().max, original->boundingBox().max);
  // Each position is its cell's mean: inside the original's box.
  for (std::int64_t i = 0; i < positions->vectorCount(); ++i) {
    const Vec3 p(positions->vector(i));
    for (int k = 0; k < 3; ++k) {
      // There is no tolerance here: a mean that rounds even slightly past the box would fail.
      EXPECT_GE(p[k], original->boundingBox().min[k]);
      EXPECT_LE(p[k], original->boundingBox().max[k]);
    }
  }
}

// Compares raw vertex and index data, so a result whose vertex order or rounding changes from run
// to run fails even when the shape is equivalent. The input is large, 90601 vertices and 180000
// triangles, and the cell size does not divide the grid evenly.
TEST(VertexClustering, GivesTheSameBytesEveryTime) {
  const Grid grid = makeGrid(300);
  const auto original = geometryOf(grid);
  const auto first = clusteredGeometry(*original, 0.013);
  const auto second = clusteredGeometry(*original, 0.013);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first->source(Semantic::vertex)->data(), *second->source(Semantic::vertex)->data());
  EXPECT_EQ(*first->elements()[0]->data(), *second->elements()[0]->data());
}

TEST(VertexClustering, AveragesNormalsToUnitLengthAndColours) {
  // With cells of 0.1 the first two positions, 0.01 apart, fall together while the other two stay
  // alone, so four vertices become three. The two triangles differ only in which of the merged
  // vertices they use.
  const std::vector<Vec3> positions = {{0, 0, 0}, {0.01f, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const std::vector<Vec3> normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}};
  const std::vector<Vec4> colours = {{1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}};
  const std::vector<std::uint32_t> indices = {0, 2, 3, 1, 2, 3};
  const auto original =
      Geometry::make({GeometrySource::vertices(positions), GeometrySource::normals(normals),
                      GeometrySource::colors(colours)},
                     {GeometryElement::fromIndices(indices, PrimitiveType::triangles)});
  const auto copy = clusteredGeometry(*original, 0.1);
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->source(Semantic::vertex)->vectorCount(), 3);
  // The two triangles become one and the same; both are kept (nothing collapsed).
  const auto result = indicesOf(*copy->elements()[0]);
  ASSERT_EQ(result.size(), 6u);
  EXPECT_TRUE(std::equal(result.begin(), result.begin() + 3, result.begin() + 3));
  // Corner order is kept, so the first index of the result stands where original vertex 0 was,
  // which is the merged vertex.
  const std::int64_t merged = result[0];
  EXPECT_FLOAT_EQ(copy->source(Semantic::vertex)->vector(merged).x, 0.005f);
  const Vec4 normal = copy->source(Semantic::normal)->vector(merged);
  // The plain mean of (1, 0, 0) and (0, 1, 0) is (0.5, 0.5, 0), of length about 0.707; scaling it
  // back to unit length gives √0.5 in x and y. Colours below stay plain means: red and blue give
  // 0.5 each, with alpha still 1.
  EXPECT_NEAR(normal.x, std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(normal.y, std::sqrt(0.5), 1e-6);
  const Vec4 colour = copy->source(Semantic::color)->vector(merged);
  EXPECT_FLOAT_EQ(colour.x, 0.5f);
  EXPECT_FLOAT_EQ(colour.z, 0.5f);
  EXPECT_FLOAT_EQ(colour.w, 1.0f);
}

// Refusal is a null result, for the whole geometry and not for single elements. Each case changes
// one thing about a grid that is otherwise ordinary.
TEST(VertexClustering, RefusesWhatItCannotCopyFaithfully) {
  const Grid grid = makeGrid(4);
  const auto plain = geometryOf(grid);
  for (const double cell : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(clusteredGeometry(*plain, cell)) << cell;

  // The texture coordinates are all alike and match the positions in number, so it is their
  // presence alone that causes the refusal.
  std::vector<Vec2> uv(grid.positions.size());
  const auto textured =
      Geometry::make({GeometrySource::vertices(grid.positions), GeometrySource::texcoords(uv)},
                     {GeometryElement::fromIndices(grid.indices, PrimitiveType::triangles)});
  EXPECT_FALSE(clusteredGeometry(*textured, 0.1));

  // The triangle element on its own would be accepted; one line element beside it is enough to
  // refuse everything.
  const auto lines = Geometry::make(
      {GeometrySource::vertices(grid.positions)},
      {GeometryElement::fromIndices(grid.indices, PrimitiveType::triangles),
       GeometryElement::fromIndices(std::vector<std::uint32_t>{0, 1}, PrimitiveType::line)});
  EXPECT_FALSE(clusteredGeometry(*lines, 0.1));

  // One normal for 25 positions: vertices past the first have no normal to average.
  const std::vector<Vec3> few = {{0, 0, 0}};
  const auto shortNormals =
      Geometry::make({GeometrySource::vertices(grid.positions), GeometrySource::normals(few)},
                     {GeometryElement::fromIndices(grid.indices, PrimitiveType::triangles)});
  EXPECT_FALSE(clusteredGeometry(*shortNormals, 0.1));

  // A box set by hand that leaves positions out.
  const auto boxed = geometryOf(grid);
  BoundingBox small;
  small.include(Vec3(0.0f));
  small.include(Vec3(0.5f));
  // The grid reaches 1 in x and y, while this box ends at 0.5.
  boxed->setBoundingBox(small);
  EXPECT_FALSE(clusteredGeometry(*boxed, 0.1));
}

// The 10 × 10 grid has 121 vertices and 200 triangles, the base for the exact counts below.
TEST(VertexClustering, DropsCollapsedAndNonFiniteTrianglesAndOutOfRangeElements) {
  Grid grid = makeGrid(10);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Vertex 0 is a corner of the grid and vertex 5 lies on its bottom edge. No triangle uses both,
  // so the triangles lost at each can simply be added.
  grid.positions[0] = {nan, 0, 0};
  grid.positions[5] = {0, inf, 0};
  std::vector<std::uint32_t> outside = {0, 1, 2, 3, 4, 999};
  auto original =
      Geometry::make({GeometrySource::vertices(grid.positions)},
                     {GeometryElement::fromIndices(outside, PrimitiveType::triangles),
                      GeometryElement::fromIndices(grid.indices, PrimitiveType::triangles)});
  const auto red = Material::make(), blue = Material::make();
  // Materials pair with elements by position, red with the first and blue with the second. When
  // the first element is dropped, its material must go too, or the survivor would be drawn in red.
  original->materials = {red, blue};
  const auto copy = clusteredGeometry(*original, 1e-4);
  ASSERT_TRUE(copy);
  // The element with index 999 goes whole; the other keeps its own material.
  ASSERT_EQ(copy->elements().size(), 1u);
  EXPECT_EQ(copy->materials, (std::vector<std::shared_ptr<Material>>{blue}));
  // Cells far finer than the grid: only the triangles at the two bad vertices go.
  const std::int64_t touching = 2 + 3;  // corner 0 is in two triangles, vertex 5 in three
  EXPECT_EQ(copy->elements()[0]->primitiveCount(), 200 - touching);
  // The spacing of 0.1 is a thousand cells, so no good vertices merge, and the other 119 are all
  // still used by some triangle.
  EXPECT_EQ(copy->source(Semantic::vertex)->vectorCount(), 121 - 2);

  // Everything in one cell: no triangle is left.
  const auto collapsed = clusteredGeometry(*geometryOf(makeGrid(10)), 10);
  ASSERT_TRUE(collapsed);
  // Total collapse is not a refusal: the copy exists but has no elements. The case below, with no
  // usable position at all, gives null instead.
  EXPECT_TRUE(collapsed->elements().empty());

  // Nothing finite at all.
  const std::vector<Vec3> bad = {{nan, 0, 0}, {0, nan, 0}, {inf, 0, 0}};
  const auto allBad = Geometry::make({GeometrySource::vertices(bad)},
                                     {GeometryElement::sequential(PrimitiveType::triangles, 1)});
  EXPECT_FALSE(clusteredGeometry(*allBad, 0.1));
}

// The far triangle spans 6e38 per axis, more than a float can hold, so the extent has to be
// computed without overflowing. Split into 2^20 cells it gives cells of about 5.7e32, while grid
// neighbours are 2e34 apart, some 35 cells. Distinct grid vertices therefore stay apart and only
// equal corners weld.
TEST(VertexClustering, CoarsensTheGridForHugeExtentsAndKeepsSequentialSoups) {
  // Unshared corners (as STL files store them) and a triangle far out: a tiny cell cannot
  // make a grid of more than 2^20 cells a side, and still welds the corners triangles share.
  const Grid grid = makeGrid(50);
  std::vector<Vec3> soup;
  for (const auto index : grid.indices)
    soup.push_back(grid.positions[index] * 1e36f);
  soup.push_back({-3e38f, 3e38f, -3e38f});
  soup.push_back({3e38f, -3e38f, 3e38f});
  soup.push_back({3e38f, 3e38f, 3e38f});
  const auto original = Geometry::make(
      {GeometrySource::vertices(soup)},
      {GeometryElement::sequential(PrimitiveType::triangles, std::int64_t(soup.size() / 3))});
  const auto copy = clusteredGeometry(*original, 1e-30);
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->elements().size(), 1u);
  // The 15000 grid corners weld back to 51 * 51 = 2601 vertices, and the three far corners stay
  // single, 2604 in all. No triangle collapses, so all 5001 remain.
  EXPECT_EQ(copy->source(Semantic::vertex)->vectorCount(), 51 * 51 + 3);
  EXPECT_EQ(copy->elements()[0]->primitiveCount(), 50 * 50 * 2 + 1);
}

}  // namespace
}  // namespace vf::scene
