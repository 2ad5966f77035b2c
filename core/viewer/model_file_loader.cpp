/*
 * Runs a format's synchronous load on a background thread behind a future, and supplies a loader
 * that answers with an empty scene.
 */
#include "core/viewer/model_file_loader.h"

#include "platform/concurrency/background_pool.h"

namespace vf {

concurrency::Future<SceneLoadResult> ModelFileLoader::loadScene(const Url& from,
                                                                ColorMode colorMode,
                                                                const ModelColors& colors) const {
  // lock() gives null instead of throwing when no shared_ptr owns the loader; the task then relies
  // on the raw `self`.
  auto owner = weak_from_this().lock();
  return concurrency::async([owner = std::move(owner), self = this, from, colorMode, colors] {
    return self->loadSceneNow(from, colorMode, colors);
  });
}

SceneLoadResult MockModelFileLoader::loadSceneNow(const Url&, ColorMode, const ModelColors&) const {
  return {scene::Scene::make(), std::make_shared<SceneColorController>(), std::nullopt,
          std::nullopt};
}

}  // namespace vf
