#pragma once
// Thumbnails of DXF drawings: the drawing's scene rendered offscreen from its own camera, on
// the calling thread.

#include "core/viewer/thumbnail_provider.h"

namespace vf {

class DXFThumbnailProvider final : public ThumbnailProvider {
 public:
  // A picture of max(1, canvas × scale) pixels a side (at most what the renderer can
  // allocate), transparent around the drawing; none for a drawing without entities or when
  // offscreen rendering is unavailable. Throws what DXFParser::parse(url) throws.
  std::optional<image::Image> renderedThumbnailImage(const Url& from, Size canvasSize,
                                                     double scale) const override;
};

}  // namespace vf
