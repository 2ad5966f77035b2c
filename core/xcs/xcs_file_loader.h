#pragma once
// Reads XCS files. This build has no XCS reader yet: every load fails with a clear error.

#include "core/viewer/model_file_loader.h"

namespace vf {

class XCSFileLoader final : public ModelFileLoader {
 public:
  SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                               const ModelColors& colors) const override;
};

}  // namespace vf
