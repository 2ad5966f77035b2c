#pragma once
// STL, binary and ASCII, read into the asset tree: one object per solid (a binary file is one
// unnamed solid), each with a mesh of three unshared vertices per triangle that carry the
// triangle's normal, so STL files keep their faceted look and vertexCount is 3 × triangles.

#include <cstddef>
#include <span>

#include "platform/asset/mesh_asset.h"

namespace vf::asset {

// Whether the corners carry their facet's normal (the "normal" attribute). A caller that
// shades without normals (a snapshot derives them from screen-space derivatives) leaves them
// out: for a big binary file a third less memory to fill.
enum class STLNormals { facet, none };

// Binary or ASCII is told by the size: a file whose size matches its triangle count is binary
// even when its header starts with "solid". Damaged files give what they hold whole: a
// truncated binary file its whole facets, facets with non-finite coordinates are left out,
// and bytes that are no STL at all give no objects; each repair adds a warning. Never throws
// for content.
MeshAsset readSTL(std::span<const std::byte> bytes, STLNormals normals = STLNormals::facet);

}  // namespace vf::asset
