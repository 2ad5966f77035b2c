#pragma once
// The 3MF format's loader: 3MF files and Bambu Studio, Orca Slicer and PrusaSlicer projects.

#include "core/viewer/model_file_loader.h"

namespace vf {

class ThreeMFFileLoader final : public ModelFileLoader {
 public:
  // ThreeMFSceneBuilder::loadSceneNow, its result and errors unchanged.
  SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                               const ModelColors& colors) const override;
};

}  // namespace vf
