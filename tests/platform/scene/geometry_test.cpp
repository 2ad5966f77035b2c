/*
 * Checks that geometry sources, elements and whole geometries accept only layouts their bytes can
 * back, and that they read the right numbers out of those bytes. Most tests build a raw buffer
 * with one of the two helpers, pass it to a constructor with counts and widths, then compare what
 * is read back or expect std::invalid_argument. Reads outside a valid object are expected to throw
 * std::out_of_range instead, so a bad layout and a bad index stay distinguishable. The closing
 * tests cover box arithmetic, including corners near the float limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/scene/geometry.h"
#include "platform/scene/material.h"
#include "tests/platform/scene/scene_test_util.h"

namespace vf::scene {
namespace {

using testing::near;

// Callers care only about the size and identity of this buffer, not its contents. Size 0 still
// gives a non-null pointer to an empty buffer, which is a different case from passing nullptr.
std::shared_ptr<const ByteBuffer> bytes(std::size_t size) {
  return std::make_shared<const ByteBuffer>(size);
}

// Copies the values' in-memory representation, so multi-byte integers end up in the machine's own
// byte order.
template <typename T>
std::shared_ptr<const ByteBuffer> bytesOf(const std::vector<T>& values) {
  auto buffer = std::make_shared<ByteBuffer>(values.size() * sizeof(T));
  // An empty vector may return a null data(), and memcpy must not be given a null pointer even for
  // zero bytes.
  if (!values.empty()) std::memcpy(buffer->data(), values.data(), buffer->size());
  return buffer;
}

TEST(GeometrySourceTest, LayoutIsCheckedAgainstTheBytesPresent) {
  // Any multiplication by a count or stride this large wraps in 64 bits, so the bounds check has
  // to notice the overflow before it trusts the product.
  constexpr auto huge = std::numeric_limits<std::int64_t>::max();
  struct Case {
    const char* label;
    std::size_t size;
    std::int64_t count;
    bool isFloat;
    int components, width;
    std::int64_t offset, stride;
    bool ok;
  };
  // The bytes needed are offset + (count - 1) * stride + components * width. Three packed float3
  // need 0 + 2 * 12 + 12 = 36, so 35 must fail, while the interleaved case needs 2 * 24 + 12 = 60
  // because nothing has to follow the last vector.
  const Case cases[] = {
      {"packed float3, exact", 36, 3, true, 3, 4, 0, 12, true},
      {"packed float3, one byte short", 35, 3, true, 3, 4, 0, 12, false},
      {"interleaved: last vector needs only its own bytes", 12 + 2 * 24, 3, true, 3, 4, 0, 24,
       true},
      {"offset into interleaved data", 12 + 12 + 2 * 24, 3, true, 3, 4, 12, 24, true},
      {"offset past the end", 12, 1, true, 3, 4, 13, 12, false},
      {"stride 0 means packed", 24, 2, true, 3, 4, 0, 0, true},
      {"stride shorter than a vector", 100, 2, true, 3, 4, 0, 8, false},
      {"no vectors, no data", 0, 0, true, 3, 4, 0, 12, true},
      {"u8 colours", 8, 2, false, 4, 1, 0, 4, true},
      {"u16 pairs", 8, 2, false, 2, 2, 0, 4, true},
      {"count overflowing 64 bits", 1024, huge, true, 3, 4, 0, 12, false},
      {"stride overflowing 64 bits", 1024, 3, true, 3, 4, 0, huge / 2, false},
      {"negative count", 12, -1, true, 3, 4, 0, 12, false},
      {"negative offset", 12, 1, true, 3, 4, -4, 12, false},
      {"five components", 100, 1, true, 5, 4, 0, 20, false},
      {"zero components", 100, 1, true, 0, 4, 0, 4, false},
      {"2-byte floats", 100, 1, true, 3, 2, 0, 6, false},
      {"3-byte integers", 100, 1, false, 3, 3, 0, 9, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Wrapping the construction in a lambda lets the accepting and the throwing branch share one
    // argument list.
    const auto make = [&] {
      return GeometrySource(bytes(c.size), Semantic::vertex, c.count, c.isFloat, c.components,
                            c.width, c.offset, c.stride);
    };
    if (c.ok) {
      const auto source = make();
      EXPECT_EQ(source.vectorCount(), c.count);
      // The stride of 0 must be reported as the real packed distance, here at least 3 * 4 = 12, so
      // readers can step by it without a special case.
      EXPECT_GE(source.dataStride(), std::int64_t{c.components} * c.width);
    } else {
      EXPECT_THROW(make(), std::invalid_argument);
    }
  }
  // A null buffer needs its own check because the table can only vary the size of a real one.
  EXPECT_THROW(GeometrySource(nullptr, Semantic::vertex, 1, true, 3, 4, 0, 12),
               std::invalid_argument);
}

TEST(GeometrySourceTest, VectorsWidenEveryComponentType) {
  const std::vector<float> interleaved = {1, 2, 3, 99, 4, 5, 6, 99};  // xyz + padding
  // A stride of 16 bytes is four floats, so vector 1 starts at the value 4 and the 99s are never
  // read. The w that the data lacks reads as 0 for positions.
  const GeometrySource floats(bytesOf(interleaved), Semantic::vertex, 2, true, 3, 4, 0, 16);
  EXPECT_EQ(floats.vector(1), Vec4(4, 5, 6, 0));

  // Offset 4 skips one float: vector 1 starts at byte 4 + 16 = 20, which is float number 5, and
  // yields 5 and 6.
  const GeometrySource offsetPair(bytesOf(interleaved), Semantic::texcoord, 2, true, 2, 4, 4, 16);
  EXPECT_EQ(offsetPair.vector(1), Vec4(5, 6, 0, 0));

  // Integer colours are scaled by the largest value of their type, so 51 becomes 51 / 255 = 0.2.
  const std::vector<std::uint8_t> rgb8 = {255, 0, 51, 0, 255, 102};
  const GeometrySource colours8(bytesOf(rgb8), Semantic::color, 2, false, 3, 1, 0, 3);
  EXPECT_TRUE(near(Vec3(colours8.vector(0)), {1, 0, 0.2f}));
  EXPECT_EQ(colours8.vector(0).w, 1.0f);  // missing alpha is opaque

  const std::vector<std::uint16_t> rgba16 = {65535, 0, 0, 32768};
  const GeometrySource colours16(bytesOf(rgba16), Semantic::color, 1, false, 4, 2, 0, 8);
  // 32768 / 65535 is about 0.500008, slightly more than a half, hence the tolerance.
  EXPECT_NEAR(colours16.vector(0).w, 0.5f, 1e-4f);

  // Integers that are not colours keep their value instead of being scaled to 0..1. 4000000000
  // does not fit a signed 32-bit integer, so this also fails if the component is read as signed;
  // it is exactly representable as a float, so equality is fair.
  const std::vector<std::uint32_t> ints = {7, 70000, 4000000000u};
  const GeometrySource positions32(bytesOf(ints), Semantic::vertex, 1, false, 3, 4, 0, 12);
  EXPECT_EQ(positions32.vector(0), Vec4(7, 70000, 4e9f, 0));
  const std::vector<std::uint16_t> shorts = {3, 65535};
  const GeometrySource positions16(bytesOf(shorts), Semantic::vertex, 1, false, 2, 2, 0, 4);
  EXPECT_EQ(positions16.vector(0), Vec4(3, 65535, 0, 0));

  // With two vectors the valid positions are 0 and 1, and a negative position must be caught as
  // well as one past the end.
  EXPECT_THROW(floats.vector(2), std::out_of_range);
  EXPECT_THROW(floats.vector(-1), std::out_of_range);
}

TEST(GeometrySourceTest, PackedFactoriesAndUniqueIds) {
  const Vec3 points[] = {{1, 2, 3}, {4, 5, 6}};
  const auto vertices = GeometrySource::vertices(points);
  EXPECT_EQ(vertices->semantic(), Semantic::vertex);
  EXPECT_EQ(vertices->vectorCount(), 2);
  EXPECT_EQ(vertices->dataStride(), 12);
  EXPECT_EQ(vertices->vector(1), Vec4(4, 5, 6, 0));
  const Vec4 colours[] = {{0.1f, 0.2f, 0.3f, 0.4f}};
  // Float colours pass through unscaled, so exact equality holds here, and the given alpha
  // replaces the opaque default.
  EXPECT_EQ(GeometrySource::colors(colours)->vector(0), colours[0]);
  const Vec2 uv[] = {{0.5f, 0.25f}};
  EXPECT_EQ(GeometrySource::texcoords(uv)->dataStride(), 8);
  EXPECT_EQ(GeometrySource::normals(points)->semantic(), Semantic::normal);

  // Sources wrap the buffer they are given; two over one buffer share it.
  const auto shared = bytes(24);
  const GeometrySource first(shared, Semantic::vertex, 2, true, 3, 4, 0, 12);
  const GeometrySource second(shared, Semantic::normal, 2, true, 3, 4, 0, 12);
  // Comparing the raw pointers shows that neither source made its own copy of the bytes.
  EXPECT_EQ(first.data().get(), second.data().get());

  // Sources, elements and geometries must draw ids that do not collide across the three kinds. The
  // set drops duplicates, so a size of 5 proves all five differ.
  std::set<std::uint64_t> ids = {first.id(), second.id(), vertices->id()};
  ids.insert(GeometryElement::sequentialPoints(1)->id());
  ids.insert(Geometry::make({}, {})->id());
  EXPECT_EQ(ids.size(), 5u);
}

TEST(GeometryElementTest, PrimitiveCountsFollowTheType) {
  const std::vector<std::uint32_t> seven = {0, 1, 2, 3, 4, 5, 6};
  struct Case {
    PrimitiveType type;
    std::size_t indices;
    std::int64_t primitives;
    std::int64_t used;
  };
  // Indices that do not complete a primitive are dropped: seven give two triangles using 6, or
  // three lines using 6. A strip yields n - 2 triangles and nothing below three indices, and a
  // polygon takes the whole list as one face.
  const Case cases[] = {
      {PrimitiveType::triangles, 7, 2, 6},     {PrimitiveType::triangles, 2, 0, 0},
      {PrimitiveType::triangleStrip, 7, 5, 7}, {PrimitiveType::triangleStrip, 2, 0, 0},
      {PrimitiveType::line, 7, 3, 6},          {PrimitiveType::point, 7, 7, 7},
      {PrimitiveType::polygon, 7, 1, 7},       {PrimitiveType::point, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // The label packs type and count into one number, which stays unambiguous while the counts are
    // below 100.
    SCOPED_TRACE(static_cast<int>(c.type) * 100 + static_cast<int>(c.indices));
    const auto element = GeometryElement::fromIndices(std::span(seven).first(c.indices), c.type);
    EXPECT_EQ(element->primitiveType(), c.type);
    EXPECT_EQ(element->primitiveCount(), c.primitives);
    EXPECT_EQ(element->indexCount(), c.used);
    EXPECT_EQ(element->bytesPerIndex(), 4);
    for (std::int64_t i = 0; i < c.used; ++i)
      EXPECT_EQ(element->index(i), seven[i]);
  }
}

TEST(GeometryElementTest, DataMustCoverThePrimitives) {
  struct Case {
    const char* label;
    std::size_t size;
    PrimitiveType type;
    std::int64_t primitives;
    int width;
    bool ok;
  };
  constexpr auto huge = std::numeric_limits<std::int64_t>::max();
  const Case cases[] = {
      {"two u32 triangles", 24, PrimitiveType::triangles, 2, 4, true},
      {"two u32 triangles, short", 23, PrimitiveType::triangles, 2, 4, false},
      {"u16 lines", 8, PrimitiveType::line, 2, 2, true},
      {"u16 lines, short", 7, PrimitiveType::line, 2, 2, false},
      {"u8 strip", 5, PrimitiveType::triangleStrip, 3, 1, true},
      {"u8 strip, short", 4, PrimitiveType::triangleStrip, 3, 1, false},
      {"points", 12, PrimitiveType::point, 3, 4, true},
      {"nothing", 0, PrimitiveType::triangles, 0, 4, true},
      {"count overflowing 64 bits", 64, PrimitiveType::triangles, huge, 4, false},
      {"negative count", 64, PrimitiveType::triangles, -1, 4, false},
      {"3-byte indices", 64, PrimitiveType::triangles, 1, 3, false},
      {"no data for a triangle", 0, PrimitiveType::triangles, 1, 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Element construction is delayed until the branch below knows whether it should succeed.
    const auto make = [&] { return GeometryElement(bytes(c.size), c.type, c.primitives, c.width); };
    if (c.ok)
      EXPECT_EQ(make().primitiveCount(), c.primitives);
    else
      EXPECT_THROW(make(), std::invalid_argument);
  }
}

TEST(GeometryElementTest, IndexWidthsAndPolygonCountPrefix) {
  // The top value of each narrow type would turn negative if read as signed, so 255 and 65535
  // check that indices widen as unsigned.
  const std::vector<std::uint8_t> narrow = {0, 2, 255};
  EXPECT_EQ(GeometryElement(bytesOf(narrow), PrimitiveType::triangles, 1, 1).index(2), 255u);
  const std::vector<std::uint16_t> medium = {1, 65535};
  EXPECT_EQ(GeometryElement(bytesOf(medium), PrimitiveType::line, 1, 2).index(1), 65535u);

  // A triangle and a quad: counts 3 and 4, then seven indices.
  const std::vector<std::uint16_t> polygons = {3, 4, 0, 1, 2, 2, 1, 3, 4};
  // The element spans 2 counts plus 3 + 4 = 7 indices. Index positions start after the counts, so
  // index(0) is the third stored value and index(7) is already out of range.
  const GeometryElement element(bytesOf(polygons), PrimitiveType::polygon, 2, 2);
  EXPECT_EQ(element.primitiveCount(), 2);
  EXPECT_EQ(element.indexCount(), 7);
  EXPECT_EQ(element.index(0), 0u);
  EXPECT_EQ(element.index(6), 4u);
  EXPECT_THROW(element.index(7), std::out_of_range);

  // Counts that claim more indices than follow, or a prefix cut short.
  const std::vector<std::uint32_t> lying = {3, 4000000000u, 0, 1, 2};
  // The second count asks for four billion indices, yet only three follow the prefix.
  EXPECT_THROW(GeometryElement(bytesOf(lying), PrimitiveType::polygon, 2, 4),
               std::invalid_argument);
  // Four polygons need four counts, but the buffer holds just three values.
  const std::vector<std::uint32_t> longPrefix = {3, 0, 1};
  EXPECT_THROW(GeometryElement(bytesOf(longPrefix), PrimitiveType::polygon, 4, 4),
               std::invalid_argument);
}

TEST(GeometryElementTest, SequentialPointsHaveNoIndexStorage) {
  const auto points = GeometryElement::sequentialPoints(5);
  EXPECT_TRUE(points->isSequential());
  // No buffer is kept: index(i) is simply i, so code that reads data() must check isSequential()
  // first.
  EXPECT_EQ(points->data(), nullptr);
  EXPECT_EQ(points->primitiveType(), PrimitiveType::point);
  EXPECT_EQ(points->primitiveCount(), 5);
  EXPECT_EQ(points->indexCount(), 5);
  EXPECT_EQ(points->index(4), 4u);
  EXPECT_THROW(points->index(5), std::out_of_range);
  EXPECT_THROW(GeometryElement::sequentialPoints(-1), std::invalid_argument);
  // An explicit but empty index list stays a different thing from an implied order, even though
  // neither holds any indices.
  EXPECT_FALSE(GeometryElement::fromIndices({}, PrimitiveType::point)->isSequential());
}

TEST(GeometryElementTest, SequentialPrimitivesUseTheirVerticesInOrder) {
  struct Case {
    PrimitiveType type;
    std::int64_t primitives;
    std::int64_t indices;
  };
  // A strip of 4 needs 4 + 2 = 6 vertices, but a strip of 0 needs 0, not 2, so the formula has a
  // special case at zero.
  for (const auto& c :
       {Case{PrimitiveType::triangles, 4, 12}, Case{PrimitiveType::triangleStrip, 4, 6},
        Case{PrimitiveType::triangleStrip, 0, 0}, Case{PrimitiveType::line, 3, 6},
        Case{PrimitiveType::point, 2, 2}}) {
    SCOPED_TRACE(c.indices);
    const auto element = GeometryElement::sequential(c.type, c.primitives);
    EXPECT_TRUE(element->isSequential());
    EXPECT_EQ(element->primitiveType(), c.type);
    EXPECT_EQ(element->primitiveCount(), c.primitives);
    EXPECT_EQ(element->indexCount(), c.indices);
    // With no indices there is no last one to read; the check after this block still covers
    // position 0.
    if (c.indices > 0) {
      EXPECT_EQ(element->index(c.indices - 1), c.indices - 1);
    }
    EXPECT_THROW(element->index(c.indices), std::out_of_range);
  }
  // Polygons have no fixed number of corners, so a primitive count alone cannot say how many
  // vertices they use.
  EXPECT_THROW(GeometryElement::sequential(PrimitiveType::polygon, 1), std::invalid_argument);
  EXPECT_THROW(GeometryElement::sequential(PrimitiveType::triangles, -1), std::invalid_argument);
  // The count itself fits in 64 bits, but three times it does not, so the failure has to come from
  // the multiplication check.
  EXPECT_THROW(GeometryElement::sequential(PrimitiveType::triangles,
                                           std::numeric_limits<std::int64_t>::max() / 2),
               std::invalid_argument);
}

TEST(GeometryTest, SourcesByMaterialsAndBounds) {
  const Vec3 points[] = {{1, 2, 3}, {-1, 5, 0}};
  const auto vertices = GeometrySource::vertices(points);
  const auto normals = GeometrySource::normals(points);
  const auto secondNormals = GeometrySource::normals(points);
  // Normals appear twice so the order matters: source() returns the first match, while sources()
  // returns both.
  const auto geometry = Geometry::make({normals, vertices, secondNormals}, {});
  EXPECT_EQ(geometry->source(Semantic::vertex), vertices);
  EXPECT_EQ(geometry->source(Semantic::normal), normals);
  EXPECT_EQ(geometry->source(Semantic::color), nullptr);
  EXPECT_EQ(geometry->sources(Semantic::normal).size(), 2u);
  EXPECT_EQ(geometry->firstMaterial(), nullptr);
  // The list is replaced after creation, so firstMaterial() must look at its current contents.
  geometry->materials = {Material::make(), Material::make()};
  EXPECT_EQ(geometry->firstMaterial(), geometry->materials[0]);

  // Each axis is bounded on its own, so neither corner has to be one of the points: the minimum
  // takes -1 and 0 from the second point and 2 from the first.
  EXPECT_TRUE(near(geometry->boundingBox().min, {-1, 2, 0}));
  EXPECT_TRUE(near(geometry->boundingBox().max, {1, 5, 3}));
  // Integer vertex data is bounded through the widened vectors.
  const std::vector<std::uint16_t> ints = {1, 2, 3, 10, 20, 30};
  const auto intSource =
      std::make_shared<GeometrySource>(bytesOf(ints), Semantic::vertex, 2, false, 3, 2, 0, 6);
  EXPECT_TRUE(near(Geometry::make({intSource}, {})->boundingBox().max, {10, 20, 30}));

  BoundingBox lineBox;
  lineBox.include(Vec3(0, -3, 0));
  lineBox.include(Vec3(8, 9, 0));
  // A box set by hand replaces the computed one, even where it does not enclose the points.
  geometry->setBoundingBox(lineBox);
  EXPECT_TRUE(near(geometry->boundingBox().min, {0, -3, 0}));
  // Without a vertex source there is nothing to bound, so the box is invalid and not a zero-sized
  // one at the origin.
  EXPECT_EQ(Geometry::make({normals}, {})->boundingBox().valid, false);

  EXPECT_THROW(Geometry::make({nullptr}, {}), std::invalid_argument);
  EXPECT_THROW(Geometry::make({vertices}, {nullptr}), std::invalid_argument);
}

TEST(BoundingBoxTest, TransformedCoversTheCornersAndKeepsEmptyEmpty) {
  BoundingBox box;
  box.include(Vec3(-1, -2, -3));
  box.include(Vec3(1, 2, 3));
  const Mat4 quarterTurn =
      glm::mat4_cast(glm::angleAxis(std::numbers::pi_v<float> / 2, Vec3(0, 0, 1)));
  // The turn sends (x, y) to (-y, x), so the half-widths 1 and 2 swap axes while z is left alone.
  const auto turned = box.transformed(quarterTurn);
  EXPECT_TRUE(near(turned.min, {-2, -1, -3}));
  EXPECT_TRUE(near(turned.max, {2, 1, 3}));
  // An empty box has no corners to move, and transforming it must not produce a valid one.
  EXPECT_FALSE(BoundingBox{}.transformed(quarterTurn).valid);
  EXPECT_TRUE(near(box.center(), {0, 0, 0}));
  EXPECT_TRUE(near(box.extent(), {2, 4, 6}));
  // The extent is (2, 4, 6), and 4 + 16 + 36 = 56.
  EXPECT_DOUBLE_EQ(box.diagonal(), std::sqrt(56.0));
}

TEST(BoundingBoxTest, CentreAndDiagonalOfHugeBoxesAreFinite) {
  // Finite corners whose float sums, differences and squares overflow.
  const float big = std::numeric_limits<float>::max();
  struct Case {
    Vec3 min, max, centre;
    double diagonal;
  };
  // In the second case min + max is 1.5 times the float limit, so adding before halving would give
  // infinity. In the third, 1e20 squared is 1e40, beyond float range although the diagonal itself
  // is not.
  const Case cases[] = {
      {{-big, -big, -big}, {big, big, big}, {0, 0, 0}, 2 * std::sqrt(3.0) * big},
      {{big / 2, 0, 0}, {big, 0, 0}, {big * 0.75f, 0, 0}, big / 2.0},
      {{0, 0, 0}, {1e20f, 1e20f, 0}, {5e19f, 5e19f, 0}, std::sqrt(2.0) * 1e20f},
  };
  for (const auto& c : cases) {
    BoundingBox box;
    box.include(c.min);
    box.include(c.max);
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_FLOAT_EQ(box.center()[axis], c.centre[axis]);
    // The ratio is compared because an absolute tolerance means nothing at these magnitudes.
    EXPECT_NEAR(box.diagonal() / c.diagonal, 1, 1e-12);
  }
}

}  // namespace
}  // namespace vf::scene
