/*
 * Passes a load straight to ThreeMFSceneBuilder and keeps no state; the caller waits until the
 * scene is built.
 */
#include "core/threemf/threemf_file_loader.h"

#include "core/threemf/threemf_scene_builder.h"

namespace vf {

SceneLoadResult ThreeMFFileLoader::loadSceneNow(const Url& from, ColorMode colorMode,
                                                const ModelColors& colors) const {
  return ThreeMFSceneBuilder::loadSceneNow(from, colorMode, colors);
}

}  // namespace vf
