#include "core/registry/thumbnail_providers.h"

#include "core/threemf/package_thumbnail_extractor.h"
#include "core/viewer/stl_thumbnail_provider.h"

namespace vf {

const ThumbnailProvider* thumbnailProviderFor(std::string_view lowerExtension) {
  static const PackageThumbnailExtractor threeMF;
  static const STLThumbnailProvider stl;
  if (lowerExtension == "3mf") return &threeMF;
  if (lowerExtension == "stl" || lowerExtension == "obj") return &stl;
  return nullptr;
}

}  // namespace vf
