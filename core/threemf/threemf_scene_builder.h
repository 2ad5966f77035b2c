#pragma once
// The 3MF loading pipeline: reads the file once, loads the model, the plate render data and the
// slicer summary over the same bytes at once, lays the build out on its plates, prepares every
// component's geometry and builds the scene with one node per component.

#include <cstddef>
#include <memory>
#include <vector>

#include "core/viewer/color_mode.h"
#include "core/viewer/model_colors.h"
#include "core/viewer/model_file_loader.h"
#include "platform/concurrency/future.h"
#include "platform/url/url.h"

namespace vf {

struct ThreeMFSceneBuilder {
  // Files larger than this are refused before they are read.
  static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{2} << 30;

  // The load on the shared background pool.
  static concurrency::Future<SceneLoadResult> loadScene(const Url& from, ColorMode colorMode,
                                                        const ModelColors& colors);

  // The load on the calling thread. Throws the file's read error, the model's ModelError or
  // SceneError::noRenderableGeometry.
  static SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                                      const ModelColors& colors);

  // The same for a package already in memory.
  static SceneLoadResult loadScene(const std::shared_ptr<const std::vector<std::byte>>& package,
                                   ColorMode colorMode, const ModelColors& colors);
};

}  // namespace vf
