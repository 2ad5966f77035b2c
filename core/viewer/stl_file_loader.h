#pragma once
// STL files: read into an asset tree, turned into nodes that all carry the default model
// material, normalised to a standard size about the origin and lit by the default light rig.
// One scene-building operation serves the loader and the offscreen thumbnail.

#include <cstdint>
#include <memory>
#include <utility>

#include "core/viewer/model_file_loader.h"
#include "platform/scene/material.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace vf {

class STLFileLoader final : public ModelFileLoader {
 public:
  // The scene with a ModelFileInfo::stl record of its counts, an empty colour controller and
  // no capabilities. The colour mode and set are ignored. Throws
  // SceneError::noRenderableGeometry, or the reader's AssetError for an unreadable file.
  SceneLoadResult loadSceneNow(const Url& from, ColorMode colorMode,
                               const ModelColors& colors) const override;
};

// What an STL scene is for. A thumbnail's STL meshes carry no normals: STL facets are flat, and
// the renderer derives the same flat normal per face on screen, so the picture is the same
// without a normal buffer as large as the positions (held twice once uploaded).
enum class STLSceneUse { viewer, thumbnail };

// The scene of an STL file (the model node under the root, then the three lights) and its
// model node. A file named .obj is read as OBJ but built the STL way: normals it lacks get a
// crease threshold of 0, and texture coordinates are left out (the thumbnail's reading).
// Throws as the loader does.
std::pair<std::shared_ptr<scene::Scene>, std::shared_ptr<scene::Node>> makeSTLScene(
    const Url& from, STLSceneUse use = STLSceneUse::viewer);

// True when the node or a descendant has geometry with a vertex source.
bool containsRenderableGeometry(const scene::Node& node);

// Adds, over the node and its descendants, the vector count of each geometry's first vertex
// source and the primitive counts of its triangle elements.
void countGeometry(const scene::Node& node, std::int64_t& vertexCount, std::int64_t& triangleCount);

// A new material with the default model look: Blinn, diffuse (0.76, 0.81, 0.88), specular
// (0.2, 0.24, 0.3), shininess 0.18, double-sided.
std::shared_ptr<scene::Material> makeDefaultModelMaterial();

}  // namespace vf
