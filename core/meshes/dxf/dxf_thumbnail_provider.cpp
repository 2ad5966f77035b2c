/*
 * Makes a still picture of a DXF file by parsing it, building its scene with the colours for that
 * URL and taking a snapshot from the first camera child.
 */
#include "core/meshes/dxf/dxf_thumbnail_provider.h"

#include "core/meshes/dxf/dxf_parser.h"
#include "core/meshes/dxf/dxf_scene_builder.h"
#include "core/viewer/model_colors.h"

namespace vf {

std::optional<image::Image> DXFThumbnailProvider::renderedThumbnailImage(const Url& from,
                                                                         Size canvasSize,
                                                                         double scale) const {
  prepareSnapshot();
  const DXFDocument document = DXFParser().parse(from);
  // Checked before the scene is built, so an empty drawing costs no rendering.
  if (document.isEmpty()) return std::nullopt;
  const auto scene = DXFSceneBuilder::makeDXFScene(document, modelColors(from));
  const scene::Node* pointOfView = firstCameraChild(*scene);
  return snapshotThumbnail(*scene, pointOfView, canvasSize, scale, "DXFThumbnailProvider");
}

}  // namespace vf
