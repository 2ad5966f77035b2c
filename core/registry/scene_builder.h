#pragma once
// The core's one-call entry from a URL to a scene: checks the URL, picks the file's descriptor
// and runs its loader.

#include "core/viewer/model_file_loader.h"

namespace vf {

struct SceneBuilder {
  // On the shared background pool: fails with SceneError::notLocalFileURL for a URL that is not
  // a file URL (before anything else is looked at), with unsupportedFileType when the extension
  // has no descriptor, and otherwise answers the descriptor's loader's result or error unchanged.
  static concurrency::Future<SceneLoadResult> loadScene(const Url& from, ColorMode colorMode,
                                                        const ModelColors& colors);

  // The same steps on the calling thread; throws the error.
  static SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                                      const ModelColors& colors);
};

}  // namespace vf
