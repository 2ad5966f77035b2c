#pragma once
// What the tests of content models and their views share: a loader the test finishes by hand,
// small STL files, results with a scene of their own, file types that load through a given loader, a scene
// view stand-in, and turns of the Qt event loop.

#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/viewer/model_file_loader.h"
#include "platform/concurrency/main_queue.h"
#include "ui/content_model.h"
#include "ui/scene_view_binding.h"

namespace vf::testing {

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

// A binary STL of one tetrahedron, and one declaring no triangles at all.
std::string tetrahedronSTL();
std::string emptySTL();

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

}  // namespace vf::testing
