#include "core/registry/thumbnail_providers.h"

#include "core/meshes/dxf/dxf_thumbnail_provider.h"
#include "core/viewer/stl_thumbnail_provider.h"

namespace vf {

const ThumbnailProvider* thumbnailProviderFor(std::string_view lowerExtension) {
  static const STLThumbnailProvider stl;
  static const DXFThumbnailProvider dxf;
  if (lowerExtension == "stl" || lowerExtension == "obj") return &stl;
  if (lowerExtension == "dxf") return &dxf;
  return nullptr;
}

}  // namespace vf
