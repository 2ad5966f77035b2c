#pragma once
// ASC point clouds as scene content, drawn like PLY point clouds.

#include <memory>
#include <optional>
#include <span>

#include "core/meshes/ply/asc_parser.h"
#include "core/viewer/color_mode.h"
#include "core/viewer/scene_color_controller.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace vf {

struct ASCPointCloudNode {
  std::shared_ptr<scene::Node> node;
  std::optional<SceneColorEntry> colorEntry;  // only when the file has colours
};

// One-pixel points: light grey in object colour, the point colours in full colour (when the
// file has them), Phong-lit with normals, unlit without.
ASCPointCloudNode makeASCPointCloudNode(std::span<const ASCPoint> points, bool hasColor,
                                        bool hasNormals, ColorMode colorMode);

struct ASCScene {
  std::shared_ptr<scene::Scene> scene;
  std::optional<SceneColorEntry> colorEntry;
};

// The cloud normalised under the root node (when there are points), then the default lights.
ASCScene makeASCScene(const ASCParseResult& parsed, ColorMode colorMode);

}  // namespace vf
