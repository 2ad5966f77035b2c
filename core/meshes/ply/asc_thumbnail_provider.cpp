/*
 * Makes a thumbnail in one pass: parse the file, build a scene from its points, hang a front
 * camera under the root node and snapshot the result.
 */
#include "core/meshes/ply/asc_thumbnail_provider.h"

#include "core/meshes/ply/asc_file_loader.h"
#include "core/meshes/ply/asc_point_cloud_node.h"
#include "core/meshes/ply/detail/thumbnail_snapshot.h"

namespace vf {

std::optional<image::Image> ASCThumbnailProvider::renderedThumbnailImage(const Url& from,
                                                                         Size canvasSize,
                                                                         double scale) const {
  prepareSnapshot();
  const auto parsed = readASCFile(from.path());
  // Without points the scene would hold only its lights, so no picture is made.
  if (parsed.points.empty()) return std::nullopt;
  const auto built = makeASCScene(parsed, ColorMode::fullColor);
  auto camera = meshes::detail::makeFrontCameraNode();
  built.scene->rootNode()->addChildNode(camera);
  return snapshotThumbnail(*built.scene, camera.get(), canvasSize, scale);
}

}  // namespace vf
