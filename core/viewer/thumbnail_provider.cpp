/*
 * Answers thumbnail requests in two stages: the picture is rendered at once through the format's
 * renderedThumbnailImage(), and the reply's block later paints the finished picture over a plain
 * background. Scene-based formats get their picture from snapshotThumbnail(), which lightens the
 * meshes and then draws with the shared offscreen renderer. A missing picture travels as an empty
 * optional, while an error thrown by the format's own rendering passes through to the caller.
 */
#include "core/viewer/thumbnail_provider.h"

#include <algorithm>
#include <memory>

#include "platform/log/logger.h"
#include "platform/render/level_of_detail.h"
#include "platform/render/offscreen_renderer.h"

namespace vf {
namespace {

// Used for both the simplification and the draw, so that meshes are reduced for the sampling the
// picture really gets.
constexpr int kSnapshotSamples = 4;

}  // namespace

std::optional<quicklook::ThumbnailReply> ThumbnailProvider::thumbnailReply(
    const quicklook::ThumbnailRequest& request) const {
  const Size size = request.maximumSize;
  // The block paints in pixels, not points: a request of 256 by 128 points at scale 2 gives a
  // canvas of 512 by 256.
  const Size pixelCanvas{size.width * request.scale, size.height * request.scale};
  auto picture = renderedThumbnailImage(request.fileURL, size, request.scale);
  if (!picture) return std::nullopt;
  // The block runs after this function has returned, so it must own what it paints. Sharing the
  // picture also keeps a copy of the block from copying the pixels.
  auto shared = std::make_shared<const image::Image>(std::move(*picture));
  return quicklook::ThumbnailReply{size, [shared, pixelCanvas](image::BitmapContext& context) {
                                     return drawThumbnailImage(*shared, context, pixelCanvas);
                                   }};
}

Rect ThumbnailProvider::aspectFitRect(Size imageSize, Size boundingSize) {
  const double iw = imageSize.width;
  const double ih = imageSize.height;
  const double bw = boundingSize.width;
  const double bh = boundingSize.height;
  // The negated tests catch NaN as well: every comparison with NaN is false, so a plain "<= 0"
  // would let it through to the divisions below.
  if (!(iw > 0) || !(ih > 0) || !(bw > 0) || !(bh > 0)) return {0, 0, bw, bh};
  // The smaller ratio keeps both sides inside the box: 400 by 200 in 100 by 100 gives min(0.25,
  // 0.5) = 0.25, so a rectangle of 100 by 50 placed at (0, 25).
  const double s = std::min(bw / iw, bh / ih);
  const double w = iw * s;
  const double h = ih * s;
  return {(bw - w) * 0.5, (bh - h) * 0.5, w, h};
}

bool ThumbnailProvider::drawThumbnailImage(const image::Image& picture,
                                           image::BitmapContext& context, Size canvasSize) {
  // Painted first, because it must show through the transparent parts of the picture and in the
  // margins left by the fit.
  context.fillRect({0, 0, canvasSize.width, canvasSize.height}, Color::rgb(0.92, 0.93, 0.95));
  const Size pictureSize{static_cast<double>(picture.width), static_cast<double>(picture.height)};
  context.drawImage(picture, aspectFitRect(pictureSize, canvasSize));
  return true;
}

void ThumbnailProvider::prepareSnapshot() {
  render::OffscreenRenderer::prepareShared();
}

const scene::Node* ThumbnailProvider::firstCameraChild(const scene::Scene& scene) {
  // Looks at direct children only; a camera deeper in the tree is not found.
  for (const auto& child : scene.rootNode()->childNodes()) {
    if (child->camera()) return child.get();
  }
  return nullptr;
}

std::optional<image::Image> ThumbnailProvider::snapshotThumbnail(scene::Scene& scene,
                                                                 const scene::Node* pointOfView,
                                                                 Size canvasSize, double scale,
                                                                 std::string_view logCategory) {
  // While the renderer may still be starting: for the largest side it could draw, so the
  // cells are, if anything, finer than the picture needs.
  render::simplifyForSnapshot(
      scene, pointOfView,
      render::OffscreenRenderer::clampedPixelSize(std::max(1.0, canvasSize.width * scale),
                                                  render::kSnapshotSideLimit),
      render::OffscreenRenderer::clampedPixelSize(std::max(1.0, canvasSize.height * scale),
                                                  render::kSnapshotSideLimit),
      kSnapshotSamples);
  try {
    auto& renderer = render::OffscreenRenderer::shared();
    const int maximum = renderer.maximumPixelSize();
    // The true limit is known only now that the renderer exists, so the size is worked out again.
    // The constant stands first in std::max because std::max(1.0, NaN) returns 1.0, whereas the
    // reverse order would return NaN.
    const int width = render::OffscreenRenderer::clampedPixelSize(
        std::max(1.0, canvasSize.width * scale), maximum);
    const int height = render::OffscreenRenderer::clampedPixelSize(
        std::max(1.0, canvasSize.height * scale), maximum);
    auto picture = renderer.snapshot(scene, pointOfView, width, height, kSnapshotSamples);
    if (picture.empty()) return std::nullopt;
    return picture;
  } catch (const render::RenderError& error) {
    // No renderer means no picture, not a failed request.
    log::Logger("com.tallowbrook.vistaform", std::string(logCategory))
        .error(error.localizedDescription());
    return std::nullopt;
  }
}

}  // namespace vf
