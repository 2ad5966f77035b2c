/*
 * Follows an embedded 3D model from text to scene node: base64 text, with or without a data URL
 * prefix, becomes bytes, the bytes become geometry through the STL or PLY reader, and a container
 * node places the result on a material block. The helpers build the binary inputs in memory, so
 * expected counts and coordinates can be worked out from the number of triangles asked for. The
 * first tests take single stages; the last one runs makeModel3DNode through the whole chain. A
 * failed stage gives an empty result, so ASSERT checks stand before results are dereferenced.
 */
#include "core/laser/embedded_model.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/laser/base64.h"
#include "platform/scene/material.h"

namespace vf {
namespace {

using Bytes = std::vector<std::byte>;

// Writes the lowest byte first, as binary STL stores its numbers, whatever the byte order of the
// host. The cast to std::byte keeps only the low 8 bits of each shifted value.
void appendUInt32(Bytes& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::byte>(value >> (8 * i)));
}

// Copies the bit pattern instead of converting the value, then goes through appendUInt32 so floats
// get the same little-endian layout as counts.
void appendFloat(Bytes& out, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  appendUInt32(out, bits);
}

// A binary STL of `triangles` records declaring `count` (the records' count by default).
Bytes binarySTL(std::uint32_t triangles, std::optional<std::uint32_t> count = {}) {
  Bytes out(80, std::byte{'s'});
  appendUInt32(out, count.value_or(triangles));
  // Each record takes 50 bytes: 12 floats and two attribute bytes. The whole buffer is therefore
  // 84 + 50 n bytes, 134 for one triangle. Triangle i has the corners (i, 0, 0), (i + 1, 0, 0) and
  // (i, 1, 0), so a vertex read back tells which record it came from.
  for (std::uint32_t i = 0; i < triangles; ++i) {
    for (const float v : {0.f, 0.f, 1.f})
      appendFloat(out, v);  // normal
    const auto base = static_cast<float>(i);
    for (const float v : {base, 0.f, 0.f, base + 1, 0.f, 0.f, base, 1.f, 0.f})
      appendFloat(out, v);
    out.push_back(std::byte{0});
    out.push_back(std::byte{0});
  }
  return out;
}

// The string_view length leaves out a literal's terminating null, so the bytes are exactly the
// text.
Bytes bytesOf(std::string_view text) {
  Bytes out(text.size());
  std::memcpy(out.data(), text.data(), text.size());
  return out;
}

std::string base64(const Bytes& bytes) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = 0;
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    for (std::size_t j = 0; j < n; ++j)
      group |= static_cast<std::uint32_t>(bytes[i + j]) << (16 - 8 * j);
    // A group of n bytes fills n + 1 characters and the rest is padding. For "hi", n is 2 and the
    // group is 0x686900, which gives a, G, k and then one "=".
    for (std::size_t j = 0; j < 4; ++j)
      out += j <= n ? alphabet[(group >> (18 - 6 * j)) & 63] : '=';
  }
  return out;
}

const char* const kPLYPoints =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
    "property float z\nend_header\n0 0 0\n1 0 0\n0 1 0\n";
// The same three vertices as kPLYPoints plus one face, so the face element is what turns the
// result from points into triangles.
const char* const kPLYMesh =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
    "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
    "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

TEST(BinarySTLGeometry, SizeChecks) {
  // One byte less than the 80-byte header and the count need together, so the count cannot even be
  // read.
  EXPECT_FALSE(makeBinarySTLGeometry(Bytes(83)));
  EXPECT_FALSE(makeBinarySTLGeometry(binarySTL(0)));  // 84 bytes, count 0
  Bytes short1 = binarySTL(1);
  short1.pop_back();  // 133 bytes for one triangle
  EXPECT_FALSE(makeBinarySTLGeometry(short1));
  EXPECT_TRUE(makeBinarySTLGeometry(binarySTL(1)));
  // A count that would wrap 32-bit arithmetic (84 + 50 n) is checked in 64 bits.
  EXPECT_FALSE(makeBinarySTLGeometry(binarySTL(2, 0xFFFFFFFFu)));
  EXPECT_FALSE(makeBinarySTLGeometry(binarySTL(2, 85899346u)));  // 50 n wraps to 8 in 32 bits
  // An ASCII STL's count field is whatever its bytes hold; the size check rejects it.
  std::string ascii = "solid x\n" + std::string(100, ' ') + "endsolid x\n";
  // Bytes 80 to 83 of this 119-byte text are spaces, so the count reads as 0x20202020, over 538
  // million triangles, with only 35 bytes left to hold them.
  EXPECT_FALSE(makeBinarySTLGeometry(bytesOf(ascii)));
}

