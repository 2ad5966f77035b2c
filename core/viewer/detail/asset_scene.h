#pragma once
// Turning an asset tree into scene nodes, as the STL and OBJ loaders share it.

#include <memory>
#include <string_view>
#include <utility>

#include "platform/asset/mesh_asset.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace vf::detail {

// How a mesh becomes geometry: the crease threshold for normals the file lacks, whether
// texture coordinates are carried, whether every element gets a material of its own, and
// whether normals are carried at all (without, the renderer shades each face flat, from its
// screen-space derivatives: the look of an STL mesh's facet normals).
struct AssetGeometryStyle {
  float creaseThreshold = 0;
  bool texcoords = false;
  bool materialPerElement = false;
  bool normals = true;
};

// The geometry of a mesh, sharing its buffers; null when it has no positions, no vertices or
// no drawable submesh. Generates normals into the mesh when it has none and they are carried.
std::shared_ptr<scene::Geometry> makeAssetGeometry(asset::Mesh& mesh,
                                                   const AssetGeometryStyle& style);

// The node of an object and its descendants; null when it ends with neither geometry nor
// children. Names the scene view reserves for its own nodes are not passed through.
std::shared_ptr<scene::Node> makeAssetNode(asset::MeshObject& object,
                                           const AssetGeometryStyle& style);

// The nodes of every top-level object, under a new unnamed model node, normalised, in a new
// scene with the default lights. Throws SceneError::noRenderableGeometry when the asset has no
// object or nothing in it can be drawn.
std::pair<std::shared_ptr<scene::Scene>, std::shared_ptr<scene::Node>> makeAssetScene(
    asset::MeshAsset& asset, const AssetGeometryStyle& style);

// True for the node names the scene view recolours or focuses on by name.
bool isReservedNodeName(std::string_view name);

}  // namespace vf::detail
