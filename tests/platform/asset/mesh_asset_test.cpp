/*
 * Checks the rules that submeshes and meshes enforce when they are built, plus the texts an asset
 * error reports. A submesh must have index data covering its count and values that fit its index
 * type. A mesh in turn accepts attributes only if they cover its vertices, and submeshes only if
 * their indices stay below its vertex count. Violations are expected as std::invalid_argument.
 * Several cases sit exactly on a limit and one step past it, or use sizes near SIZE_MAX where the
 * arithmetic could wrap.
 */
#include "platform/asset/mesh_asset.h"

#include <cstring>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/asset/asset_error.h"

namespace vf::asset {
namespace {

// Uses 255, the largest value 8 bits can hold, so one list suits all three widths. The 256 at the
// end is the first value that must be refused for uint8.
TEST(Submesh, StoresIndicesInTheRequestedWidth) {
  const std::vector<std::uint32_t> indices = {0, 7, 255, 3};
  for (IndexType type : {IndexType::uint8, IndexType::uint16, IndexType::uint32}) {
    const Submesh submesh = Submesh::fromIndices(GeometryType::lines, type, indices, "wire");
    EXPECT_EQ(submesh.indexType(), type);
    EXPECT_EQ(submesh.indexCount(), 4u);
    EXPECT_EQ(submesh.indexData().size(), 4 * bytesPerIndex(type));
    EXPECT_EQ(submesh.materialName(), "wire");
    for (std::size_t i = 0; i < indices.size(); ++i)
      EXPECT_EQ(submesh.index(i), indices[i]);
    EXPECT_EQ(submesh.maximumIndex(), 255u);
  }
  EXPECT_THROW(
      Submesh::fromIndices(GeometryType::points, IndexType::uint8, std::vector<std::uint32_t>{256}),
      std::invalid_argument);
}

// The type follows from the highest index, not the count: 256 indices end at 255 and still fit
// uint8, while 257 end at 256 and need uint16. The same step comes at 65536 and 65537.
TEST(Submesh, SequentialStoresNoIndicesAndPicksTheSmallestIndexType) {
  struct Case {
    std::size_t count;
    IndexType type;
  };
  for (const auto& c :
       {Case{0, IndexType::uint8}, Case{256, IndexType::uint8}, Case{257, IndexType::uint16},
        Case{65536, IndexType::uint16}, Case{65537, IndexType::uint32}}) {
    SCOPED_TRACE(c.count);
    const Submesh submesh = Submesh::sequential(GeometryType::triangles, c.count);
    EXPECT_EQ(submesh.indexType(), c.type);
    EXPECT_EQ(submesh.indexCount(), c.count);
    EXPECT_TRUE(submesh.isSequential());
    EXPECT_TRUE(submesh.indexData().empty());
    EXPECT_EQ(submesh.indexBuffer(), nullptr);
    // An empty submesh has no last index, and `c.count - 1` would wrap round to SIZE_MAX.
    if (c.count > 0) {
      EXPECT_EQ(submesh.index(c.count - 1), c.count - 1);
      EXPECT_EQ(submesh.maximumIndex(), c.count - 1);
    }
    Mesh mesh(c.count);
    EXPECT_NO_THROW(mesh.addSubmesh(submesh));
    if (c.count > 0) {
      // One vertex too few: the last index would equal the vertex count.
      EXPECT_THROW(Mesh(c.count - 1).addSubmesh(submesh), std::invalid_argument);
    }
  }
}

TEST(Submesh, RefusesIndexDataShorterThanItsCount) {
  auto bytes = std::make_shared<const ByteBuffer>(5);
  EXPECT_NO_THROW(Submesh(GeometryType::triangles, IndexType::uint8, 5, bytes));
  // Three 16-bit indices need 6 bytes, one more than the buffer holds.
  EXPECT_THROW(Submesh(GeometryType::triangles, IndexType::uint16, 3, bytes),
               std::invalid_argument);
  // Four bytes times this count does not fit in size_t, so the length check has to cope with
  // overflow.
  EXPECT_THROW(Submesh(GeometryType::triangles, IndexType::uint32, SIZE_MAX / 2, bytes),
               std::invalid_argument);
  // With no indices there is nothing to read, so a null buffer is accepted.
  EXPECT_NO_THROW(Submesh(GeometryType::points, IndexType::uint32, 0, nullptr));
}

// Recorded bounds describe the current positions. Replacing the normals must keep them, while
// replacing the positions must drop them, since they may no longer fit.
TEST(Mesh, NewPositionsForgetTheRecordedBounds) {
  Mesh mesh(1);
  mesh.setVertexAttribute(vertexAttributePosition, VertexFormat::float3, ByteBuffer(12));
  mesh.setPositionBounds(Mesh::PositionBounds{glm::vec3(0), glm::vec3(0)});
  mesh.setVertexAttribute(vertexAttributeNormal, VertexFormat::float3, ByteBuffer(12));
  EXPECT_TRUE(mesh.positionBounds());
  mesh.setVertexAttribute(vertexAttributePosition, VertexFormat::float3, ByteBuffer(12));
  EXPECT_FALSE(mesh.positionBounds());
}

// Three float3 values need 36 bytes, so 35 is refused. The last two fields of the explicit form
// are offset and stride.
TEST(Mesh, AttributesMustCoverEveryVertex) {
  Mesh mesh(3);
  EXPECT_NO_THROW(
      mesh.setVertexAttribute(vertexAttributePosition, VertexFormat::float3, ByteBuffer(36)));
  EXPECT_THROW(mesh.setVertexAttribute(vertexAttributeNormal, VertexFormat::float3, ByteBuffer(35)),
               std::invalid_argument);
  auto buffer = std::make_shared<const ByteBuffer>(64);
  EXPECT_THROW(mesh.setVertexAttribute({"texcoord", VertexFormat::float2, buffer, 0, 4}),
               std::invalid_argument);  // stride shorter than two floats
  // The first value alone would span bytes 60 to 68 of a 64-byte buffer.
  EXPECT_THROW(mesh.setVertexAttribute({"texcoord", VertexFormat::float2, buffer, 60, 8}),
               std::invalid_argument);
  // Offset + 2 * 8 + 8 wraps round to 19, which would seem to fit in 64 bytes if the sum were not
  // guarded.
  EXPECT_THROW(mesh.setVertexAttribute({"texcoord", VertexFormat::float2, buffer, SIZE_MAX - 4, 8}),
               std::invalid_argument);
  // Here the stride does the wrapping: 2 * (SIZE_MAX / 2) + 8 comes out as 6.
  EXPECT_THROW(mesh.setVertexAttribute({"texcoord", VertexFormat::float2, buffer, 0, SIZE_MAX / 2}),
               std::invalid_argument);
}

TEST(Mesh, ReadsInterleavedAttributesInTheirOwnFormatOnly) {
  // Position and texture coordinate interleaved: 20 bytes per vertex.
  ByteBuffer bytes(2 * 20);
  const float values[] = {1, 2, 3, 0.25f, 0.5f, 4, 5, 6, 0.75f, 1};
  std::memcpy(bytes.data(), values, sizeof values);
  auto shared = std::make_shared<const ByteBuffer>(std::move(bytes));
  Mesh mesh(2);
  mesh.setVertexAttribute(
      {std::string(vertexAttributePosition), VertexFormat::float3, shared, 0, 20});
  mesh.setVertexAttribute(
      {std::string(vertexAttributeTexcoord), VertexFormat::float2, shared, 12, 20});

  const auto position = mesh.vertexAttributeData(vertexAttributePosition, VertexFormat::float3);
  ASSERT_TRUE(position);
  EXPECT_EQ(position->stride, 20u);
  float second[3];
  // The second vertex starts at byte 20, and its z is the eighth float, 6.
  std::memcpy(second, position->start + position->stride, sizeof second);
  EXPECT_EQ(second[2], 6.0f);
  const auto texcoord = mesh.vertexAttributeData(vertexAttributeTexcoord, VertexFormat::float2);
  ASSERT_TRUE(texcoord);
  EXPECT_EQ(texcoord->start, shared->data() + 12);

  // A different format counts as absent; nothing is converted.
  EXPECT_FALSE(mesh.vertexAttributeData(vertexAttributePosition, VertexFormat::float2));
  EXPECT_FALSE(mesh.vertexAttributeData(vertexAttributeNormal, VertexFormat::float3));
  EXPECT_EQ(mesh.vertexAttribute(vertexAttributeTexcoord)->buffer, shared);  // shared, not copied

  // The replacement has a buffer of its own, packed at 12 bytes per vertex, so the stride drops
  // from 20 to 12 while the texture coordinates stay.
  mesh.setVertexAttribute(vertexAttributePosition, VertexFormat::float3, ByteBuffer(24));
  EXPECT_EQ(mesh.vertexAttributes().size(), 2u);  // replaced by name
  EXPECT_EQ(mesh.vertexAttributeData(vertexAttributePosition, VertexFormat::float3)->stride, 12u);
}

// Four sequential indices reach index 3, one past the last of three vertices. The refused submesh
// must not be kept, so the two accepted ones make up the final count.
TEST(Mesh, RefusesIndicesPastItsVertices) {
  Mesh mesh(3);
  EXPECT_NO_THROW(mesh.addSubmesh(Submesh::sequential(GeometryType::triangles, 3)));
  EXPECT_THROW(mesh.addSubmesh(Submesh::sequential(GeometryType::triangles, 4)),
               std::invalid_argument);
  EXPECT_NO_THROW(mesh.addSubmesh(Submesh::sequential(GeometryType::points, 0)));
  EXPECT_EQ(mesh.submeshes().size(), 2u);
}

// The debug name shows only the last path component, while the description is passed through
// unchanged.
TEST(AssetError, DescribesItselfAndNamesItsCase) {
  const AssetError error(AssetError::Kind::fileTooLarge, "/tmp/models/huge.stl",
                         "The file “huge.stl” is too large to open.");
  EXPECT_EQ(error.localizedDescription(), "The file “huge.stl” is too large to open.");
  EXPECT_EQ(error.debugName(), "AssetError.fileTooLarge(\"huge.stl\")");
  EXPECT_EQ(error.kind(), AssetError::Kind::fileTooLarge);
}

}  // namespace
}  // namespace vf::asset
