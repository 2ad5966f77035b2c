#pragma once
// Reads XS files. This build has no XS reader yet: every load fails with a clear error.

#include "core/viewer/model_file_loader.h"

namespace vf {

class XSFileLoader final : public ModelFileLoader {
 public:
  SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                               const ModelColors& colors) const override;
};

}  // namespace vf
