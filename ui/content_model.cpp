/*
 * Runs loads for one window and keeps their outcome in observable fields. startLoading, loadNow
 * and grantDirectoryAccess all end in load, which takes a new generation number, resets the state,
 * finds a loader through services_ and attaches a continuation to the loader's future. That
 * continuation enters publish on the main queue, and publish and fail both compare the generation
 * with newestLoad_ before they write. Getters and writers go through registrar_, so code that
 * assigns a field directly bypasses its observers.
 */
#include "ui/content_model.h"

#include <utility>

#include "core/registry/model_file_types.h"
#include "core/viewer/obj_file_loader.h"
#include "core/viewer/scene_error.h"
#include "platform/base/error.h"
#include "platform/log/logger.h"
#include "platform/scene/scene.h"
#include "ui/load_result_queue.h"

namespace vf {
namespace {

const log::Logger& logger() {
  static const log::Logger instance("com.tallowbrook.vistaform", "ContentModel");
  return instance;
}

// Changes the ASCII letters alone and ignores the locale: "OBJ" becomes "obj", and bytes outside A
// to Z, such as those of UTF-8 sequences, pass through unchanged.
std::string lowercased(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

ContentLoadServices ContentLoadServices::standard() {
  ContentLoadServices services;
  services.fileType = [](const Url& url) { return modelFileType(url); };
  services.objLoader = [](const Url& directory) -> std::shared_ptr<const ModelFileLoader> {
    return std::make_shared<OBJFileLoader>(directory);
  };
  // A plain pointer without ownership: a queue supplied here must outlive the models that use it.
  services.mainQueue = &loadResultQueue();
  return services;
}

std::shared_ptr<ContentModel> ContentModel::make(ContentLoadServices services) {
  ContentLoadServices standard = ContentLoadServices::standard();
  // Each service is checked by itself, so a caller can replace one and keep the standard others.
  if (!services.fileType) services.fileType = std::move(standard.fileType);
  if (!services.objLoader) services.objLoader = std::move(standard.objLoader);
  if (!services.mainQueue) services.mainQueue = standard.mainQueue;
  // The constructor is private, which rules out make_shared. The model must be held by a
  // shared_ptr because loading calls shared_from_this and weak_from_this.
  return std::shared_ptr<ContentModel>(new ContentModel(std::move(services)));
}

ContentModel::ContentModel(ContentLoadServices services) : services_(std::move(services)) {}

ContentModel::~ContentModel() = default;

// --- reads

const std::optional<Url>& ContentModel::sourceFileURL() const {
  // The access is recorded before the value is handed out. Like the other getters that return a
  // reference, this one exposes the live field, so a later write changes what the caller sees.
  registrar_.access(Field::sourceFileURL);
  return sourceFileURL_;
}
const std::shared_ptr<scene::Scene>& ContentModel::scene() const {
  registrar_.access(Field::scene);
  return scene_;
}
bool ContentModel::isLoading() const {
  registrar_.access(Field::isLoading);
  return isLoading_;
}
const std::optional<std::string>& ContentModel::errorMessage() const {
  registrar_.access(Field::errorMessage);
  return errorMessage_;
}
const std::optional<ModelFileInfo>& ContentModel::fileInfo() const {
  registrar_.access(Field::fileInfo);
  return fileInfo_;
}
const std::optional<ModelCapabilities>& ContentModel::capabilities() const {
  registrar_.access(Field::capabilities);
  return capabilities_;
}
bool ContentModel::needsDirectoryAccess() const {
  registrar_.access(Field::needsDirectoryAccess);
  return needsDirectoryAccess_;
}
const std::shared_ptr<SceneColorController>& ContentModel::colorController() const {
  registrar_.access(Field::colorController);
  return colorController_;
}
ColorMode ContentModel::currentColorMode() const {
  registrar_.access(Field::currentColorMode);
  return currentColorMode_;
}

// --- writes: equal values are stored silently where the field's type has an equality that
// matters (the scene by identity); file information and the colour controller always notify.

void ContentModel::setSourceFileURL(std::optional<Url> url) {
  registrar_.store(Field::sourceFileURL, sourceFileURL_, std::move(url));
}
void ContentModel::setNeedsDirectoryAccess(bool needed) {
  registrar_.store(Field::needsDirectoryAccess, needsDirectoryAccess_, needed);
}
void ContentModel::writeScene(std::shared_ptr<scene::Scene> scene) {
  registrar_.store(Field::scene, scene_, std::move(scene));
}
void ContentModel::writeIsLoading(bool loading) {
  registrar_.store(Field::isLoading, isLoading_, loading);
}
void ContentModel::writeErrorMessage(std::optional<std::string> message) {
  registrar_.store(Field::errorMessage, errorMessage_, std::move(message));
}
void ContentModel::writeFileInfo(std::optional<ModelFileInfo> info) {
  // The assignment happens inside the callback, so the registrar surrounds the change itself; no
  // comparison is made first.
  registrar_.withMutation(Field::fileInfo, [&] { fileInfo_ = std::move(info); });
}
void ContentModel::writeCapabilities(std::optional<ModelCapabilities> capabilities) {
  // Equal but for the loader: kept silently, so the newest loader is the one held.
  if (capabilities_ == capabilities) {
    capabilities_ = std::move(capabilities);
    return;
  }
  registrar_.withMutation(Field::capabilities, [&] { capabilities_ = std::move(capabilities); });
}
void ContentModel::writeColorController(std::shared_ptr<SceneColorController> controller) {
  registrar_.withMutation(Field::colorController,
                          [&] { colorController_ = std::move(controller); });
}
void ContentModel::writeCurrentColorMode(ColorMode mode) {
  registrar_.store(Field::currentColorMode, currentColorMode_, mode);
}

observation::Subscription ContentModel::subscribe(Field field, std::function<void()> observer) {
  return registrar_.subscribe(field, std::move(observer));
}

// --- loading

void ContentModel::startLoading(const Url& url, ColorMode colorMode,
                                std::function<void()> finished) {
  concurrency::assertMainThread("ContentModel::startLoading");
  // The mode is written now, ahead of the queued load, so readers see the new mode while the
  // previous scene is still in place.
  writeCurrentColorMode(colorMode);
  services_.mainQueue->post(
      [self = shared_from_this(), url, colorMode, finished = std::move(finished)]() mutable {
        self->load(url, colorMode, std::nullopt, std::move(finished));
      });
}

void ContentModel::loadNow(const Url& url, ColorMode colorMode, std::function<void()> finished) {
  concurrency::assertMainThread("ContentModel::loadNow");
  writeCurrentColorMode(colorMode);
  // A load that fails at once, for example on a URL that is not a file, runs `finished` before
  // this returns.
  load(url, colorMode, std::nullopt, std::move(finished));
}

void ContentModel::grantDirectoryAccess(const Url& directory) {
  concurrency::assertMainThread("ContentModel::grantDirectoryAccess");
  setNeedsDirectoryAccess(false);
  if (!sourceFileURL_) return;
  // The file is fixed at the time of the call, but the colour mode is read when the task runs, so
  // a mode chosen in between is the one used.
  services_.mainQueue->post([self = shared_from_this(), url = *sourceFileURL_, directory] {
    self->load(url, self->currentColorMode_, directory, {});
  });
}

std::shared_ptr<const ModelFileLoader> ContentModel::chooseLoader(
    const Url& url, const ModelCapabilities& fileType, const std::optional<Url>& directoryURL) {
  // With a folder, "cube.OBJ" gets a loader made for that folder. Without one, or for another
  // extension, the file type's own loader is used; it may be null, which load reports as an
  // unsupported type.
  if (directoryURL && lowercased(url.pathExtension()) == "obj")
    return services_.objLoader(*directoryURL);
  return fileType.loader;
}

void ContentModel::load(const Url& url, ColorMode colorMode, const std::optional<Url>& directoryURL,
                        std::function<void()> finished) {
  // Taken before any check, so even a load that fails at once displaces the ones before it.
  const std::uint64_t generation = ++newestLoad_;
  // Runs `finished` when this call returns early with a failure.
  struct FinishOnReturn {
    // Refers to the parameter itself, not a copy. Once the continuation has taken the callback,
    // the destructor finds it empty and does not run it a second time. On a failing return it runs
    // after fail has written the error.
    std::function<void()>& finished;
    ~FinishOnReturn() {
      if (finished) finished();
    }
  } finishOnReturn{finished};
  // Loading is entered first, so an observer told that the scene was cleared already reads
  // isLoading as true. File information and capabilities keep their values until publish replaces
  // them.
  writeIsLoading(true);
  writeErrorMessage(std::nullopt);
  writeScene(nullptr);
  writeColorController(nullptr);
  setSourceFileURL(url);

  if (!url.isFileURL())
    return fail(generation, std::make_exception_ptr(SceneError(SceneError::Case::notLocalFileURL)));
  const std::optional<ModelCapabilities> fileType = services_.fileType(url);
  if (!fileType) {
    return fail(generation,
                std::make_exception_ptr(SceneError(SceneError::Case::unsupportedFileType)));
  }
  const ModelColors colors = modelColors(url);
  const auto loader = chooseLoader(url, *fileType, directoryURL);
  if (!loader) {
    return fail(generation,
                std::make_exception_ptr(SceneError(SceneError::Case::unsupportedFileType)));
  }

  concurrency::Future<SceneLoadResult> pending;
  // A loader can throw before it returns a future. Catching that here sends it down the same path
  // as a failure delivered through the future.
  try {
    pending = loader->loadScene(url, colorMode, colors);
  } catch (...) {
    return fail(generation, std::current_exception());
  }
  // The load may outlive the window: a late result for a model that is gone is dropped.
  std::weak_ptr<ContentModel> weak = weak_from_this();
  // Moving `finished` out here hands it from the early-return guard to the continuation, which
  // calls it whether the outcome was published, dropped or came too late for the model.
  pending.then(*services_.mainQueue, [weak, generation, finished = std::exchange(finished, {})](
                                         concurrency::Result<SceneLoadResult> outcome) {
    if (auto self = weak.lock()) self->publish(generation, std::move(outcome));
    if (finished) finished();
  });
}

void ContentModel::publish(std::uint64_t generation, concurrency::Result<SceneLoadResult> outcome) {
  // If load 2 ends before load 1, it publishes and clears the loading state; load 1 then arrives,
  // 1 differs from 2, and no field is touched.
  if (generation != newestLoad_) {
    logger().debug("dropping the outcome of load " + std::to_string(generation) + "; load " +
                   std::to_string(newestLoad_) + " is newer");
    return;
  }
  if (!outcome.hasValue()) return fail(generation, outcome.error());
  SceneLoadResult result = std::move(outcome).value();
  // isLoading is written last, so an observer woken by the end of loading finds the scene,
  // controller, information and capabilities of this result in place.
  writeScene(std::move(result.scene));
  writeColorController(std::move(result.colorController));
  writeFileInfo(std::move(result.fileInfo));
  writeCapabilities(std::move(result.capabilities));
  writeIsLoading(false);
}

void ContentModel::fail(std::uint64_t generation, const std::exception_ptr& error) {
  // publish has just made this comparison, but load calls here directly as well. The message is
  // written before loading ends, so an observer of isLoading can read it.
  if (generation != newestLoad_) return;
  writeErrorMessage(localizedDescription(error));
  writeIsLoading(false);
}

}  // namespace vf
