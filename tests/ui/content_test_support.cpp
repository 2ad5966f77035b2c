/*
 * Stands in for the slow and visual parts of loading a model so that a test decides when each step
 * happens. A load blocks its own thread on a condition variable under one mutex, and the test
 * thread later fills the slot that load reserved, which wakes it. Waits that depend on GUI work go
 * through spinUntil, which keeps the Qt event loop turning while it polls. A test waits for a load
 * to have started before it finishes or fails it, since the slot does not exist earlier. The
 * counting queue wraps each posted item so a test can tell posted from run.
 */
#include "tests/ui/content_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <stdexcept>

#include "platform/scene/scene.h"
#include "ui/load_result_queue.h"

namespace vf::testing {
namespace {

constexpr auto kPatience = std::chrono::seconds(20);  // a bound for a stuck test only

void appendFloat(std::string& out, float value) {
  char bytes[4];
  std::memcpy(bytes, &value, 4);
  out.append(bytes, 4);
}

// Shifting makes the output little-endian on every host: 4 becomes the bytes 4, 0, 0, 0.
void appendUint32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The layout is 80 header bytes, a 4-byte count and 50 bytes per triangle (12 normal, 36 corners,
// 2 attribute), so four triangles give 84 + 4 * 50 = 284 bytes.
std::string binarySTL(const std::vector<std::array<float, 9>>& triangles) {
  std::string out(80, ' ');
  // Six characters replace six spaces, which keeps the header at exactly 80 bytes; another length
  // would shift the count.
  out.replace(0, 6, "binary");
  appendUint32(out, std::uint32_t(triangles.size()));
  for (const auto& triangle : triangles) {
    for (int i = 0; i < 3; ++i)
      appendFloat(out, 0);  // normal: left to the reader
    for (float coordinate : triangle)
      appendFloat(out, coordinate);
    out.append(2, '\0');
  }
  return out;
}

}  // namespace

// --- STL files

std::string tetrahedronSTL() {
  return binarySTL({{0, 0, 0, 1, 0, 0, 0, 1, 0},
                    {0, 0, 0, 0, 0, 1, 1, 0, 0},
                    {0, 0, 0, 0, 1, 0, 0, 0, 1},
                    {1, 0, 0, 0, 0, 1, 0, 1, 0}});
}

std::string emptySTL() {
  // The file is still complete: 84 bytes whose count is zero.
  return binarySTL({});
}

// --- GatedLoader

SceneLoadResult GatedLoader::loadSceneNow(const Url&, ColorMode colorMode,
                                          const ModelColors&) const {
  std::unique_lock lock(mutex_);
  // The slot number is the order in which loads took the mutex. The slot and mode are recorded
  // before the release check, so a load refused at once still counts as started.
  const std::size_t index = outcomes_.size();
  outcomes_.emplace_back();
  modes_.push_back(colorMode);
  if (released_) throw std::runtime_error("released");
  changed_.notify_all();
  // Waiting unlocks the mutex, and another load may then grow the vector and move its elements.
  // The predicate therefore indexes afresh, and the reference below is taken only after the wait.
  if (!changed_.wait_for(lock, kPatience, [&] { return outcomes_[index].ready; }))
    throw std::runtime_error("the test never finished this load");
  Outcome& outcome = outcomes_[index];
  // An error wins over a result if a slot holds both.
  if (outcome.error) std::rethrow_exception(outcome.error);
  return std::move(*outcome.result);
}

void GatedLoader::finish(std::size_t index, SceneLoadResult result) const {
  std::lock_guard lock(mutex_);
  // Throws std::out_of_range if that load has not started yet.
  outcomes_.at(index).result = std::move(result);
  outcomes_.at(index).ready = true;
  changed_.notify_all();
}

void GatedLoader::fail(std::size_t index, std::exception_ptr error) const {
  std::lock_guard lock(mutex_);
  // The error must not be null: the slot would count as ready with nothing to throw and no result
  // to move out.
  outcomes_.at(index).error = std::move(error);
  outcomes_.at(index).ready = true;
  changed_.notify_all();
}

bool GatedLoader::waitForLoads(std::size_t count) const {
  // The loads start on the pool once queued work on the GUI thread ran.
  return spinUntil([&] { return loadsStarted() >= count; });
}

std::size_t GatedLoader::loadsStarted() const {
  std::lock_guard lock(mutex_);
  return outcomes_.size();
}

std::vector<ColorMode> GatedLoader::modes() const {
  std::lock_guard lock(mutex_);
  return modes_;
}

void GatedLoader::releaseAll() const {
  std::lock_guard lock(mutex_);
  released_ = true;
  for (Outcome& outcome : outcomes_) {
    // Slots already finished keep their outcome, even if their thread has not woken to collect it.
    if (outcome.ready) continue;
    outcome.error = std::make_exception_ptr(std::runtime_error("released"));
    outcome.ready = true;
  }
  changed_.notify_all();
}

SceneLoadResult sceneResult(std::uint64_t triangles,
                            std::optional<ModelCapabilities> capabilities) {
  SceneLoadResult result;
  result.scene = scene::Scene::make();
  result.colorController = std::make_shared<SceneColorController>();
  // The second figure is three per triangle, so the default of 4 gives 4 and 12.
  result.fileInfo = ModelFileInfo::stl({std::int64_t(triangles), std::int64_t(triangles * 3)});
  result.capabilities = std::move(capabilities);
  return result;
}

ContentLoadServices servicesWith(std::shared_ptr<const ModelFileLoader> loader,
                                 std::vector<std::string> extensions) {
  ContentLoadServices services;
  // The lambda shares ownership of the loader, so the services can outlive the caller's pointer.
  // Only the URL's extension is lowercased: "STL" in a URL matches "stl" in the list, but an
  // upper-case list entry matches nothing.
  services.fileType = [loader, extensions](const Url& url) -> std::optional<ModelCapabilities> {
    std::string extension = url.pathExtension();
    for (char& c : extension)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
      return std::nullopt;
    ModelCapabilities type = STLModelFileType();
    type.loader = loader;
    return type;
  };
  services.objLoader = [loader](const Url&) { return loader; };
  return services;
}

SceneViewFactory FakeSceneViews::factory() {
  // Both callbacks capture this object, so it must stay in place for as long as the factory is
  // used. The widget has no parent; the factory's caller has to take ownership.
  return {[this](const SceneViewInputs& inputs) -> QWidget* {
            made.push_back(inputs);
            auto* view = new QWidget;
            view->setObjectName(QStringLiteral("fakeSceneView"));
            return view;
          },
          [this](QWidget*, const SceneViewInputs& inputs) { updates.push_back(inputs); }};
}

std::vector<SceneViewInputs> FakeSceneViews::sceneChanges() const {
  std::vector<SceneViewInputs> changes;
  // Scenes are compared by pointer, starting from the last view made. With a view made for A and
  // updates A, B, B, none, the result holds the first B and the none.
  std::shared_ptr<scene::Scene> current = made.empty() ? nullptr : made.back().scene;
  for (const SceneViewInputs& inputs : updates) {
    if (inputs.scene == current) continue;
    current = inputs.scene;
    changes.push_back(inputs);
  }
  return changes;
}

// --- CountingMainQueue

CountingMainQueue::CountingMainQueue(concurrency::MainQueue* next)
    : next_(next ? next : &loadResultQueue()) {}

// The wrapper shares the counters rather than pointing at this queue, so it can run after the
// queue is gone.
void CountingMainQueue::post(std::function<void()> work) {
  // Forwarded before it is counted: a test that saw the count may end, and take the next queue
  // with it, at once.
  next_->post([counts = counts_, work = std::move(work)] {
    // Counted only after the work returns, so a test that sees the count also sees the work's
    // effects.
    work();
    ++counts->ran;
  });
  const std::lock_guard lock(counts_->mutex);
  ++counts_->posted;
  counts_->changed.notify_all();
}

int CountingMainQueue::posted() const {
  const std::lock_guard lock(counts_->mutex);
  return counts_->posted;
}

int CountingMainQueue::ran() const {
  return counts_->ran;
}

bool CountingMainQueue::waitForPosts(int count) const {
  // This blocks the calling thread, so the posts must come from another one.
  std::unique_lock lock(counts_->mutex);
  return counts_->changed.wait_for(lock, kPatience, [&] { return counts_->posted >= count; });
}

bool CountingMainQueue::waitForRuns(int count) const {
  return spinUntil([&] { return ran() >= count; });
}

CountingMainQueue& newCountingMainQueue(concurrency::MainQueue* next) {
  static std::mutex mutex;
  static std::deque<CountingMainQueue> queues;  // a deque keeps the earlier ones in place
  const std::lock_guard lock(mutex);
  return queues.emplace_back(next);
}

// --- event loop

bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    // Checks once more at the deadline, in case the last turn of the loop completed the condition.
    if (timer.elapsed() > bound.count()) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return true;
}

void spinEvents() {
  // Several turns, because handling one event can queue another.
  for (int i = 0; i < 5; ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace vf::testing
