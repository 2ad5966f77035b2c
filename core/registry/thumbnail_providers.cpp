/*
 * Hands out one shared provider per format family, chosen by a chain of exact comparisons.
 */
#include "core/registry/thumbnail_providers.h"

#include "core/meshes/dxf/dxf_thumbnail_provider.h"
#include "core/meshes/ply/asc_thumbnail_provider.h"
#include "core/meshes/ply/ply_thumbnail_provider.h"
#include "core/threemf/package_thumbnail_extractor.h"
#include "core/viewer/stl_thumbnail_provider.h"
#include "core/xcs/xcs_thumbnail_provider.h"
#include "core/xs/xs_thumbnail_provider.h"

namespace vf {

const ThumbnailProvider* thumbnailProviderFor(std::string_view lowerExtension) {
  // Function-local statics are built once, on the first call, even when several threads arrive
  // together. Callers get a pointer to them, which they must not delete and may keep while the
  // program runs.
  static const PackageThumbnailExtractor threeMF;
  static const STLThumbnailProvider stl;
  static const DXFThumbnailProvider dxf;
  static const ASCThumbnailProvider asc;
  static const PLYThumbnailProvider ply;
  static const XCSThumbnailProvider xcs;
  static const XSThumbnailProvider xs;
  if (lowerExtension == "3mf") return &threeMF;
  // Both extensions answer the same object.
  if (lowerExtension == "stl" || lowerExtension == "obj") return &stl;
  if (lowerExtension == "dxf") return &dxf;
  if (lowerExtension == "asc") return &asc;
  if (lowerExtension == "ply") return &ply;
  if (lowerExtension == "xcs") return &xcs;
  if (lowerExtension == "xs") return &xs;
  return nullptr;
}

}  // namespace vf
