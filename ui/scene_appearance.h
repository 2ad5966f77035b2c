#pragma once
// The scene view's light and dark looks: its background colour and the recolouring of the
// nodes whose names the format builders reserve for plates, grids and drawing lines.

#include "core/viewer/model_colors.h"
#include "core/viewer/model_file_type.h"
#include "platform/base/color.h"

namespace vf::scene {
class Node;
}

namespace vf {

// The look the platform gives the view: dark or light, and the window background of that look.
struct ViewAppearance {
  bool dark = false;
  Color windowBackground = Color::grey(0.93);
};

// The colours one appearance pass paints with.
struct AppearanceColors {
  Color plate;
  Color grid;
  Color info;
  Color wireframe;
};

AppearanceColors appearanceColors(const ModelColors& colors, bool dark);

// Dark: the window background for every file type. Light: the window background for types that
// prefer a contrasting background, the colour set's light background for the others.
Color sceneViewBackground(const ModelCapabilities& fileType, const ModelColors& colors, bool dark,
                          const Color& windowBackground);

// Sets the material colours of one node by its exact name:
//   "plateFillNode"                diffuse plate
//   "plateOutlineNode"             diffuse and emission grid
//   "plateLabelNode"               diffuse and emission info
//   "wireframe", "DXFGeometry", "DXFPoint"   diffuse and emission wireframe
//   "baseGrid"                     itself unchanged; every descendant with geometry gets grid
//                                  at alpha 0.6 for diffuse and emission
// Unnamed nodes, other names and nodes without geometry are left alone.
void recolorNode(scene::Node& node, const AppearanceColors& colors);

// recolorNode for every descendant of `root` (the root itself excluded).
void recolorScene(scene::Node& root, const AppearanceColors& colors);

}  // namespace vf
