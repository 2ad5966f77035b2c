/*
 * Parses a drawing once and uses that one document for both the scene and the file description, so
 * the two agree. Exceptions from the parser pass straight through to the caller.
 */
#include "core/meshes/dxf/dxf_file_loader.h"

#include "core/meshes/dxf/dxf_parser.h"
#include "core/meshes/dxf/dxf_scene_builder.h"

namespace vf {

SceneLoadResult DXFFileLoader::loadSceneNow(const Url& from, ColorMode,
                                            const ModelColors& colors) const {
  const DXFDocument document = DXFParser().parse(from);
  auto scene = DXFSceneBuilder::makeDXFScene(document, colors);
  return {std::move(scene), std::make_shared<SceneColorController>(),
          ModelFileInfo::dxf(makeDXFFileInfo(document)), std::nullopt};
}

DXFFileInfo makeDXFFileInfo(const DXFDocument& document) {
  DXFFileInfo info;
  info.entityCount = static_cast<std::int64_t>(document.entities.size());
  info.units = document.units;
  // Without bounds the extents keep DXFFileInfo's own defaults; x from -2 to 4 gives a width of 6.
  if (const auto bounds = document.bounds()) {
    info.boundsWidth = bounds->max.x - bounds->min.x;
    info.boundsHeight = bounds->max.y - bounds->min.y;
  }
  return info;
}

}  // namespace vf
