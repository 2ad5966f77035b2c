#pragma once
// Reads PLY files. This build has no PLY reader yet: every load fails with a clear error.

#include "core/viewer/model_file_loader.h"

namespace vf {

class PLYFileLoader final : public ModelFileLoader {
 public:
  SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                               const ModelColors& colors) const override;
};

}  // namespace vf
