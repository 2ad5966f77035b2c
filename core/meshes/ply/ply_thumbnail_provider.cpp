/*
 * Turns a PLY file into a picture in one pass: read, parse, build a scene in full colour, add a
 * camera, snapshot.
 */
#include "core/meshes/ply/ply_thumbnail_provider.h"

#include "core/meshes/ply/detail/thumbnail_snapshot.h"
#include "core/meshes/ply/ply_file_loader.h"
#include "core/meshes/ply/ply_scene_nodes.h"
#include "core/viewer/scene_helpers.h"
#include "platform/io/read_file.h"

namespace vf {

std::optional<image::Image> PLYThumbnailProvider::renderedThumbnailImage(const Url& from,
                                                                         Size canvasSize,
                                                                         double scale) const {
  // Runs ahead of the file work, so whatever it throws surfaces before a byte is read.
  prepareSnapshot();
  PLYParser::ParsedBody body;
  {
    // The inner scope ends the life of the file's contents once parsed, so they are not held
    // through the scene build and the rendering.
    const auto file = io::readRegularFile(from.path(), kMaximumPLYFileBytes);
    body = parsePLYFile(file);
  }
  if (body.vertexCount == 0) return std::nullopt;
  const auto built = makePLYScene(body, ColorMode::fullColor);
  const auto& root = built.scene->rootNode();
  // The camera aims at the first child, or at the root itself when it has none. This is picked
  // before the camera joins the root's children.
  const auto& target = root->childNodes().empty() ? root : root->childNodes().front();
  auto camera = body.faceIndices.empty() ? meshes::detail::makeFrontCameraNode()
                                         : makeThumbnailCameraNode(*target);
  root->addChildNode(camera);
  return snapshotThumbnail(*built.scene, camera.get(), canvasSize, scale);
}

}  // namespace vf
