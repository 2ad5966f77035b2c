#include "core/viewer/stl_thumbnail_provider.h"

#include "core/viewer/stl_file_loader.h"

namespace vf {

std::optional<image::Image> STLThumbnailProvider::renderedThumbnailImage(const Url& from, Size,
                                                                         double) const {
  makeSTLScene(from);
  return std::nullopt;
}

}  // namespace vf
