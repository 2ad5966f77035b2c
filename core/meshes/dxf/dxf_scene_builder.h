#pragma once
// Turns a DXF drawing into a scene: unlit line drawings of its curves, small spheres for its
// points, flat yellow text labels, and an orthographic camera looking down at the drawing with
// an ambient light.
//
// Nodes (all direct children of the root, in this order):
//   - the line work of the entities in "DXFGeometry" nodes, in entity order. Consecutive
//     curves share one node and one draw (the drawing has a single line colour), a node
//     holding up to Limits::batchVertices vertices; vertices are in drawing units and the
//     nodes keep the identity transform;
//   - one "DXFPoint" node per point entity, among the line nodes in entity order, all sharing
//     one sphere of radius 0.12 and one material with the line nodes;
//   - one unnamed node per non-blank text, at its insertion point, scaled 0.06, turned by its
//     rotation, its font size the text height (at least 1). Texts taller than 256 share the
//     outlines of size 256, their node scaled up by height / 256;
//   - with bounds only: the camera node, then the ambient light node.
// A drawing whose box reaches beyond 2^60 from the origin is scaled down as a whole by a
// power of two (vertices, positions, node scales and camera alike), so that every value in
// the scene is a finite float.
// The scene view recolours "DXFGeometry" and "DXFPoint" nodes; texts keep their yellow.

#include <cstddef>
#include <memory>

#include "core/meshes/dxf/dxf_document.h"
#include "core/viewer/model_colors.h"
#include "platform/scene/scene.h"

namespace vf {

class DXFSceneBuilder {
 public:
  // What one drawing may cost; beyond a limit the rest is drawn more simply or left out, with
  // one log line per kind.
  struct Limits {
    // Line vertices of the whole scene; later curves are skipped.
    std::size_t sceneVertices = std::size_t{32} << 20;
    std::size_t batchVertices = std::size_t{1} << 20;
    // Basis-function work of all rational B-splines together (about 2 s); later splines are
    // drawn as curves through their fit or control points.
    double splineWork = 1e9;
    // A dashed path that passes through its pattern more often than this is drawn solid, as
    // it would look at that density anyway.
    double dashCycles = 1e5;
    std::size_t pointMarkers = 250'000;
    std::size_t textLabels = 200'000;
    // Vertices of the text geometries (repeated texts share one); later texts that need
    // geometry of their own are skipped.
    std::size_t labelVertices = std::size_t{8} << 20;
    // Labels taller than this use a font of this size.
    double maximumFontSize = 1e6;
  };

  // Builds a new scene; reads only the colour set's light wireframe colour. Never fails.
  static std::shared_ptr<scene::Scene> makeDXFScene(const DXFDocument& from,
                                                    const ModelColors& colors);
  static std::shared_ptr<scene::Scene> makeDXFScene(const DXFDocument& from,
                                                    const ModelColors& colors,
                                                    const Limits& limits);
};

}  // namespace vf
