// Arbitrary bytes read as a PLY file: the header, then both body readers whatever the format
// says, then the scene nodes. Errors must be PLYParseError; every body must keep its
// invariants (indices name vertices, columns match the count, bounds stay finite).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/meshes/ply/ply_file_loader.h"
#include "core/meshes/ply/ply_parser.h"
#include "core/meshes/ply/ply_scene_nodes.h"

namespace {

void check(const vf::PLYParser::ParsedBody& body) {
  const auto n = static_cast<std::size_t>(body.vertexCount);
  if (body.positions->size() != n * 12) std::abort();
  if (body.hasNormals != (body.normals != nullptr)) std::abort();
  if (body.hasColor != (body.colors != nullptr)) std::abort();
  if (body.normals && body.normals->size() != n * 12) std::abort();
  if (body.colors && body.colors->size() != n * 16) std::abort();
  if (!body.vertexFlags.empty() && body.vertexFlags.size() != n) std::abort();
  if (body.faceIndices.size() % 3 != 0) std::abort();
  for (const auto index : body.faceIndices) {
    if (index < 0 || static_cast<std::size_t>(index) >= n) std::abort();
  }
  if (body.hasBounds()) {
    for (int i = 0; i < 3; ++i) {
      if (!std::isfinite(body.boundsMin[i]) || !std::isfinite(body.boundsMax[i])) std::abort();
      if (body.boundsMin[i] > body.boundsMax[i]) std::abort();
    }
  }
  if (n > 0) body.vertex(static_cast<std::int64_t>(n - 1));
  const auto info = vf::makePLYFileInfo(body);
  for (const auto& extent : {info.boundsWidth, info.boundsHeight, info.boundsDepth}) {
    if (extent && !(std::isfinite(*extent) && *extent >= 0)) std::abort();
  }
  if (n > 0 && n < (1u << 16)) {
    vf::makePointCloudNode(body, true);
    vf::makeMeshNode(body);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  vf::PLYParser::ParsedHeader header;
  try {
    header = vf::PLYParser::parseHeader(bytes);
  } catch (const vf::PLYParseError&) {
    return 0;
  }
  if (header.bodyOffset < 0 || static_cast<std::size_t>(header.bodyOffset) > size) std::abort();
  check(vf::PLYParser::parseASCIIBody(bytes, header));
  check(vf::PLYParser::parseBinaryBody(bytes, header));
  return 0;
}
