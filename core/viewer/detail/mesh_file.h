#pragma once
// Reading an STL or OBJ file into an asset tree, as both loaders and the thumbnail do it.

#include "platform/asset/mesh_asset.h"
#include "platform/asset/stl_reader.h"
#include "platform/url/url.h"

namespace vf::detail {

enum class MeshFileFormat { stl, obj };

// OBJ for the extension "obj" (in any letter case), STL for any other: the reader the platform
// importer would pick by the file's name.
MeshFileFormat meshFileFormat(const Url& url);

// The asset of the file at a file URL; what the reader repaired is logged. Throws
// SceneError::notLocalFileURL for any other URL, and the reader's AssetError for a file that
// cannot be read (missing, a folder, a FIFO, over the size cap).
// `stlNormals` says whether an STL file's corners get their facet normals.
asset::MeshAsset readMeshFile(const Url& url, MeshFileFormat format,
                              asset::STLNormals stlNormals = asset::STLNormals::facet);

}  // namespace vf::detail
