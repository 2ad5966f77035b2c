#include "core/viewer/stl_thumbnail_provider.h"

#include <algorithm>

#include "core/viewer/scene_helpers.h"
#include "core/viewer/stl_file_loader.h"
#include "platform/log/logger.h"
#include "platform/render/offscreen_renderer.h"

namespace vf {

std::optional<image::Image> STLThumbnailProvider::renderedThumbnailImage(const Url& from,
                                                                         Size canvasSize,
                                                                         double scale) const {
  auto [scene, model] = makeSTLScene(from);
  auto camera = makeThumbnailCameraNode(*model);
  scene->rootNode()->addChildNode(camera);
  try {
    auto& renderer = render::OffscreenRenderer::shared();
    // The host chooses the size: clamp it to what the renderer can allocate (a non-finite
    // side gives 1).
    const int maximum = renderer.maximumPixelSize();
    const int width = render::OffscreenRenderer::clampedPixelSize(
        std::max(1.0, canvasSize.width * scale), maximum);
    const int height = render::OffscreenRenderer::clampedPixelSize(
        std::max(1.0, canvasSize.height * scale), maximum);
    auto picture = renderer.snapshot(*scene, camera.get(), width, height, 4);
    if (picture.empty()) return std::nullopt;
    return picture;
  } catch (const render::RenderError& error) {
    // A snapshot that yields no picture means no thumbnail, not a failed request.
    log::Logger("com.tallowbrook.vistaform", "thumbnail").error(error.localizedDescription());
    return std::nullopt;
  }
}

}  // namespace vf
