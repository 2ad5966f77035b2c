#pragma once
// OBJ read into the asset tree, for geometry and texture coordinates only. Material libraries
// ("mtllib") are never opened, so a file cannot make the reader touch any other path.

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/asset/mesh_asset.h"

namespace vf::asset {

// One object per shape (a run of faces after an "o" or "g" line, named by it), whose mesh has
// one vertex per distinct (v, vt, vn) corner and one triangle submesh per material name, in
// order of first use. Texture coordinates and normals are present only when every corner of the
// shape has them. Polygons are triangulated. A face with an index outside the file's vertices,
// texture coordinates or normals, or with a non-finite position, is left out (with a warning);
// "l" and "p" elements are not read. Never throws for content.
MeshAsset readOBJ(std::string_view text);
MeshAsset readOBJ(std::span<const std::byte> bytes);

}  // namespace vf::asset
