/*
 * Builds the scene of an ASC file by recasting its points as a PLY body and letting the PLY code
 * make the cloud. The points are copied into separate packed columns for positions, normals and
 * colours, so the parse result is not needed once the scene exists. The colour entry travels back
 * beside the scene for the caller to manage.
 */
#include "core/meshes/ply/asc_point_cloud_node.h"

#include <array>
#include <cstring>

#include "core/meshes/ply/ply_scene_nodes.h"
#include "core/viewer/scene_helpers.h"

namespace vf {
namespace {

// Packs N floats per point with no gaps, in point order, so that entry i of each column describes
// the same point. `values` must return exactly N floats.
template <std::size_t N, typename Values>
std::shared_ptr<scene::ByteBuffer> column(std::span<const ASCPoint> points, Values values) {
  auto buffer = std::make_shared<scene::ByteBuffer>(points.size() * N * sizeof(float));
  std::byte* out = buffer->data();
  for (const auto& point : points) {
    const std::array<float, N> v = values(point);
    std::memcpy(out, v.data(), sizeof v);
    out += sizeof v;
  }
  return buffer;
}

// The points as the columns of a PLY body, so that both formats build their clouds alike.
PLYParser::ParsedBody bodyOf(std::span<const ASCPoint> points, bool hasColor, bool hasNormals) {
  PLYParser::ParsedBody body;
  body.vertexCount = static_cast<std::int64_t>(points.size());
  body.positions = column<3>(points, [](const ASCPoint& p) { return std::array{p.x, p.y, p.z}; });
  // The flags are switched off for an empty cloud, so they agree with the columns created below.
  body.hasNormals = hasNormals && !points.empty();
  body.hasColor = hasColor && !points.empty();
  if (body.hasNormals) {
    body.normals = column<3>(points, [](const ASCPoint& p) {
      return std::array{p.nx, p.ny, p.nz};
    });
  }
  if (body.hasColor) {
    // ASC has no opacity column, so the fourth component is always 1.
    body.colors = column<4>(points, [](const ASCPoint& p) {
      return std::array{p.r, p.g, p.b, 1.0f};
    });
  }
  for (const auto& p : points) {
    body.boundsMin = glm::min(body.boundsMin, scene::Vec3(p.x, p.y, p.z));
    body.boundsMax = glm::max(body.boundsMax, scene::Vec3(p.x, p.y, p.z));
  }
  return body;
}

}  // namespace

ASCPointCloudNode makeASCPointCloudNode(std::span<const ASCPoint> points, bool hasColor,
                                        bool hasNormals, ColorMode colorMode) {
  auto cloud =
      makePointCloudNode(bodyOf(points, hasColor, hasNormals), colorMode == ColorMode::fullColor);
  return {std::move(cloud.node), std::move(cloud.colorEntry)};
}

ASCScene makeASCScene(const ASCParseResult& parsed, ColorMode colorMode) {
  ASCScene result{scene::Scene::make(), std::nullopt};
  if (!parsed.points.empty()) {
    auto cloud =
        makeASCPointCloudNode(parsed.points, parsed.hasColor, parsed.hasNormals, colorMode);
    result.scene->rootNode()->addChildNode(cloud.node);
    normalizeNode(*cloud.node);
    result.colorEntry = std::move(cloud.colorEntry);
  }
  // Lights are added even when there are no points, so an empty file still gives a valid scene.
  addDefaultLights(*result.scene);
  return result;
}

}  // namespace vf
