#pragma once
// The state of one viewer window: its file, the current load, and once a load succeeded the
// scene with its colour controller, file information and capabilities. It picks the format's
// loader, runs it off the GUI thread and publishes the outcome on it. Observable; main thread
// only.
//
// Loads are never cancelled, and several may run at once (a reload in another colour mode while
// the first load still runs). Only the newest load publishes: an older one that finishes later
// is dropped, so the window never shows a stale scene, and the loading state lasts until the
// newest load ends.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/viewer/color_mode.h"
#include "core/viewer/model_file_info.h"
#include "core/viewer/model_file_loader.h"
#include "core/viewer/model_file_type.h"
#include "core/viewer/scene_color_controller.h"
#include "platform/concurrency/main_queue.h"
#include "platform/observation/observation_registrar.h"
#include "platform/url/url.h"

namespace vf::scene {
class Scene;
}

namespace vf {

// How a content model finds a file's type and its loaders, and where it publishes. Tests put
// fakes in; the defaults are the file-type registry, the OBJ loader and loadResultQueue().
struct ContentLoadServices {
  std::function<std::optional<ModelCapabilities>(const Url&)> fileType;
  std::function<std::shared_ptr<const ModelFileLoader>(const Url& directory)> objLoader;
  concurrency::MainQueue* mainQueue = nullptr;

  static ContentLoadServices standard();
};

class ContentModel : public std::enable_shared_from_this<ContentModel> {
 public:
  enum class Field {
    sourceFileURL,
    scene,
    isLoading,
    errorMessage,
    fileInfo,
    capabilities,
    needsDirectoryAccess,
    colorController,
    currentColorMode,
  };

  // Missing services are filled in from ContentLoadServices::standard().
  static std::shared_ptr<ContentModel> make(ContentLoadServices services = {});
  ~ContentModel();
  ContentModel(const ContentModel&) = delete;
  ContentModel& operator=(const ContentModel&) = delete;

  // --- reads (each marks an access)
  const std::optional<Url>& sourceFileURL() const;
  const std::shared_ptr<scene::Scene>& scene() const;
  bool isLoading() const;
  const std::optional<std::string>& errorMessage() const;
  const std::optional<ModelFileInfo>& fileInfo() const;
  const std::optional<ModelCapabilities>& capabilities() const;
  bool needsDirectoryAccess() const;
  const std::shared_ptr<SceneColorController>& colorController() const;
  ColorMode currentColorMode() const;

  // --- writes
  void setSourceFileURL(std::optional<Url> url);
  // Raises or clears the folder-access prompt. Nothing in this build raises it: the OBJ loader
  // applies no materials or textures, so granting a folder could not change what a load shows.
  void setNeedsDirectoryAccess(bool needed);

  // --- operations
  // Records the mode and queues a load of the file on the main queue; returns at once.
  // `finished`, when given, runs on the main thread once this load has ended: its outcome
  // published, or dropped because a newer load started (or the model is gone).
  void startLoading(const Url& url, ColorMode colorMode, std::function<void()> finished = {});
  // The same load started at once on the calling (main) thread: the previous outcome is
  // cleared and the loading state entered before this returns.
  void loadNow(const Url& url, ColorMode colorMode, std::function<void()> finished = {});
  // Clears the prompt and, when the model has a file, queues a reload of it with the folder.
  void grantDirectoryAccess(const Url& directory);

  // Calls `observer` after every notified write of the field.
  [[nodiscard]] observation::Subscription subscribe(Field field, std::function<void()> observer);

 private:
  explicit ContentModel(ContentLoadServices services);

  void load(const Url& url, ColorMode colorMode, const std::optional<Url>& directoryURL,
            std::function<void()> finished);
  void publish(std::uint64_t generation, concurrency::Result<SceneLoadResult> outcome);
  void fail(std::uint64_t generation, const std::exception_ptr& error);
  std::shared_ptr<const ModelFileLoader> chooseLoader(const Url& url,
                                                      const ModelCapabilities& fileType,
                                                      const std::optional<Url>& directoryURL);

  void writeScene(std::shared_ptr<scene::Scene> scene);
  void writeIsLoading(bool loading);
  void writeErrorMessage(std::optional<std::string> message);
  void writeFileInfo(std::optional<ModelFileInfo> info);
  void writeCapabilities(std::optional<ModelCapabilities> capabilities);
  void writeColorController(std::shared_ptr<SceneColorController> controller);
  void writeCurrentColorMode(ColorMode mode);

  ContentLoadServices services_;
  observation::ObservationRegistrar registrar_;
  std::optional<Url> sourceFileURL_;
  std::shared_ptr<scene::Scene> scene_;
  bool isLoading_ = false;
  std::optional<std::string> errorMessage_;
  std::optional<ModelFileInfo> fileInfo_;
  std::optional<ModelCapabilities> capabilities_;
  bool needsDirectoryAccess_ = false;
  std::shared_ptr<SceneColorController> colorController_;
  ColorMode currentColorMode_ = ColorMode::objectColor;
  std::uint64_t newestLoad_ = 0;  // the generation of the load that may publish
};

}  // namespace vf
