#pragma once
// The contract every format's loader fulfils, and what a load answers.

#include <memory>
#include <optional>

#include "core/viewer/color_mode.h"
#include "core/viewer/model_colors.h"
#include "core/viewer/model_file_info.h"
#include "core/viewer/model_file_type.h"
#include "core/viewer/scene_color_controller.h"
#include "platform/concurrency/future.h"
#include "platform/scene/scene.h"
#include "platform/url/url.h"

namespace vf {

// What a load hands over, whole, to its receiver.
struct SceneLoadResult {
  std::shared_ptr<scene::Scene> scene;
  std::shared_ptr<SceneColorController> colorController;
  std::optional<ModelFileInfo> fileInfo;
  // Present when the loader adjusts the descriptor for this very file (ASC, PLY, XCS, XS).
  std::optional<ModelCapabilities> capabilities;
};

class ModelFileLoader : public std::enable_shared_from_this<ModelFileLoader> {
 public:
  virtual ~ModelFileLoader() = default;

  // Starts the load on the shared background pool and answers at once; the result, or the
  // error (SceneError or the format's own), arrives through the future. A loader owned by a
  // shared_ptr (as descriptors hand them out) is kept alive by the load; any other must
  // outlive it.
  concurrency::Future<SceneLoadResult> loadScene(const Url& from, ColorMode colorMode,
                                                 const ModelColors& colors) const;

  // The load itself, on the calling thread. Thread-safe; throws on failure.
  virtual SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                                       const ModelColors& colors) const = 0;
};

// The placeholder type's loader: an empty scene, no colour entries, no information, no
// capabilities, for any URL. Never fails.
class MockModelFileLoader final : public ModelFileLoader {
 public:
  SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                               const ModelColors& colors) const override;
};

}  // namespace vf
