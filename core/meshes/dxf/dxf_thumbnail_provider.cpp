#include "core/meshes/dxf/dxf_thumbnail_provider.h"

#include <algorithm>

#include "core/meshes/dxf/dxf_parser.h"
#include "core/meshes/dxf/dxf_scene_builder.h"
#include "core/viewer/model_colors.h"
#include "platform/log/logger.h"
#include "platform/render/offscreen_renderer.h"

namespace vf {

std::optional<image::Image> DXFThumbnailProvider::renderedThumbnailImage(const Url& from,
                                                                         Size canvasSize,
                                                                         double scale) const {
  const DXFDocument document = DXFParser().parse(from);
  if (document.isEmpty()) return std::nullopt;
  const auto scene = DXFSceneBuilder::makeDXFScene(document, modelColors(from));
  const scene::Node* pointOfView = nullptr;
  for (const auto& child : scene->rootNode()->childNodes()) {
    if (child->camera()) {
      pointOfView = child.get();
      break;
    }
  }
  try {
    auto& renderer = render::OffscreenRenderer::shared();
    const int maximum = renderer.maximumPixelSize();
    const int width = render::OffscreenRenderer::clampedPixelSize(
        std::max(1.0, canvasSize.width * scale), maximum);
    const int height = render::OffscreenRenderer::clampedPixelSize(
        std::max(1.0, canvasSize.height * scale), maximum);
    auto picture = renderer.snapshot(*scene, pointOfView, width, height, 4);
    if (picture.empty()) return std::nullopt;
    return picture;
  } catch (const render::RenderError& error) {
    log::Logger("com.tallowbrook.vistaform", "DXFThumbnailProvider")
        .error(error.localizedDescription());
    return std::nullopt;
  }
}

}  // namespace vf
