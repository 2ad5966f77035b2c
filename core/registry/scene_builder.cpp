/*
 * Resolves a URL to a loader and runs it, either on the calling thread or as a background task
 * around the same function, so both entries apply the same checks in the same order.
 */
#include "core/registry/scene_builder.h"

#include "core/registry/model_file_types.h"
#include "core/viewer/scene_error.h"
#include "platform/concurrency/background_pool.h"

namespace vf {

concurrency::Future<SceneLoadResult> SceneBuilder::loadScene(const Url& from, ColorMode colorMode,
                                                             const ModelColors& colors) {
  // The arguments are captured by value because the task may run after the caller's references are
  // gone.
  return concurrency::async(
      [from, colorMode, colors] { return loadSceneNow(from, colorMode, colors); });
}

SceneLoadResult SceneBuilder::loadSceneNow(const Url& from, ColorMode colorMode,
                                           const ModelColors& colors) {
  if (!from.isFileURL()) throw SceneError(SceneError::Case::notLocalFileURL);
  const auto type = modelFileType(from);
  if (!type) throw SceneError(SceneError::Case::unsupportedFileType);
  return type->loader->loadSceneNow(from, colorMode, colors);
}

}  // namespace vf
