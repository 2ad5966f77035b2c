/*
 * Builds a scene by laying down the material block first and then hanging one container per
 * drawable element from the root. The block, made from the consumable's sizes and position, goes
 * to both element builders, so texts and models are placed against the same base. A builder that
 * has nothing to draw returns null and the loop passes over it. The viewpoint is added after the
 * elements, which fixes the order of the root's children.
 */
#include "core/xcs/xcs_canvas_3d_scene.h"

#include <string>

#include "core/laser/canvas_element_nodes.h"
#include "core/laser/canvas_primitives.h"
#include "core/laser/canvas_scenes.h"
#include "core/laser/embedded_model.h"
#include "core/xcs/detail/element_access.h"

namespace vf {
namespace {

// The extruded text centred on its container in X and Y, rising from z 0 by its depth.
std::shared_ptr<scene::Node> makeText3DNode(const xcs::DisplayText3D& element,
                                            const MaterialBlock& block, XCSSceneBudget& budget) {
  // The budget is asked before any geometry is built, so a string that comes back empty costs no
  // extrusion.
  std::string string =
      budget.takeText(element.text, element.style.isUppercase, element.style.fontSize);
  if (string.empty()) return nullptr;

  auto geometry =
      makeExtrudedTextGeometry(std::move(string), element.style.fontFamily,
                               element.style.fontSubfamily, element.style.fontSize, element.sizeZ);
  if (!geometry) return nullptr;

  // Half the sum of the extremes is the box's middle: a text from x 2 to x 10 moves by -6 and then
  // spans -4 to 4. An invalid box leaves the node where it was made.
  const scene::BoundingBox box = geometry->boundingBox();
  auto textNode = scene::Node::make(geometry);
  if (box.valid) {
    // The text geometry is centred on its depth; its back face goes to z 0.
    textNode->setPosition({-(box.min.x + box.max.x) / 2, -(box.min.y + box.max.y) / 2, -box.min.z});
  }
  auto container = scene::Node::make(canvasElementNodeName("text3d_", element.id));
  container->setPosition(canvasBlockPosition(element.x, element.y, element.z, block));
  container->addChildNode(std::move(textNode));
  return container;
}

std::shared_ptr<scene::Node> makeModelNode(const xcs::DisplayModel3D& element,
                                           const MaterialBlock& block) {
  // Without serialized data the model keeps its default data and filename, and makeModel3DNode
  // decides whether that still gives a node.
  EmbeddedModel model;
  model.matrix = element.matrix;
  model.x = element.x;
  model.y = element.y;
  model.z = element.z;
  model.isPointCloudModel = element.isPointCloudModel;
  if (element.modelData && element.modelData->modelSerializedData) {
    model.data = element.modelData->modelSerializedData->data;
    model.filename = element.modelData->modelSerializedData->filename;
  }
  auto node = makeModel3DNode(model, block);
  if (node) node->setName(canvasElementNodeName("model3d_", element.id));
  return node;
}

}  // namespace

std::shared_ptr<scene::Scene> makeCanvas3DScene(const xcs::CanvasDTO& canvas,
                                                const xcs::CanvasDTO::ExtendInfo& extendInfo,
                                                const ModelColors& colors, XCSSceneBudget& budget) {
  auto result = scene::Scene::make();
  if (!extendInfo.consumable) {
    addPerspectiveCamera(*result, {100, 100, 100});
    return result;
  }
  const auto& consumable = *extendInfo.consumable;
  const MaterialBlock block{static_cast<float>(consumable.sizeX),
                            static_cast<float>(consumable.sizeY), static_cast<float>(consumable.x),
                            static_cast<float>(consumable.y), static_cast<float>(consumable.z)};
  const float sizeZ = static_cast<float>(consumable.sizeZ);
  addMaterialBlockNodes(*result, block, sizeZ, colors);
  auto& root = *result->rootNode();

  // Other kinds match neither branch and leave the node null, so they are passed over like hidden
  // elements.
  for (const xcs::AnyDisplayElement& element : canvas.displays) {
    if (!detail::isElementVisible(element)) continue;
    std::shared_ptr<scene::Node> node;
    if (const auto* text = element.get_if<xcs::DisplayText3D>()) {
      node = makeText3DNode(*text, block, budget);
    } else if (const auto* model = element.get_if<xcs::DisplayModel3D>()) {
      node = makeModelNode(*model, block);
    }
    if (node) root.addChildNode(std::move(node));
  }

  addCanvas3DViewpoint(*result, block, sizeZ);
  return result;
}

}  // namespace vf
