/*
 * Refuses each load by throwing FormatNotBuiltError, whatever the arguments, without touching the
 * file.
 */
#include "core/meshes/dxf_file_loader.h"

#include "core/viewer/format_not_built_error.h"

namespace vf {

SceneLoadResult DXFFileLoader::loadSceneNow(const Url&, ColorMode, const ModelColors&) const {
  throw FormatNotBuiltError("DXF");
}

}  // namespace vf
