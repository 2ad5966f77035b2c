#pragma once
// The frames both laser formats build their scenes in: the row of flat plates of a 2D project,
// and the material block, focal point, lights and camera of a 3D canvas. The elements on them
// are the formats' own.

#include <limits>
#include <memory>
#include <string>

#include "core/laser/embedded_model.h"
#include "core/viewer/model_colors.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace vf {

// The flat canvases of a plate scene side by side: each plate 20 right of the previous one,
// its title 12 above its top edge. Collects the bounds the top-down camera frames.
class PlateRow {
 public:
  // The canvas node of the next plate, at the row's current offset, holding the width x height
  // plate ("plateFillNode" in the light plate colour, "plateOutlineNode" in the plate-grid
  // colour; canvas y negated) and the title ("plateLabelNode"). The row moves past it.
  std::shared_ptr<scene::Node> addPlate(float width, float height, const std::string& title,
                                        const ModelColors& colors);

  float minX() const { return minX_; }
  float maxX() const { return maxX_; }
  float minY() const { return minY_; }
  float maxY() const { return maxY_; }
  // The middle of the bounds, and their larger extent (at least 1).
  scene::Vec2 center() const;
  float span() const;

 private:
  float offset_ = 0;
  float minX_ = std::numeric_limits<float>::infinity();
  float minY_ = std::numeric_limits<float>::infinity();
  float maxX_ = -std::numeric_limits<float>::infinity();
  float maxY_ = -std::numeric_limits<float>::infinity();
};

// The "materialCube" (edges in the light wireframe colour) and the "baseGrid" of the block,
// added to the scene's root. The grid is empty for extents past its line cap, so a huge block
// cannot exhaust memory.
void addMaterialBlockNodes(scene::Scene& scene, const MaterialBlock& block, float sizeZ,
                           const ModelColors& colors);

// What follows a 3D canvas's elements: the "cameraFocalPoint" node at half the block's height,
// the studio lights and the perspective camera of the block's size.
void addCanvas3DViewpoint(scene::Scene& scene, const MaterialBlock& block, float sizeZ);

}  // namespace vf
