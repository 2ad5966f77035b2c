/*
 * Renders an STL picture by building the scene in thumbnail mode, hanging a camera fitted to its
 * model on the root and passing both to snapshotThumbnail().
 */
#include "core/viewer/stl_thumbnail_provider.h"

#include "core/viewer/scene_helpers.h"
#include "core/viewer/stl_file_loader.h"

namespace vf {

std::optional<image::Image> STLThumbnailProvider::renderedThumbnailImage(const Url& from,
                                                                         Size canvasSize,
                                                                         double scale) const {
  // Comes before the load on purpose: started later, the renderer could not warm up during it.
  prepareSnapshot();
  auto [scene, model] = makeSTLScene(from, STLSceneUse::thumbnail);
  auto camera = makeThumbnailCameraNode(*model);
  scene->rootNode()->addChildNode(camera);
  return snapshotThumbnail(*scene, camera.get(), canvasSize, scale);
}

}  // namespace vf
