#pragma once
// Thumbnails of ASC files, rendered offscreen on the calling thread: the cloud in its colours,
// seen from the front.

#include "core/viewer/thumbnail_provider.h"

namespace vf {

class ASCThumbnailProvider final : public ThumbnailProvider {
 public:
  // None when the file has no usable point. Throws the read error or TextEncodingError.
  std::optional<image::Image> renderedThumbnailImage(const Url& from, Size canvasSize,
                                                     double scale) const override;
};

}  // namespace vf
