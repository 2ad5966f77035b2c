#pragma once
// Reads 3MF files. This build has no 3MF reader yet: every load fails with a clear error.

#include "core/viewer/model_file_loader.h"

namespace vf {

class ThreeMFFileLoader final : public ModelFileLoader {
 public:
  SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                               const ModelColors& colors) const override;
};

}  // namespace vf
