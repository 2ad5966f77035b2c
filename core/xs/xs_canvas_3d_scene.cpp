// The scene of a 3D XS canvas: the material block, its grid, the 3D text and the embedded
// models, centred on the middle of the block's base.

#include <cmath>
#include <string>

#include "core/laser/canvas_element_nodes.h"
#include "core/laser/canvas_primitives.h"
#include "core/laser/canvas_scenes.h"
#include "core/laser/embedded_model.h"
#include "core/viewer/stl_file_loader.h"
#include "core/xs/xs_display_chunks.h"
#include "core/xs/xs_scene_builder.h"

namespace vf {
namespace {

std::shared_ptr<scene::Node> makeText3DNode(const XSDisplayText3D& element,
                                            const MaterialBlock& block, LaserSceneBudget& budget) {
  std::string string =
      budget.takeText(element.text, element.style.isUppercase, element.style.fontSize);
  if (string.empty()) return nullptr;
  auto geometry =
      makeExtrudedTextGeometry(std::move(string), element.style.fontFamily,
                               element.style.fontSubfamily, element.style.fontSize, element.sizeZ);
  if (!geometry) return nullptr;

  const scene::BoundingBox box = geometry->boundingBox();
  auto textNode = scene::Node::make(geometry);
  // Centred in the plane; the text geometry is centred on its depth, so its back face is moved
  // to z 0 and the text stands on its container.
  textNode->setPosition(
      {-(box.min.x + box.max.x) / 2, -(box.min.y + box.max.y) / 2, box.valid ? -box.min.z : 0});
  auto container = scene::Node::make(canvasElementNodeName("text3d_", element.id));
  container->setPosition(canvasBlockPosition(element.x, element.y, element.z, block));
  container->addChildNode(std::move(textNode));
  return container;
}

// Null when the element gives no model. Throws for a resource member that cannot be read or
// does not decode.
std::shared_ptr<scene::Node> makeModelNode(const XSDisplayModel3D& element, XSPackage& archive,
                                           const MaterialBlock& block) {
  if (!element.modelDataRef) return nullptr;
  // A resource over the model cap is left out like one that holds no model.
  const XSResourceRead read = archive.readResource(*element.modelDataRef, XSMemberKind::model);
  if (read.outcome != XSResourceRead::Outcome::bytes) return nullptr;
  const XSModelResource resource = decodeXSModelResource(read.bytes);
  if (!resource.modelSerializedData) return nullptr;

  EmbeddedModel model;
  model.matrix = element.matrix;
  model.x = element.x;
  model.y = element.y;
  model.z = element.z;
  model.data = resource.modelSerializedData->data;
  model.filename = resource.modelSerializedData->filename;
  model.isPointCloudModel = element.isPointCloudModel;
  auto container = makeModel3DNode(model, block);
  if (container) container->setName(canvasElementNodeName("model3d_", element.id));
  return container;
}

}  // namespace

std::shared_ptr<scene::Scene> XSSceneBuilder::make3DCanvasScene(
    const XSCanvasDescriptor& descriptor, std::span<const XSAnyDisplay> displays,
    XSPackage& archive, const ModelColors& colors) {
  auto result = scene::Scene::make();
  if (!descriptor.extendInfo || !descriptor.extendInfo->consumable) {
    addPerspectiveCamera(*result, {100, 100, 100});
    return result;
  }
  const auto& consumable = *descriptor.extendInfo->consumable;
  const MaterialBlock block{static_cast<float>(consumable.sizeX),
                            static_cast<float>(consumable.sizeY), static_cast<float>(consumable.x),
                            static_cast<float>(consumable.y), static_cast<float>(consumable.z)};
  const auto sizeZ = static_cast<float>(consumable.sizeZ);
  addMaterialBlockNodes(*result, block, sizeZ, colors);
  auto& root = *result->rootNode();

  LaserSceneBudget budget = makeSceneBudget();
  for (const XSAnyDisplay& element : displays) {
    std::shared_ptr<scene::Node> node;
    if (const auto* text = element.text3d()) {
      if (text->visible) node = makeText3DNode(*text, block, budget);
    } else if (const auto* model = element.model3d()) {
      if (model->visible) node = makeModelNode(*model, archive, block);
    }
    if (node) root.addChildNode(std::move(node));
  }

  addCanvas3DViewpoint(*result, block, sizeZ);
  return result;
}

}  // namespace vf
