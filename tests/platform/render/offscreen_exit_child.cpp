// Ends while offscreen snapshots run on pool threads, for the exit test that runs it as a
// child process. The mode (first argument) says how:
//   after     returns from main once every snapshot has finished
//   during    returns from main while snapshots are drawing and queued
//   exit      calls exit(0) then
//   quick     calls quick_exit(0) then
//   starting  returns 7 from main at once, while the renderer is still being made
// Exit status 3 means a snapshot failed.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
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

  // The scene and camera go with each job, so they outlive main's locals.
  std::vector<concurrency::Future<int>> widths;
  for (int i = 0; i < 6; ++i) {
    widths.push_back(concurrency::async([scene, camera] {
      return render::OffscreenRenderer::shared().snapshot(*scene, camera.get(), 512, 512).width;
    }));
  }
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