TEST(BinarySTLGeometry, UnsharedVerticesWithFacetNormals) {
  Bytes bytes = binarySTL(2);
  bytes.resize(200);  // 16 bytes beyond the last record are ignored
  const auto geometry = makeBinarySTLGeometry(bytes);
  ASSERT_TRUE(geometry);
  const auto& vertices = *geometry->source(scene::Semantic::vertex);
  const auto& normals = *geometry->source(scene::Semantic::normal);
  // Both triangles touch (1, 0, 0), yet it is stored twice: three vertices per triangle, six in
  // all, so each corner can carry its own facet's normal.
  EXPECT_EQ(vertices.vectorCount(), 6);
  EXPECT_EQ(normals.vectorCount(), 6);
  EXPECT_EQ(vertices.dataStride(), 12);
  // Vector 4 is the second corner of triangle 1, at x = 1 + 1.
  EXPECT_EQ(scene::Vec3(vertices.vector(4)), scene::Vec3(2, 0, 0));
  EXPECT_EQ(scene::Vec3(normals.vector(5)), scene::Vec3(0, 0, 1));
  ASSERT_EQ(geometry->elements().size(), 1u);
  const auto& element = *geometry->elements()[0];
  EXPECT_EQ(element.primitiveType(), scene::PrimitiveType::triangles);
  EXPECT_EQ(element.primitiveCount(), 2);
  EXPECT_EQ(element.bytesPerIndex(), 4);
  for (std::int64_t i = 0; i < 6; ++i)
    EXPECT_EQ(element.index(i), i);
  EXPECT_TRUE(geometry->materials.empty());
}

TEST(DefaultModelMaterial, FillsEverySlotOfTheSubtree) {
  // The geometry sits at the root and two levels down, with a node without geometry between them,
  // so the walk has to go on past an empty node.
  auto root = scene::Node::make(scene::Geometry::make({}, {}));  // no slots
  auto child = scene::Node::make(scene::Geometry::make({}, {}));
  child->geometry()->materials = {scene::Material::make(), scene::Material::make(),
                                  scene::Material::make()};
  root->addChildNode(scene::Node::make());
  root->childNodes()[0]->addChildNode(child);
  applyDefaultModelMaterial(*root);
  // A geometry without slots is given one; existing slots are replaced and their number is kept.
  ASSERT_EQ(root->geometry()->materials.size(), 1u);
  ASSERT_EQ(child->geometry()->materials.size(), 3u);
  const auto& material = *child->geometry()->materials[2];
  // The slots share one material object, so changing it through one slot changes the others too.
  EXPECT_EQ(child->geometry()->materials[0], child->geometry()->materials[2]);
  EXPECT_EQ(material.lightingModel, scene::LightingModel::blinn);
  EXPECT_EQ(*material.diffuse.color(), Color::rgb(0.76, 0.81, 0.88));
  EXPECT_EQ(*material.specular.color(), Color::rgb(0.2, 0.24, 0.3));
  EXPECT_TRUE(material.isDoubleSided);
}

TEST(Base64, LenientAroundTheAlphabetStrictWithin) {
  const auto decoded = [](std::string_view text) -> std::optional<std::string> {
    // A failed decode stays nullopt, apart from the empty string that empty input gives. Without
    // that difference the checks below could not tell rejection from success with no bytes.
    const auto bytes = decodeBase64IgnoringUnknownCharacters(text);
    if (!bytes) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  };
  EXPECT_EQ(decoded("aGVsbG8="), "hello");
  EXPECT_EQ(decoded("aGVs\nbG8=\r\n"), "hello");  // line breaks passed over
  EXPECT_EQ(decoded("aG Vs*bG8="), "hello");
  EXPECT_EQ(decoded("aGk="), "hi");
  EXPECT_EQ(decoded("aA=="), "h");
  EXPECT_EQ(decoded(""), "");
  EXPECT_FALSE(decoded("aGVsbG8"));   // not a multiple of four
  EXPECT_FALSE(decoded("aA==aGk="));  // padding before the end
  // One letter carries 6 bits, too few for a byte, although the length is a multiple of four.
  EXPECT_FALSE(decoded("a==="));
  EXPECT_FALSE(decoded("aG=k"));
}

