#pragma once
// Thumbnails of XCS laser projects: the scene the viewer shows, rendered offscreen from its
// own camera on the calling thread. No picture inside the project is looked for.

#include "core/viewer/thumbnail_provider.h"

namespace vf {

class XCSThumbnailProvider final : public ThumbnailProvider {
 public:
  // A picture of max(1, canvas × scale) pixels a side; none for a project without canvases
  // or when offscreen rendering is unavailable. Throws io::FileReadError and
  // XCSParseError::invalidJSON as the loader does; logs under "XCSThumbnailProvider".
  std::optional<image::Image> renderedThumbnailImage(const Url& from, Size canvasSize,
                                                     double scale) const override;
};

}  // namespace vf
