// Embedded 3D models of laser projects: decoding, reading and placing on the 3D canvas.
#include "core/laser/embedded_model.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "core/laser/base64.h"
#include "core/meshes/ply/ply_parser.h"
#include "core/meshes/ply/ply_scene_nodes.h"
#include "platform/text/unicode.h"

namespace vf {
namespace {

// The header is 80 bytes and a 4-byte triangle count. A triangle record is a normal of 12 bytes,
// three corners of 12 bytes each and 2 more bytes that are not read here.
constexpr std::uint64_t kSTLHeaderSize = 84;
constexpr std::uint64_t kSTLTriangleSize = 50;

// Built byte by byte, so the result depends on neither the host's byte order nor the alignment of
// the pointer. The bytes 01 02 00 00 give 513.
std::uint32_t readUInt32LE(const std::byte* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Three little-endian floats from the record into the column, as host floats.
void copyVector(const std::byte* from, std::byte* to) {
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t bits = readUInt32LE(from + 4 * i);
    std::memcpy(to + 4 * i, &bits, 4);
  }
}

// The data is tightly packed: three 4-byte floats per vertex, offset 0, stride 12. The buffer must
// hold 12 * count bytes.
std::shared_ptr<scene::GeometrySource> makeFloatSource(std::shared_ptr<scene::ByteBuffer> data,
                                                       scene::Semantic semantic,
                                                       std::int64_t count) {
  return std::make_shared<scene::GeometrySource>(std::move(data), semantic, count, true, 3, 4, 0,
                                                 12);
}

std::shared_ptr<scene::Node> makePLYModelNode(std::span<const std::byte> bytes) {
  PLYParser::ParsedHeader header;
  try {
    header = PLYParser::parseHeader(bytes);
  } catch (const PLYParseError&) {
    // A header that does not parse counts as no model, which the callers see as null.
    return nullptr;
  }
  const auto body = header.format == PLYParser::Format::binaryLittle
                        ? PLYParser::parseBinaryBody(bytes, header)
                        : PLYParser::parseASCIIBody(bytes, header);
  if (body.vertexCount == 0) return nullptr;
  // The colour-switch entries are dropped: laser scenes have no colour modes.
  return body.faceIndices.empty() ? makePointCloudNode(body, true).node : makeMeshNode(body).node;
}

}  // namespace

std::shared_ptr<scene::Geometry> makeBinarySTLGeometry(std::span<const std::byte> bytes) {
  // Guards the read of the count at bytes 80 to 83.
  if (bytes.size() < kSTLHeaderSize) return nullptr;
  // The count comes from the data and is checked against the real size. Two triangles need 84 +
  // 100 = 184 bytes; a longer buffer passes and its tail is ignored.
  const std::uint64_t count = readUInt32LE(bytes.data() + 80);
  // 64-bit arithmetic: 84 + 50 n cannot wrap, and the check comes before any allocation.
  if (count == 0 || bytes.size() < kSTLHeaderSize + kSTLTriangleSize * count) return nullptr;
  // Indices are 32-bit, so the vertex count has to fit them.
  if (3 * count > std::numeric_limits<std::uint32_t>::max()) return nullptr;
  const auto vertexCount = static_cast<std::size_t>(3 * count);

  auto positions = std::make_shared<scene::ByteBuffer>(vertexCount * 12);
  auto normals = std::make_shared<scene::ByteBuffer>(vertexCount * 12);
  auto indices = std::make_shared<scene::ByteBuffer>(vertexCount * 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::byte* record = bytes.data() + kSTLHeaderSize + kSTLTriangleSize * i;
    // Corners follow the normal at record offsets 12, 24 and 36. For triangle 2, corner 1, the
    // vertex is 7: it is read from byte 184 + 24 = 208 and written to byte 84 of the positions.
    for (std::size_t corner = 0; corner < 3; ++corner) {
      const std::size_t vertex = 3 * i + corner;
      copyVector(record + 12 + 12 * corner, positions->data() + 12 * vertex);
      // The facet normal is repeated for all three corners, which is why triangles share no
      // vertices.
      copyVector(record, normals->data() + 12 * vertex);
      const auto index = static_cast<std::uint32_t>(vertex);
      std::memcpy(indices->data() + 4 * vertex, &index, 4);
    }
  }
  const auto n = static_cast<std::int64_t>(vertexCount);
  return scene::Geometry::make(
      {makeFloatSource(std::move(positions), scene::Semantic::vertex, n),
       makeFloatSource(std::move(normals), scene::Semantic::normal, n)},
      {std::make_shared<scene::GeometryElement>(std::move(indices), scene::PrimitiveType::triangles,
                                                static_cast<std::int64_t>(count), 4)});
}

void applyDefaultModelMaterial(scene::Node& node) {
  if (const auto& geometry = node.geometry()) {
    const auto material = makeDefaultModelMaterial();
    // A geometry without materials still gets one slot; one with several keeps their number, and
    // all its slots point to the same material. This changes the geometry itself, so other nodes
    // using it change too.
    geometry->materials.assign(std::max<std::size_t>(1, geometry->materials.size()), material);
  }
  for (const auto& child : node.childNodes())
    applyDefaultModelMaterial(*child);
}

std::optional<std::vector<std::byte>> decodeEmbeddedModelData(std::string_view data) {
  // The base64 alphabet has no comma, so the first one can only end a prefix:
  // "data:model/stl;base64,AAAA" leaves "AAAA".
  if (const auto comma = data.find(','); comma != std::string_view::npos) {
    data.remove_prefix(comma + 1);  // a data-URL prefix with its media type
  }
  auto bytes = decodeBase64IgnoringUnknownCharacters(data);
  if (!bytes || bytes->empty()) return std::nullopt;
  return bytes;
}

bool isEmbeddedPLYModel(std::optional<std::string_view> filename, bool isPointCloudModel) {
  // A missing file name is treated as empty, so it means STL unless the point cloud flag is set.
  // "Part.PLY" counts as PLY.
  return isPointCloudModel || text::toLowerASCII(filename.value_or("")).ends_with(".ply");
}

std::shared_ptr<scene::Node> makeEmbeddedModelNode(std::span<const std::byte> bytes, bool asPLY) {
  // PLY nodes keep the materials their own builders gave them; only the STL geometry, which has
  // none, gets the default one below.
  if (asPLY) return makePLYModelNode(bytes);
  auto geometry = makeBinarySTLGeometry(bytes);
  if (!geometry) return nullptr;
  auto node = scene::Node::make(std::move(geometry));
  applyDefaultModelMaterial(*node);
  return node;
}

// On a 400 x 300 block with no offset, a is 200 and b is 150, so canvas point (50, 30, 10) becomes
// (-150, 120, 10). Y is subtracted from b because the canvas's y runs downward.
scene::Vec3 canvasBlockPosition(double x, double y, double z, const MaterialBlock& block) {
  const float a = block.sizeX / 2 + block.originX;
  const float b = block.sizeY / 2 + block.originY;
  return {static_cast<float>(x) - a, b - static_cast<float>(y),
          static_cast<float>(z) - block.originZ};
}

std::shared_ptr<scene::Node> makeModelContainerNode(std::span<const double> matrix, double x,
                                                    double y, double z,
                                                    const MaterialBlock& block) {
  auto container = scene::Node::make();
  // With a matrix, x, y and z are not used at all; any other length falls back to them.
  if (matrix.size() == 16) {
    // The scene origin is the centre of the block's base, at (a, b) from the canvas origin.
    const float a = block.sizeX / 2 + block.originX;
    const float b = block.sizeY / 2 + block.originY;
    // Column-major with Y as height: height becomes scene Z and the canvas's y scene -Y.
    const auto m = [&](std::size_t i) { return static_cast<float>(matrix[i]); };
    scene::Mat4 transform(1.0f);
    // Each column (x, height, canvas y, w) is reordered to (x, -canvas y, height, w). Column 1 of
    // an identity, (0, 1, 0, 0), becomes (0, 0, 1, 0), so the model's Y axis points up in the
    // scene. Swap and negation together are a rotation, so the model is not mirrored.
    for (std::size_t j = 0; j < 3; ++j) {
      transform[static_cast<int>(j)] =
          scene::Vec4(m(4 * j), -m(4 * j + 2), m(4 * j + 1), m(4 * j + 3));
    }
    // The translation gets the same swap plus the shift to the block's centre. A translation of
    // (50, 10, 30) on the 400 x 300 block gives (-150, 120, 10), matching canvasBlockPosition(50,
    // 30, 10); keep the two formulas in step.
    transform[3] = scene::Vec4(m(12) - a, b - m(14), m(13) - block.originZ, m(15));
    container->setTransform(transform);
  } else {
    container->setPosition(canvasBlockPosition(x, y, z, block));
  }
  return container;
}

std::shared_ptr<scene::Node> makeModel3DNode(const EmbeddedModel& model,
                                             const MaterialBlock& block) {
  if (!model.data) return nullptr;
  const auto bytes = decodeEmbeddedModelData(*model.data);
  if (!bytes) return nullptr;
  // The view borrows the model's string, so it must not outlive the model.
  const auto filename =
      model.filename ? std::optional<std::string_view>(*model.filename) : std::nullopt;
  auto node = makeEmbeddedModelNode(*bytes, isEmbeddedPLYModel(filename, model.isPointCloudModel));
  if (!node) return nullptr;
  // The container carries the placement and the model node stays a child, so a transform the model
  // node has of its own is kept.
  auto container = makeModelContainerNode(model.matrix, model.x, model.y, model.z, block);
  container->addChildNode(std::move(node));
  return container;
}

}  // namespace vf
