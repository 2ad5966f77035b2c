/*
 * Loads a PLY file in one pass: bytes are read under a size cap, parsed into a body, and the body
 * becomes a scene. The same body then supplies the panel record and the colour flag, so it must
 * outlive the scene building.
 */
#include "core/meshes/ply/ply_file_loader.h"

#include "core/meshes/ply/detail/body_columns.h"
#include "core/meshes/ply/ply_model_file_type.h"
#include "core/meshes/ply/ply_scene_nodes.h"
#include "platform/io/read_file.h"

namespace vf {

PLYFileInfo makePLYFileInfo(const PLYParser::ParsedBody& body) {
  PLYFileInfo info;
  info.pointCount = body.vertexCount;
  // Counts stored triangles, not the header's declared faces: 12 indices give 4.
  info.faceCount = static_cast<std::int64_t>(body.faceIndices.size() / 3);
  // Without a finite position the bounds are still +inf and -inf, which have no meaningful extent.
  if (body.hasBounds()) {
    info.boundsWidth = meshes::detail::extent(body.boundsMin.x, body.boundsMax.x);
    info.boundsHeight = meshes::detail::extent(body.boundsMin.y, body.boundsMax.y);
    info.boundsDepth = meshes::detail::extent(body.boundsMin.z, body.boundsMax.z);
  }
  info.hasColor = body.hasColor;
  info.hasNormals = body.hasNormals;
  return info;
}

SceneLoadResult PLYFileLoader::loadSceneNow(const Url& from, ColorMode colorMode,
                                            const ModelColors&) const {
  PLYParser::ParsedBody body;
  {
    // The file's bytes go as soon as the body holds what the scene needs.
    const auto file = io::readRegularFile(from.path(), kMaximumPLYFileBytes);
    body = parsePLYFile(file);
  }
  auto built = makePLYScene(body, colorMode);
  std::vector<SceneColorEntry> entries;
  // The controller gets one entry or none, since a body without colours has nothing to switch.
  if (built.colorEntry) entries.push_back(std::move(*built.colorEntry));
  return {std::move(built.scene), std::make_shared<SceneColorController>(std::move(entries)),
          ModelFileInfo::ply(makePLYFileInfo(body)),
          ModelCapabilities::copying(PLYModelFileType(), body.hasColor)};
}

}  // namespace vf
