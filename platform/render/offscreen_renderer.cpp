#include "platform/render/offscreen_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/render/detail/egl_context.h"
#include "platform/render/detail/offscreen_framebuffer.h"
#include "platform/scene/scene.h"

namespace vf::render {

struct OffscreenRenderer::Context {
  detail::EglContext egl;
};

namespace {

// Largest snapshot side: bounds the memory a host's size request can ask for.
constexpr int kSnapshotSideLimit = 4096;

struct SharedState {
  std::once_flag once;
  OffscreenRenderer* renderer = nullptr;
  std::optional<RenderError> failure;
};

SharedState& sharedState() {
  // Never destroyed: tearing EGL down from static destructors at exit races the driver's own.
  static SharedState* state = new SharedState;
  return *state;
}

}  // namespace

OffscreenRenderer::OffscreenRenderer() : context_(std::make_unique<Context>()) {
  detail::CurrentContext current(context_->egl);
  GLint renderbuffer = 0;
  GLint viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  glGetIntegerv(GL_MAX_SAMPLES, &maximumSamples_);
  maximumPixelSize_ =
      std::max(1, std::min({kSnapshotSideLimit, static_cast<int>(renderbuffer),
                            static_cast<int>(viewport[0]), static_cast<int>(viewport[1])}));
  renderer_ = std::make_unique<SceneRenderer>();
}

OffscreenRenderer::~OffscreenRenderer() {
  std::lock_guard lock(mutex_);
  try {
    detail::CurrentContext current(context_->egl);
    renderer_->releaseAll();
  } catch (const RenderError&) {
    // The context is gone already; its resources went with it.
  }
}

OffscreenRenderer& OffscreenRenderer::shared() {
  SharedState& state = sharedState();
  std::call_once(state.once, [&] {
    try {
      state.renderer = new OffscreenRenderer();
    } catch (const RenderError& error) {
      state.failure = error;
    } catch (const std::exception& error) {
      state.failure = RenderError::unavailable(error.what());
    }
  });
  if (!state.renderer) throw *state.failure;
  return *state.renderer;
}

int OffscreenRenderer::clampedPixelSize(double requested, int maximum) {
  if (!std::isfinite(requested)) return 1;
  const double rounded = std::round(requested);
  return static_cast<int>(std::clamp(rounded, 1.0, static_cast<double>(std::max(1, maximum))));
}

image::Image OffscreenRenderer::snapshot(const scene::Scene& scene, const scene::Node* pointOfView,
                                         int pixelWidth, int pixelHeight, int samples) {
  const int width = clampedPixelSize(pixelWidth, maximumPixelSize_);
  const int height = clampedPixelSize(pixelHeight, maximumPixelSize_);
  std::lock_guard lock(mutex_);
  detail::CurrentContext current(context_->egl);
  // Framebuffer before any early exit, so it is freed while the context is still current.
  detail::OffscreenFramebuffer framebuffer(width, height,
                                           std::clamp(samples, 1, std::max(1, maximumSamples_)));
  framebuffer.bindForDrawing();
  FrameSettings settings;
  settings.pixelWidth = width;
  settings.pixelHeight = height;
  settings.usePresentationValues = false;
  renderer_->render(scene, pointOfView, settings);
  return framebuffer.read();
}

CacheStatistics OffscreenRenderer::cacheStatistics() {
  std::lock_guard lock(mutex_);
  return renderer_->cacheStatistics();
}

}  // namespace vf::render
