#include "core/meshes/ply/detail/thumbnail_snapshot.h"

#include <algorithm>

#include "platform/log/logger.h"
#include "platform/render/offscreen_renderer.h"

namespace vf::meshes::detail {

std::optional<image::Image> snapshotThumbnail(const scene::Scene& scene, const scene::Node& camera,
                                              Size canvasSize, double scale) {
  try {
    auto& renderer = render::OffscreenRenderer::shared();
    const int maximum = renderer.maximumPixelSize();
    const int width = render::OffscreenRenderer::clampedPixelSize(
        std::max(1.0, canvasSize.width * scale), maximum);
    const int height = render::OffscreenRenderer::clampedPixelSize(
        std::max(1.0, canvasSize.height * scale), maximum);
    auto picture = renderer.snapshot(scene, &camera, width, height, 4);
    if (picture.empty()) return std::nullopt;
    return picture;
  } catch (const render::RenderError& error) {
    log::Logger("com.tallowbrook.vistaform", "thumbnail").error(error.localizedDescription());
    return std::nullopt;
  }
}

std::shared_ptr<scene::Node> makeFrontCameraNode() {
  auto node = scene::Node::make();
  node->setCamera(scene::Camera::make());
  node->setPosition({0, 0, 3});
  return node;
}

}  // namespace vf::meshes::detail
