#pragma once
// Reads ASC files. This build has no ASC reader yet: every load fails with a clear error.

#include "core/viewer/model_file_loader.h"

namespace vf {

class ASCFileLoader final : public ModelFileLoader {
 public:
  SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                               const ModelColors& colors) const override;
};

}  // namespace vf
