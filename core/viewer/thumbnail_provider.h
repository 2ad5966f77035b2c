#pragma once
// The thumbnail interface every format offers: render the file's thumbnail picture, and paint
// a picture onto a thumbnail canvas (light grey background, aspect-fitted picture).

#include <optional>
#include <string_view>

#include "platform/base/geometry.h"
#include "platform/image/bitmap_context.h"
#include "platform/image/image.h"
#include "platform/quicklook/thumbnail.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/url/url.h"

namespace vf {

class ThumbnailProvider {
 public:
  virtual ~ThumbnailProvider() = default;

  // The file's thumbnail picture for a canvas of `canvasSize` points at `scale` pixels per
  // point, or none. Throws the format's errors.
  virtual std::optional<image::Image> renderedThumbnailImage(const Url& from, Size canvasSize,
                                                             double scale) const = 0;

  // Answers a thumbnail request. The common form renders first, on the calling thread, and
  // replies with a block that paints the picture into the pixel canvas; none when there is
  // no picture. Errors pass through unchanged.
  virtual std::optional<quicklook::ThumbnailReply> thumbnailReply(
      const quicklook::ThumbnailRequest& request) const;

  // The rectangle in which a picture of imageSize fits centred into boundingSize; the whole
  // box when any side is not positive (or not a number).
  static Rect aspectFitRect(Size imageSize, Size boundingSize);

  // Fills the canvas with RGB (0.92, 0.93, 0.95) and draws the picture aspect-fitted with
  // high-quality interpolation. Always answers true.
  static bool drawThumbnailImage(const image::Image& picture, image::BitmapContext& context,
                                 Size canvasSize);

  // Starts the offscreen renderer in the background, for a provider that will take a snapshot
  // once it has read its file: the renderer's start-up then overlaps the read.
  static void prepareSnapshot();

  // The point of view of a built scene: the first child of its root that holds a camera, or
  // null.
  static const scene::Node* firstCameraChild(const scene::Scene& scene);

  // The offscreen snapshot every rendered thumbnail takes: the scene from `pointOfView`,
  // max(1, canvas × scale) pixels a side clamped to what the renderer can allocate (a
  // non-finite side gives 1), 4× multisampled, transparent where nothing is drawn. None when
  // the renderer is unavailable or gives no picture; the failure is logged under `logCategory`.
  // Meshes with more triangles than the picture has samples are first replaced in `scene` by
  // their clustered level of detail (render::simplifyForSnapshot): the scene is the
  // thumbnail's own, and the full-resolution copy is let go before the draw.
  static std::optional<image::Image> snapshotThumbnail(scene::Scene& scene,
                                                       const scene::Node* pointOfView,
                                                       Size canvasSize, double scale,
                                                       std::string_view logCategory = "thumbnail");
};

}  // namespace vf
