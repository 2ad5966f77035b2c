#include "core/xcs/xcs_file_loader.h"

#include "core/viewer/format_not_built_error.h"

namespace vf {

SceneLoadResult XCSFileLoader::loadSceneNow(const Url&, ColorMode, const ModelColors&) const {
  throw FormatNotBuiltError("XCS");
}

}  // namespace vf
