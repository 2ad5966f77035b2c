#pragma once
// Offscreen snapshots of a scene through a headless EGL context (surfaceless Mesa first, the
// default display with a pbuffer second), as thumbnailers and tests need: no window system
// and no GPU required (llvmpipe does).

#include <memory>
#include <mutex>

#include "platform/image/image.h"
#include "platform/render/render_error.h"
#include "platform/render/scene_renderer.h"

namespace vf::scene {
class Scene;
class Node;
}  // namespace vf::scene

namespace vf::render {

class OffscreenRenderer {
 public:
  // The process-wide renderer, made on first use. Throws RenderError ("Offscreen rendering is
  // unavailable: …") when no OpenGL 3.3 core context can be made; later calls throw the same.
  static OffscreenRenderer& shared();

  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  // Renders the scene at its model values (no animation) with `samples`-times multisampling
  // and answers RGBA8, premultiplied, rows top-down; transparent where the scene has no
  // background. Each side is clamped to [1, maximumPixelSize()]. Safe from any thread: calls
  // are serialised and the context is current on the calling thread only during the call.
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
  struct Context;

  OffscreenRenderer();

  std::mutex mutex_;
  std::unique_ptr<Context> context_;
  std::unique_ptr<SceneRenderer> renderer_;
  int maximumPixelSize_ = 1;
  int maximumSamples_ = 0;
};

}  // namespace vf::render
