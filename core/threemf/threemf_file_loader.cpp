#include "core/threemf/threemf_file_loader.h"

#include "core/viewer/format_not_built_error.h"

namespace vf {

SceneLoadResult ThreeMFFileLoader::loadSceneNow(const Url&, ColorMode, const ModelColors&) const {
  throw FormatNotBuiltError("3MF");
}

}  // namespace vf
