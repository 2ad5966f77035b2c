/*
 * Picks colours for the current look and writes them into the materials of a scene's nodes, which
 * are matched by name. A full pass runs from recolorScene() through recolorNode() to paint(), then
 * bumps the scene revision. Materials are changed in place, so another pass with the other look's
 * colours switches the scene over.
 */
#include "ui/scene_appearance.h"

#include <string_view>

#include "platform/scene/material.h"
#include "platform/scene/node.h"
#include "platform/scene/revision.h"

namespace vf {
namespace {

// A null `emission` leaves the material's emission as it was rather than clearing it.
void paint(scene::Node& node, const Color& diffuse, const Color* emission) {
  const auto& geometry = node.geometry();
  if (!geometry) return;
  for (const auto& material : geometry->materials) {
    if (!material) continue;
    material->diffuse.contents = diffuse;
    if (emission) material->emission.contents = *emission;
  }
}

}  // namespace

AppearanceColors appearanceColors(const ModelColors& colors, bool dark) {
  if (dark)
    return {colors.darkPlate, colors.darkPlateGrid, colors.darkPlateInfo, colors.darkWireframe};
  return {colors.lightPlate, colors.lightPlateGrid, colors.lightPlateInfo, colors.lightWireframe};
}

Color sceneViewBackground(const ModelCapabilities& fileType, const ModelColors& colors, bool dark,
                          const Color& windowBackground) {
  if (dark || fileType.prefersContrastingBackground) return windowBackground;
  return colors.lightBackground;
}

void recolorNode(scene::Node& node, const AppearanceColors& colors) {
  const std::string_view name = node.name();
  if (name.empty()) return;
  if (name == "plateFillNode") {
    paint(node, colors.plate, nullptr);
  } else if (name == "plateOutlineNode") {
    paint(node, colors.grid, &colors.grid);
  } else if (name == "plateLabelNode") {
    paint(node, colors.info, &colors.info);
  } else if (name == "wireframe" || name == "DXFGeometry" || name == "DXFPoint") {
    paint(node, colors.wireframe, &colors.wireframe);
  } else if (name == "baseGrid") {
    // The grid's descendants are painted from here because their own names need not match any
    // branch above.
    const Color faded = colors.grid.withAlpha(0.6);
    node.enumerateChildNodes([&faded](scene::Node& child, bool&) { paint(child, faded, &faded); });
  }
}

void recolorScene(scene::Node& root, const AppearanceColors& colors) {
  root.enumerateChildNodes([&colors](scene::Node& node, bool&) { recolorNode(node, colors); });
  // One bump after the whole walk tells polling views to repaint; recolorNode() does not bump by
  // itself.
  scene::bumpRevision();
}

}  // namespace vf
