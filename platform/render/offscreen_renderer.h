#pragma once
// Offscreen snapshots of a scene through a headless EGL context (surfaceless Mesa first, the
// default display with a pbuffer second), as thumbnailers and tests need: no window system
// and no GPU required (llvmpipe does).

#include <memory>

#include "platform/image/image.h"
#include "platform/render/render_error.h"
#include "platform/render/scene_renderer.h"

namespace vf::scene {
class Scene;
class Node;
}  // namespace vf::scene

namespace vf::render {

namespace detail {
class EglContext;
class RenderThread;
class SampleResolve;
}  // namespace detail

// Largest snapshot side: bounds the memory a host's size request can ask for.
inline constexpr int kSnapshotSideLimit = 4096;

class OffscreenRenderer {
 public:
  // The process-wide renderer, made on first use. Throws RenderError ("Offscreen rendering is
  // unavailable: …") when no OpenGL 3.3 core context can be made; later calls throw the same.
  static OffscreenRenderer& shared();

  // Starts making the process-wide renderer on a thread of its own and returns at once, so
  // that the driver's start-up (loading it, compiling the programs of a first frame) runs
  // while the caller reads the file it will draw; shared() then waits for it and reports
  // its failure. Calls after the first do nothing.
  static void prepareShared();

  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  // Renders the scene at its model values (no animation) with `samples`-times multisampling
  // and answers RGBA8, premultiplied, rows top-down; transparent where the scene has no
  // background. Each side is clamped to [1, maximumPixelSize()]. Safe from any thread: the
  // work runs on the renderer's own thread, the only one with its context current, one call
  // at a time, while the caller waits. Once the process is exiting (exit() or a return from
  // main) calls throw RenderError::unavailable instead.
  image::Image snapshot(const scene::Scene& scene, const scene::Node* pointOfView, int pixelWidth,
                        int pixelHeight, int samples = 4);

  // The largest side a snapshot has: min(4096, GL_MAX_RENDERBUFFER_SIZE, GL_MAX_VIEWPORT_DIMS).
  int maximumPixelSize() const { return maximumPixelSize_; }

  // A requested side in pixels as a snapshot uses it: non-finite values give 1, the rest are
  // rounded and clamped to [1, maximum].
  static int clampedPixelSize(double requested, int maximum);

  // The renderer's live GPU resources (for tests).
  CacheStatistics cacheStatistics();

 private:
  OffscreenRenderer();
  // On thread_, with the context current.
  image::Image draw(const scene::Scene& scene, const scene::Node* pointOfView, int width,
                    int height, int samples);
  void tearDown() noexcept;

  // Made, used and released on thread_ only.
  std::unique_ptr<detail::EglContext> context_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::unique_ptr<detail::SampleResolve> resolve_;
  int maximumPixelSize_ = 1;
  int maximumSamples_ = 0;
  // Last, so it is stopped (tearing the two above down on itself) before they go.
  std::unique_ptr<detail::RenderThread> thread_;
};

}  // namespace vf::render
