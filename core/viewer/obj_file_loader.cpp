#include "core/viewer/obj_file_loader.h"

#include "core/viewer/format_not_built_error.h"

namespace vf {

SceneLoadResult OBJFileLoader::loadSceneNow(const Url&, ColorMode, const ModelColors&) const {
  throw FormatNotBuiltError("OBJ");
}

}  // namespace vf