TEST(EmbeddedModelData, DataURLPrefixAndChoiceOfReader) {
  const Bytes stl = binarySTL(1);
  EXPECT_EQ(decodeEmbeddedModelData("data:model/stl;base64," + base64(stl)), stl);
  EXPECT_EQ(decodeEmbeddedModelData(base64(stl)), stl);
  // Only the first comma ends the prefix; a second is passed over like any stray character.
  const std::string encoded = base64(stl);
  EXPECT_EQ(decodeEmbeddedModelData("x," + encoded.substr(0, 8) + "," + encoded.substr(8)), stl);
  // Empty text is valid for the base64 decoder itself, but a model without bytes is refused here.
  EXPECT_FALSE(decodeEmbeddedModelData("data:,"));
  EXPECT_FALSE(decodeEmbeddedModelData("data:,abc"));

  // The extension counts in either case, and only at the end of the name. With no name, the flag
  // decides.
  EXPECT_TRUE(isEmbeddedPLYModel("x.PLY", false));
  EXPECT_TRUE(isEmbeddedPLYModel("scan.ply", false));
  EXPECT_FALSE(isEmbeddedPLYModel("x.ply.stl", false));
  EXPECT_FALSE(isEmbeddedPLYModel(std::nullopt, false));
  EXPECT_TRUE(isEmbeddedPLYModel(std::nullopt, true));
}

TEST(EmbeddedModelNode, PLYPointCloudsMeshesAndFailures) {
  // Points without faces become a point cloud, with faces a mesh, whatever the flag says.
  const auto points = makeEmbeddedModelNode(bytesOf(kPLYPoints), true);
  ASSERT_TRUE(points && points->geometry());
  EXPECT_EQ(points->geometry()->elements().at(0)->primitiveType(), scene::PrimitiveType::point);
  const auto mesh = makeEmbeddedModelNode(bytesOf(kPLYMesh), true);
  ASSERT_TRUE(mesh && mesh->geometry());
  EXPECT_EQ(mesh->geometry()->elements().at(0)->primitiveType(), scene::PrimitiveType::triangles);
  EXPECT_EQ(mesh->geometry()->elements().at(0)->primitiveCount(), 1);

  EXPECT_FALSE(makeEmbeddedModelNode(bytesOf("not a ply"), true));
  EXPECT_FALSE(makeEmbeddedModelNode(
      bytesOf("ply\nformat binary_big_endian 1.0\nelement vertex 1\nproperty float x\n"
              "end_header\n"),
      true));
  EXPECT_FALSE(makeEmbeddedModelNode(
      bytesOf("ply\nformat ascii 1.0\nelement vertex 0\nproperty float x\nend_header\n"), true));
  // Counts far beyond the bytes present allocate nothing by them: a few vertices at most.
  for (const char* format : {"ascii", "binary_little_endian"}) {
    // Both counts are 2 to the power of 40, while the body is only six bytes: one vertex line as
    // ASCII, and less than the 12 bytes of a single binary vertex.
    const std::string huge = std::string("ply\nformat ") + format +
                             " 1.0\nelement vertex 1099511627776\nproperty float x\n"
                             "property float y\nproperty float z\nelement face 1099511627776\n"
                             "property list uchar int vertex_indices\nend_header\n0 0 0\n";
    SCOPED_TRACE(format);
    const auto node = makeEmbeddedModelNode(bytesOf(huge), true);
    // Either outcome is accepted, no node or a node with few vertices; what matters is that the
    // declared count does not set the size.
    if (node && node->geometry()) {
      EXPECT_LE(node->geometry()->source(scene::Semantic::vertex)->vectorCount(), 4);
    }
  }
  // STL bytes get the default model material.
  const auto stl = makeEmbeddedModelNode(binarySTL(1), false);
  ASSERT_TRUE(stl);
  // makeBinarySTLGeometry leaves the materials empty, so a single material here shows that the
  // default was applied afterwards.
  EXPECT_EQ(stl->geometry()->materials.size(), 1u);
  EXPECT_FALSE(makeEmbeddedModelNode(bytesOf(kPLYMesh), false));  // PLY text is no binary STL
}

