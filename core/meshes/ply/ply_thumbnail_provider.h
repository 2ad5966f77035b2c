#pragma once
// Thumbnails of PLY files, rendered offscreen on the calling thread: meshes from the
// thumbnail camera, point clouds from the front, always in their vertex colours.

#include "core/viewer/thumbnail_provider.h"

namespace vf {

class PLYThumbnailProvider final : public ThumbnailProvider {
 public:
  // None for a body without vertices. Throws the read and PLYParseError errors.
  std::optional<image::Image> renderedThumbnailImage(const Url& from, Size canvasSize,
                                                     double scale) const override;
};

}  // namespace vf
