#pragma once
// Reads DXF files. This build has no DXF reader yet: every load fails with a clear error.

#include "core/viewer/model_file_loader.h"

namespace vf {

class DXFFileLoader final : public ModelFileLoader {
 public:
  SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                               const ModelColors& colors) const override;
};

}  // namespace vf