TEST(ModelContainer, MatrixSwapsHeightIntoSceneZ) {
  const MaterialBlock block{.sizeX = 100, .sizeY = 50, .originX = 10, .originY = 20};
  const std::vector<double> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const auto container = makeModelContainerNode(identity, 7, 8, 9, block);
  const scene::Mat4 t = container->transform();
  // With a 16-element matrix the arguments 7, 8 and 9 have no effect. Scene x is m12 less the
  // block's centre, 0 - (10 + 50) = -60, and scene y is the centre less m14, (20 + 25) - 0 = 45.
  EXPECT_EQ(t[3], scene::Vec4(-60, 45, 0, 1));
  EXPECT_EQ(t[0], scene::Vec4(1, 0, 0, 0));
  EXPECT_EQ(t[1], scene::Vec4(0, 0, 1, 0));  // the model's Y axis is scene Z
  // The model's Z axis points to minus scene Y. Together with the line above this is a quarter
  // turn about X, so the model is not mirrored.
  EXPECT_EQ(t[2], scene::Vec4(0, -1, 0, 0));

  // Translation m12 150, m13 5, m14 100 on a 300 x 200 block at the origin.
  std::vector<double> moved = identity;
  moved[12] = 150;
  moved[13] = 5;
  moved[14] = 100;
  const MaterialBlock centred{.sizeX = 300, .sizeY = 200, .originZ = 0};
  EXPECT_EQ(makeModelContainerNode(moved, 0, 0, 0, centred)->transform()[3],
            scene::Vec4(0, 0, 5, 1));

  // Any other count places the container by x, y, z alone.
  const std::vector<double> twelve(12, 1.0);
  const MaterialBlock raised{.sizeX = 100, .sizeY = 50, .originX = 10, .originY = 20, .originZ = 2};
  // The same centring with x, y, z: 70 - (10 + 50) = 10, (20 + 25) - 25 = 20, and the height above
  // the block's originZ, 5 - 2 = 3.
  const auto placed = makeModelContainerNode(twelve, 70, 25, 5, raised);
  EXPECT_EQ(placed->position(), scene::Vec3(10, 20, 3));
  EXPECT_EQ(placed->orientation(), scene::Quat(1, 0, 0, 0));
  EXPECT_EQ(placed->scale(), scene::Vec3(1));
}

TEST(Model3DNode, ContainerHoldsTheModelOrNothing) {
  const MaterialBlock block{.sizeX = 100, .sizeY = 50};
  EmbeddedModel model;
  model.x = 50;
  model.y = 25;
  EXPECT_FALSE(makeModel3DNode(model, block));  // no serialized data
  model.data = "data:application/octet-stream;base64," + base64(binarySTL(2));
  const auto node = makeModel3DNode(model, block);
  ASSERT_TRUE(node);
  EXPECT_TRUE(node->name().empty());
  // x 50 and y 25 are the middle of the 100 x 50 block, which is the scene's origin.
  EXPECT_EQ(node->position(), scene::Vec3(0, 0, 0));
  ASSERT_EQ(node->childNodes().size(), 1u);
  EXPECT_EQ(node->childNodes()[0]->geometry()->elements()[0]->primitiveCount(), 2);

  // The name stays set for the rest of the test, so every later call goes to the PLY reader.
  model.filename = "cloud.PLY";
  EXPECT_FALSE(makeModel3DNode(model, block));  // STL bytes read as PLY
  model.data = base64(bytesOf(kPLYPoints));
  ASSERT_TRUE(makeModel3DNode(model, block));
  // None of these characters belongs to the alphabet, so nothing is left to decode.
  model.data = "!!!!";
  EXPECT_FALSE(makeModel3DNode(model, block));
  model.data = "data:,";
  EXPECT_FALSE(makeModel3DNode(model, block));
}

}  // namespace
}  // namespace vf
