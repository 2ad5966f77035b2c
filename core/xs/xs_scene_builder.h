#pragma once
// The scene of an XS package. Every canvas the project lists is loaded on its own, damage
// canvas by canvas and chunk by chunk being logged and left out; then either the first 3D
// canvas becomes the whole scene, or every loaded canvas becomes a plate of its machine's
// work area, the plates in one row from left to right with their elements drawn on them.
//
// Scene coordinates are canvas millimetres with the canvas's y negated (canvas y grows
// downwards, the scene's upwards); a plate's top-left corner is its canvas node's origin.
// The operations are stateless and run on the caller's thread; the package is borrowed for
// the call and read one member at a time. A scene draws within one LaserSceneBudget over all
// its canvases and elements. Logging: category "XSSceneBuilder" (the scenes' progress, damage
// left out, and each budget limit once when first reached).

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/laser/scene_budget.h"
#include "core/viewer/model_colors.h"
#include "core/xs/xs_display_elements.h"
#include "core/xs/xs_documents.h"
#include "core/xs/xs_package.h"
#include "platform/base/color.h"
#include "platform/image/decoder.h"
#include "platform/log/logger.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace vf {

// One canvas that loaded.
struct XSLoadedCanvas {
  XSCanvasDescriptor descriptor;
  // The elements of every chunk read, in the order of the layout's chunk indexes, each
  // chunk's elements in file order.
  std::vector<XSAnyDisplay> displays;
  // The canvas's processing mode in the device document.
  std::optional<std::string> activeMode;
};

struct XSSceneBuilder {
  static const log::Logger& logger();

  // A scene budget that notes its limits once each through logger().
  static LaserSceneBudget makeSceneBudget(std::size_t textCharacters = kMaxSceneTextCharacters,
                                          std::size_t pathPoints = kMaxScenePathPoints);

  // The scene of the project. Fails only with the error of a bitmap image member or a model
  // resource that is present but cannot be read, or a model resource that does not decode;
  // everything else is logged and left out. No canvas that loads gives an empty scene with
  // the top-down camera at (0, 0), span 1. Bitmaps decode within `imageLimits`. When given,
  // `drewCanvas3D` is set to whether the scene is that of a 3D canvas.
  static std::shared_ptr<scene::Scene> makeScene(XSPackage& archive, const XSProjectDTO& project,
                                                 const std::optional<XSDeviceDTO>& device,
                                                 const ModelColors& colors,
                                                 const image::DecodeLimits& imageLimits = {},
                                                 bool* drewCanvas3D = nullptr);

  // The flat scene of the canvases (at least one): canvas nodes at (offset, 0, 0), 20 apart,
  // each with "plateFillNode", "plateOutlineNode", "plateLabelNode" and the element nodes,
  // then the top-down camera over all plates and their labels. All canvases share one budget.
  static std::shared_ptr<scene::Scene> makePlateScene(std::span<const XSLoadedCanvas> canvases,
                                                      XSPackage& archive,
                                                      std::string_view machineId,
                                                      const ModelColors& colors,
                                                      const image::DecodeLimits& imageLimits = {});

  // The scene of a 3D canvas: "materialCube", "baseGrid", one container per visible 3D text
  // ("text3d_" + id prefix) and embedded model ("model3d_" + id prefix), "cameraFocalPoint",
  // the studio lights and the perspective camera; the centre of the block's base is the
  // origin. The 3D text draws within one budget. Without consumable information only a
  // perspective camera of size 100. Throws
  // zip::ZipError for a model resource that cannot be read and json::DecodingError for one
  // that does not decode.
  static std::shared_ptr<scene::Scene> make3DCanvasScene(const XSCanvasDescriptor& descriptor,
                                                         std::span<const XSAnyDisplay> displays,
                                                         XSPackage& archive,
                                                         const ModelColors& colors);

  // --- the nodes of flat elements, in canvas-node coordinates

  // The colour of a flat element: its layer tag read as hexadecimal colour text (mid grey for
  // text that is none), or the control accent colour for an empty tag.
  static Color elementColor(std::string_view layerTag);

  // The path's sub-paths (its own data, else its vector file entry) as polylines through the
  // element's transform; the box outline at alpha 0.4 when no sub-path parses and the box has
  // an area; else null. Data the budget does not allow is not parsed and the path is left out
  // (null); sub-paths beyond the points left are not drawn. Never throws.
  static std::shared_ptr<scene::Node> makePathNode(const XSDisplayPath& path, XSPackage& archive,
                                                   const Color& color, LaserSceneBudget& budget);
  // The image on a plane within a container at (offsetX, -offsetY, 0.05) rotated by -angle;
  // its box filled at alpha 0.4, "bitmapPlaceholder", 0.05 above the plate, when the member is
  // absent, over its cap or no picture within the limits. Throws zip::ZipError when the member
  // cannot be read.
  static std::shared_ptr<scene::Node> makeBitmapNode(const XSDisplayBitmap& bitmap,
                                                     XSPackage& archive, const Color& color,
                                                     const image::DecodeLimits& imageLimits = {});
  // A closed 64-segment ellipse inscribed in the circle element's box.
  static std::shared_ptr<scene::Node> makeEllipseNode(const XSDisplayCircle& circle,
                                                      const Color& color);
  // Flat text centred across the element's width, within a container at (offsetX, -offsetY,
  // 0.1) rotated by -angle; null for text that is only white space. Only the prefix the
  // budget grants is drawn; null when it grants none.
  static std::shared_ptr<scene::Node> makeTextNode(const XSDisplayText& text, const Color& color,
                                                   LaserSceneBudget& budget);
  // The closed outline of a rectangle's, star's or regular polygon's box.
  static std::shared_ptr<scene::Node> makeBoxOutlineNode(const XSDisplayBox& box,
                                                         const Color& color);
  // From (x, -y) to (x + endPoint.x, -(y + endPoint.y)).
  static std::shared_ptr<scene::Node> makeLineSegmentNode(const XSDisplayLine& line,
                                                          const Color& color);
};

}  // namespace vf
