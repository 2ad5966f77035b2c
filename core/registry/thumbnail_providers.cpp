#include "core/registry/thumbnail_providers.h"

#include "core/viewer/stl_thumbnail_provider.h"

namespace vf {

const ThumbnailProvider* thumbnailProviderFor(std::string_view lowerExtension) {
  static const STLThumbnailProvider stl;
  if (lowerExtension == "stl" || lowerExtension == "obj") return &stl;
  return nullptr;
}

}  // namespace vf
