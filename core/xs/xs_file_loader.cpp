#include "core/xs/xs_file_loader.h"

#include "core/viewer/format_not_built_error.h"

namespace vf {

SceneLoadResult XSFileLoader::loadSceneNow(const Url&, ColorMode, const ModelColors&) const {
  throw FormatNotBuiltError("XS");
}

}  // namespace vf
