#include "platform/render/offscreen_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/render/detail/egl_context.h"
#include "platform/render/detail/offscreen_framebuffer.h"
#include "platform/render/detail/render_thread.h"
#include "platform/render/detail/sample_resolve.h"
#include "platform/scene/camera.h"
#include "platform/scene/geometry.h"
#include "platform/scene/light.h"
#include "platform/scene/material.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace vf::render {
namespace {

// The multisampling thumbnails ask for, for the first frame.
constexpr int kThumbnailSamples = 4;
// Triangles per draw call of a big mesh: llvmpipe then bins a few MB at a time instead of a
// hundred MB for the clustered copy of a million-triangle model, and no slower.
constexpr std::int64_t kSnapshotTrianglesPerSlice = 25'000;

struct SharedState {
  std::once_flag once;
  std::once_flag prepared;
  OffscreenRenderer* renderer = nullptr;
  std::optional<RenderError> failure;
};

SharedState& sharedState() {
  // Never destroyed: tearing EGL down from static destructors at exit races the driver's own.
  static SharedState* state = new SharedState;
  return *state;
}

// A lit, untextured, double-sided mesh without normals or colours (an STL file's), in front of
// a camera: the draw most thumbnails make.
std::pair<std::shared_ptr<scene::Scene>, std::shared_ptr<scene::Node>> firstFrameScene() {
  const scene::Vec3 corners[] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
  auto geometry = scene::Geometry::make(
      {scene::GeometrySource::vertices(corners)},
      {scene::GeometryElement::sequential(scene::PrimitiveType::triangles, 1)});
  auto material = scene::Material::make();
  material->lightingModel = scene::LightingModel::blinn;
  material->isDoubleSided = true;
  geometry->materials = {material};
  auto scene = scene::Scene::make();
  scene->rootNode()->addChildNode(scene::Node::make(geometry));
  auto light = scene::Node::make();
  light->setLight(scene::Light::make(scene::LightType::omni));
  light->setPosition({0, 0, 3});
  scene->rootNode()->addChildNode(light);
  auto camera = scene::Node::make();
  camera->setCamera(scene::Camera::make());
  camera->setPosition({0, 0, 3});
  scene->rootNode()->addChildNode(camera);
  return {std::move(scene), std::move(camera)};
}

}  // namespace

OffscreenRenderer::OffscreenRenderer()
    : thread_(std::make_unique<detail::RenderThread>([this] { tearDown(); })) {
  thread_->run([this] {
    context_ = std::make_unique<detail::EglContext>();
    thread_->registerExitHandler();
    // Current on this thread for as long as it runs.
    context_->makeCurrent();
    GLint renderbuffer = 0;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // Colour is a multisampled texture, depth a renderbuffer.
    GLint textureSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maximumSamples_);
    glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &textureSamples);
    maximumSamples_ = std::min(maximumSamples_, textureSamples);
    maximumPixelSize_ =
        std::max(1, std::min({kSnapshotSideLimit, static_cast<int>(renderbuffer),
                              static_cast<int>(viewport[0]), static_cast<int>(viewport[1])}));
    renderer_ = std::make_unique<SceneRenderer>();
    resolve_ = std::make_unique<detail::SampleResolve>();
    // A first frame, so the driver's shader compiler is loaded and running before the thread
    // counts as set up; drawn as most thumbnails are (see firstFrameScene()), so their frame
    // finds its programs built.
    const auto [scene, camera] = firstFrameScene();
    draw(*scene, camera.get(), 1, 1, kThumbnailSamples);
    thread_->markReady();
  });
}

OffscreenRenderer::~OffscreenRenderer() = default;

void OffscreenRenderer::tearDown() noexcept {
  if (renderer_) renderer_->releaseAll();
  renderer_.reset();
  if (resolve_) resolve_->release();
  resolve_.reset();
  context_.reset();
  // The thread's own EGL state goes now, not in a thread-exit destructor.
  eglReleaseThread();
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

void OffscreenRenderer::prepareShared() {
  std::call_once(sharedState().prepared, [] {
    try {
      // Detached: shared() holds the result, and a process that exits while the renderer is
      // still starting ends at once (see RenderThread).
      std::thread([] {
        try {
          shared();
        } catch (...) {
          // Kept for the shared() that needs the renderer.
        }
      }).detach();
    } catch (const std::system_error&) {
      // No thread to spare: shared() makes the renderer when it is needed.
    }
  });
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
  image::Image picture;
  thread_->run([&] { picture = draw(scene, pointOfView, width, height, samples); });
  return picture;
}

image::Image OffscreenRenderer::draw(const scene::Scene& scene, const scene::Node* pointOfView,
                                     int width, int height, int samples) {
  // Framebuffer before any early exit, so it is freed while the context is still current.
  detail::OffscreenFramebuffer framebuffer(width, height,
                                           std::clamp(samples, 1, std::max(1, maximumSamples_)));
  framebuffer.bindForDrawing();
  FrameSettings settings;
  settings.pixelWidth = width;
  settings.pixelHeight = height;
  settings.usePresentationValues = false;
  settings.shaderVariants = true;
  settings.trianglesPerSlice = kSnapshotTrianglesPerSlice;
  renderer_->render(scene, pointOfView, settings);
  return framebuffer.read(resolve_.get());
}

CacheStatistics OffscreenRenderer::cacheStatistics() {
  CacheStatistics statistics;
  thread_->run([&] { statistics = renderer_->cacheStatistics(); });
  return statistics;
}

}  // namespace vf::render
