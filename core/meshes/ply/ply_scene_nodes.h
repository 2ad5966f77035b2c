#pragma once
// Scene content from a parsed PLY body: a point cloud when it has no triangles, a mesh when it
// has. Each node starts with one geometry and, when the vertices carry colours, comes with a
// colour entry holding both its object-colour and full-colour geometries. The two geometries
// share the body's position and normal columns and the element, so nothing is copied twice.
//
// The laser-project readers build their embedded models with these node builders directly.

#include <memory>
#include <optional>

#include "core/meshes/ply/ply_parser.h"
#include "core/viewer/color_mode.h"
#include "core/viewer/scene_color_controller.h"
#include "platform/scene/material.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace vf {

struct PLYNode {
  std::shared_ptr<scene::Node> node;
  std::optional<SceneColorEntry> colorEntry;  // only for a body with colours
};

// One-pixel points: light grey (object colour) or the vertex colours on white (full colour),
// Phong-lit with normals, unlit without. Starts in full colour when `fullColor` is set and the
// body has colours.
PLYNode makePointCloudNode(const PLYParser::ParsedBody& body, bool fullColor);

// Triangles with the default PLY material (object colour) or the vertex colours (full
// colour); a coloured mesh always starts in full colour. A body without vertices or without
// triangles gives a node without geometry.
PLYNode makeMeshNode(const PLYParser::ParsedBody& body);

// Blinn, diffuse (0.76, 0.81, 0.88), specular (0.2, 0.24, 0.3), shininess 0.18, double-sided;
// a new material on every call.
std::shared_ptr<scene::Material> makeDefaultPLYMaterial();

struct PLYScene {
  std::shared_ptr<scene::Scene> scene;
  std::optional<SceneColorEntry> colorEntry;
};

// The model node (mesh or point cloud, the point cloud in the given mode) normalised under the
// root node, then the default lights. Throws SceneError::noRenderableGeometry for a body
// without vertices, before anything is made.
PLYScene makePLYScene(const PLYParser::ParsedBody& body, ColorMode colorMode);

}  // namespace vf
