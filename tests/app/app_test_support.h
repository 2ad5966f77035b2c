#pragma once
// What the application tests share: a private home for every test program (temporary config,
// data and runtime folders), temporary folders with small model files, settings in a temporary
// INI file, and fakes for the Open panels, the loaders, the scene view and the update UI.

#include <QSettings>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/content_view.h"
#include "app/file_dialogs.h"
#include "app/update_commands.h"
#include "app/vistaform_app.h"
#include "core/viewer/model_file_loader.h"
#include "platform/concurrency/main_queue.h"
#include "platform/url/url.h"

namespace vf::app::testing {

// A folder removed with its contents.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path write(const std::string& name, std::string_view bytes) const;
  Url url(const std::string& name) const { return Url::fromLocalPath(path_ / name); }

 private:
  std::filesystem::path path_;
};

// A binary STL of one tetrahedron, and one declaring no triangles at all.
std::string tetrahedronSTL();
std::string emptySTL();

// Settings in an INI file of their own.
class TestSettings {
 public:
  TestSettings();
  QSettings& get() { return *settings_; }
  const std::filesystem::path& file() const { return file_; }
  // A second view of the same file, as a later launch would read it.
  std::unique_ptr<QSettings> reopen() const;

 private:
  TempFolder folder_;
  std::filesystem::path file_;
  std::unique_ptr<QSettings> settings_;
};

// Records every panel request; a test completes them by hand.
class FakeFileDialogs final : public FileDialogs {
 public:
  struct FolderRequest {
    QString message;
    QString prompt;
    std::optional<Url> startIn;
    FolderChosen done;
  };

  void chooseFiles(FilesChosen done) override { fileRequests.push_back(std::move(done)); }
  void chooseFolder(const QString& message, const QString& prompt,
                    const std::optional<Url>& startIn, FolderChosen done) override {
    folderRequests.push_back({message, prompt, startIn, std::move(done)});
  }

  // Completes the oldest open file request.
  void choose(std::vector<Url> urls);
  void cancel();

  std::deque<FilesChosen> fileRequests;
  std::vector<FolderRequest> folderRequests;
  int fileRequestCount() const { return int(fileRequests.size()); }
};

// A loader whose loads wait until the test lets each one finish, with a scene or an error.
class GatedLoader final : public ModelFileLoader {
 public:
  SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                               const ModelColors& colors) const override;

  // Lets the load that started `index`-th (0 first) finish with `result` or `error`.
  void finish(std::size_t index, SceneLoadResult result) const;
  void fail(std::size_t index, std::exception_ptr error) const;
  // Waits until `count` loads have started.
  bool waitForLoads(std::size_t count) const;
  std::size_t loadsStarted() const;
  std::vector<ColorMode> modes() const;
  // Every load still waiting ends with an error, and so does every later one (so no pool
  // thread stays blocked).
  void releaseAll() const;

 private:
  struct Outcome {
    bool ready = false;
    std::optional<SceneLoadResult> result;
    std::exception_ptr error;
  };
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable std::vector<Outcome> outcomes_;
  mutable std::vector<ColorMode> modes_;
  mutable bool released_ = false;
};

// A result with a scene of its own, an empty colour controller and an STL record.
SceneLoadResult sceneResult(std::uint64_t triangles = 4,
                            std::optional<ModelCapabilities> capabilities = std::nullopt);

// File types that all load through `loader` (the STL type's texts); none for extensions
// outside `extensions`.
ContentLoadServices servicesWith(std::shared_ptr<const ModelFileLoader> loader,
                                 std::vector<std::string> extensions = {"stl", "obj", "3mf"});

// A scene view stand-in: a plain widget that records the inputs it was given.
struct FakeSceneViews {
  std::vector<SceneViewInputs> made;
  std::vector<SceneViewInputs> updates;
  SceneViewFactory factory();
  // The inputs that brought each change of scene (to a scene or to none), in order.
  std::vector<SceneViewInputs> sceneChanges() const;
};

// Records what the update UI would show.
class RecordingPresenter final : public UpdatePresenter {
 public:
  void showChecking(std::function<void()> cancel) override {
    ++checkingShown;
    cancelCheck = std::move(cancel);
  }
  void hideChecking() override { ++checkingHidden; }
  void present(const update::UpdateMessage& message) override { messages.push_back(message); }

  int checkingShown = 0;
  int checkingHidden = 0;
  std::function<void()> cancelCheck;
  std::vector<update::UpdateMessage> messages;
};

// A main queue that forwards to another (the load result queue by default) and counts the work
// posted to it and how much of that has run, so a test can wait for a posted outcome to have
// arrived before it asserts what the outcome did, or did not, change.
class CountingMainQueue final : public concurrency::MainQueue {
 public:
  explicit CountingMainQueue(concurrency::MainQueue* next = nullptr);
  void post(std::function<void()> work) override;

  int posted() const;
  int ran() const;
  // Waits (without running the event loop) until `count` items were posted.
  bool waitForPosts(int count) const;
  // Runs the event loop until `count` items have run.
  bool waitForRuns(int count) const;

 private:
  struct Counts {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    int posted = 0;
    std::atomic<int> ran{0};
  };
  concurrency::MainQueue* next_;
  std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};

// A counting queue of its own for one test, kept for the whole process: a load cannot be
// cancelled and may post after its test ended.
CountingMainQueue& newCountingMainQueue(concurrency::MainQueue* next = nullptr);

// Runs the event loop until `done` holds or the bound passes; answers `done()`.
bool spinUntil(const std::function<bool()>& done,
               std::chrono::milliseconds bound = std::chrono::seconds(20));
// Runs the event loop for queued work (a few turns).
void spinEvents();

// An application made of fakes: test settings, fake panels and loaders, stand-in scene views,
// a recording update UI, a recent-files list in a temporary folder.
struct TestApp {
  explicit TestApp(ContentLoadServices load = {}, std::optional<std::string> feed = std::nullopt,
                   BundleInfo bundle = {"1.2", "34"});
  // Makes the application (the constructor already did; a test that seeds the settings first
  // calls it again).
  void make(ContentLoadServices load, std::optional<std::string> feed, BundleInfo bundle);
  // Runs the launch and waits for the first-run decision.
  bool launch(const QStringList& urls = {});
  ~TestApp();

  TestSettings settings;
  TempFolder data;
  FakeFileDialogs dialogs;
  FakeSceneViews sceneViews;
  RecordingPresenter presenter;
  std::unique_ptr<VistaformApp> app;
};

}  // namespace vf::app::testing
