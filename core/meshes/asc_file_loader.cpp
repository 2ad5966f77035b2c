/*
 * Throws FormatNotBuiltError for every ASC load, without using any argument.
 */
#include "core/meshes/asc_file_loader.h"

#include "core/viewer/format_not_built_error.h"

namespace vf {

SceneLoadResult ASCFileLoader::loadSceneNow(const Url&, ColorMode, const ModelColors&) const {
  throw FormatNotBuiltError("ASC");
}

}  // namespace vf
