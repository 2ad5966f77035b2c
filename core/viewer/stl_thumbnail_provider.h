#pragma once
// Thumbnails of STL and OBJ files: the STL scene rendered offscreen from the thumbnail camera,
// on the calling thread.

#include "core/viewer/thumbnail_provider.h"

namespace vf {

class STLThumbnailProvider final : public ThumbnailProvider {
 public:
  // A picture of max(1, canvas × scale) pixels a side (at most what the renderer can
  // allocate), transparent around the model. Throws as makeSTLScene() does.
  std::optional<image::Image> renderedThumbnailImage(const Url& from, Size canvasSize,
                                                     double scale) const override;
};

}  // namespace vf
