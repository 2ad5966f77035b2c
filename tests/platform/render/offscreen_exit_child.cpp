// Ends while offscreen snapshots run on pool threads, for the exit test that runs it as a
// child process. The mode (first argument) says how:
//   after     returns from main once every snapshot has finished
//   during    returns from main while snapshots are drawing and queued
//   exit      calls exit(0) then
//   quick     calls quick_exit(0) then
//   starting  returns 7 from main as soon as the snapshots have started, while the renderer
//             is still being made
// Exit status 3 means a snapshot failed.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "platform/concurrency/background_pool.h"
#include "platform/render/offscreen_renderer.h"
#include "platform/scene/camera.h"
#include "platform/scene/node.h"
#include "platform/scene/primitives.h"
#include "platform/scene/scene.h"

int main(int argc, char** argv) {
  using namespace vf;
  // Headless, as a thumbnailer runs.
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  const std::string mode = argc > 1 ? argv[1] : "";

  auto scene = scene::Scene::make();
  scene->rootNode()->addChildNode(scene::Node::make(scene::makeSphere(1, 200)));
  auto camera = scene::Node::make();
  camera->setCamera(scene::Camera::make());
  camera->setPosition({0, 0, 3});
  scene->rootNode()->addChildNode(camera);

  // The scene and camera go with each job, so they outlive main's locals. No more jobs than
  // the pool has threads for, all of them started before the process ends: a job still queued
  // in the pool at exit would count as a leak under the leak checker.
  static std::atomic<int> started = 0;
  const int jobs = std::clamp(concurrency::poolConcurrency() - 1, 1, 6);
  std::vector<concurrency::Future<int>> widths;
  for (int i = 0; i < jobs; ++i) {
    widths.push_back(concurrency::async([scene, camera] {
      ++started;
      return render::OffscreenRenderer::shared().snapshot(*scene, camera.get(), 512, 512).width;
    }));
  }
  while (started < jobs)
    std::this_thread::yield();
  if (mode == "starting") return 7;
  try {
    if (mode == "after") {
      for (auto& width : widths)
        width.get();
      return 0;
    }
    // With the first picture done the renderer is made; the others are drawing or queued.
    widths.front().get();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "snapshot failed: %s\n", error.what());
    return 3;
  }
  if (mode == "exit") std::exit(0);
  if (mode == "quick") std::quick_exit(0);
  return mode == "during" ? 0 : 2;
}
