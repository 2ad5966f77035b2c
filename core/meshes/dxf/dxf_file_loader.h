#pragma once
// Opens DXF drawings for the viewer: parses the file, builds its scene and describes it.

#include "core/meshes/dxf/dxf_document.h"
#include "core/viewer/model_file_loader.h"

namespace vf {

class DXFFileLoader final : public ModelFileLoader {
 public:
  // The drawing's scene, an empty colour controller, its DXFFileInfo and no capabilities (the
  // DXF file type's own hold). Throws what DXFParser::parse(url) throws; a drawing without
  // entities is not an error.
  SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                               const ModelColors& colors) const override;
};

// The entity count, units and bounds extents of a drawing (no extents without bounds).
DXFFileInfo makeDXFFileInfo(const DXFDocument& document);

}  // namespace vf
