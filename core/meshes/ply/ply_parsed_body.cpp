/*
 * Runs header and body parsing in order and hands the resulting columns back as single vertices.
 * The header must come first, because its format picks the body reader and that reader needs its
 * layouts.
 */
#include <cstring>

#include "core/meshes/ply/detail/body_columns.h"
#include "core/meshes/ply/ply_parser.h"

namespace vf {
namespace {

// Copies one tightly packed vector out of a column. Index 2 with 3 components reads 12 bytes from
// byte 24. Nothing is checked here, so the index must already be in range.
void readFloats(const scene::ByteBuffer& buffer, std::int64_t index, std::size_t components,
                float* out) {
  const std::size_t bytes = components * sizeof(float);
  std::memcpy(out, buffer.data() + static_cast<std::size_t>(index) * bytes, bytes);
}

}  // namespace

// An empty buffer instead of null lets users of positions dereference it without a test.
PLYParser::ParsedBody::ParsedBody() : positions(std::make_shared<const scene::ByteBuffer>()) {}

PLYVertex PLYParser::ParsedBody::vertex(std::int64_t index) const {
  if (index < 0 || index >= vertexCount) throw std::out_of_range("PLY body: vertex index");
  PLYVertex v;
  // Sized for the widest column, colour; its fourth component is read but has no place in
  // PLYVertex.
  float values[4];
  readFloats(*positions, index, 3, values);
  v.x = values[0];
  v.y = values[1];
  v.z = values[2];
  const std::uint8_t flags =
      vertexFlags.empty()
          ? static_cast<std::uint8_t>((hasNormals ? meshes::detail::kHasNormal : 0) |
                                      (hasColor ? meshes::detail::kHasColor : 0))
          : vertexFlags[static_cast<std::size_t>(index)];
  // The column's presence decides whether values are copied, while the flag only sets hasNormal.
  // Colours work alike.
  if (normals) {
    readFloats(*normals, index, 3, values);
    v.nx = values[0];
    v.ny = values[1];
    v.nz = values[2];
  }
  if (colors) {
    readFloats(*colors, index, 4, values);
    v.r = values[0];
    v.g = values[1];
    v.b = values[2];
  }
  v.hasNormal = (flags & meshes::detail::kHasNormal) != 0;
  v.hasColor = (flags & meshes::detail::kHasColor) != 0;
  return v;
}

PLYParser::ParsedBody parsePLYFile(std::span<const std::byte> data) {
  const auto header = PLYParser::parseHeader(data);
  return header.format == PLYParser::Format::binaryLittle ? PLYParser::parseBinaryBody(data, header)
                                                          : PLYParser::parseASCIIBody(data, header);
}

std::vector<PLYVertex> PLYParser::ParsedBody::vertices() const {
  std::vector<PLYVertex> result;
  result.reserve(static_cast<std::size_t>(vertexCount));
  for (std::int64_t i = 0; i < vertexCount; ++i)
    result.push_back(vertex(i));
  return result;
}

}  // namespace vf
