/*
 * Refuses each PLY load by throwing FormatNotBuiltError, whatever the arguments.
 */
#include "core/meshes/ply_file_loader.h"

#include "core/viewer/format_not_built_error.h"

namespace vf {

SceneLoadResult PLYFileLoader::loadSceneNow(const Url&, ColorMode, const ModelColors&) const {
  throw FormatNotBuiltError("PLY");
}

}  // namespace vf
