// The scene frames of the laser canvases.
#include "core/laser/canvas_scenes.h"

#include <algorithm>

#include "core/laser/canvas_primitives.h"
#include "core/viewer/scene_helpers.h"

namespace vf {
namespace {

constexpr float kPlateGap = 20;
constexpr float kLabelHeight = 12;

}  // namespace

// Plate coordinates are local to the returned node: its origin is the plate's top left corner and
// the plate extends downward to -height. The row offset sits only in the node's position, so
// elements added to the node need no offset of their own.
std::shared_ptr<scene::Node> PlateRow::addPlate(float width, float height, const std::string& title,
                                                const ModelColors& colors) {
  auto canvasNode = scene::Node::make();
  canvasNode->setPosition({offset_, 0, 0});
  const scene::Vec3 plate[] = {{0, 0, 0}, {width, 0, 0}, {width, -height, 0}, {0, -height, 0}};
  if (auto fill = makePlateFillNode(plate, colors.lightPlate)) {
    fill->setName("plateFillNode");
    canvasNode->addChildNode(std::move(fill));
  }
  if (auto outline = makePlateLineNode(plate, colors.lightPlateGrid)) {
    outline->setName("plateOutlineNode");
    canvasNode->addChildNode(std::move(outline));
  }
  auto label = makePlateLabelNode(title, colors, {0, kLabelHeight, 0});
  label->setName("plateLabelNode");
  canvasNode->addChildNode(std::move(label));

  // The bounds start as inverted infinities, so the first plate sets all four. Plates of 100 x 50
  // and 200 x 80 sit at x 0 and 120 and give x 0 to 320, y -80 to 12, so center (160, -34) and
  // span 320.
  minX_ = std::min(minX_, offset_);
  maxX_ = std::max(maxX_, offset_ + width);
  minY_ = std::min(minY_, -height);
  maxY_ = std::max(maxY_, kLabelHeight);
  // Moves on only after the bounds have used this plate's own offset.
  offset_ += width + kPlateGap;
  return canvasNode;
}

scene::Vec2 PlateRow::center() const {
  // Needs at least one plate: on an empty row the opposite infinities add up to NaN.
  return {(minX_ + maxX_) / 2, (minY_ + maxY_) / 2};
}

float PlateRow::span() const {
  // An empty row gives 1 here, since its extents are negative infinity.
  return std::max(1.0f, std::max(maxX_ - minX_, maxY_ - minY_));
}

void addMaterialBlockNodes(scene::Scene& scene, const MaterialBlock& block, float sizeZ,
                           const ModelColors& colors) {
  auto& root = *scene.rootNode();
  auto cube = makeMaterialCubeNode(colors.lightWireframe, block.sizeX, block.sizeY, sizeZ);
  cube->setName("materialCube");
  root.addChildNode(std::move(cube));
  auto grid = makeBaseGridNode(colors, block.sizeX, block.sizeY, block.originX, block.originY);
  grid->setName("baseGrid");
  root.addChildNode(std::move(grid));
}

void addCanvas3DViewpoint(scene::Scene& scene, const MaterialBlock& block, float sizeZ) {
  auto focalPoint = scene::Node::make("cameraFocalPoint");
  // This is the point addPerspectiveCamera looks at, so the two have to change together.
  focalPoint->setPosition({0, 0, sizeZ / 2});
  scene.rootNode()->addChildNode(std::move(focalPoint));
  const scene::Vec3 size{block.sizeX, block.sizeY, sizeZ};
  addStudioLights(scene, size);
  addPerspectiveCamera(scene, size);
}

}  // namespace vf
