#pragma once
// The nodes of the 2D elements of a flat XCS canvas, in the canvas node's coordinates (canvas
// y negated, millimetres): polylines for paths, circles and lines, closed box outlines for
// rectangles, stars and regular polygons, a textured plane for bitmaps, flat text for texts.
// Hidden elements and the 3D kinds give no node. Stateless apart from the scene's budget.

#include <memory>

#include "core/laser/canvas_element_nodes.h"  // kControlAccentColor
#include "core/xcs/document_record.h"
#include "core/xcs/xcs_scene_budget.h"
#include "platform/base/color.h"
#include "platform/scene/node.h"

namespace vf {

// The node of one element, or null (hidden, 3D, or nothing drawable).
std::shared_ptr<scene::Node> makeXCSElementNode(const xcs::AnyDisplayElement& element,
                                                XCSSceneBudget& budget);

// The layer tag read as a scene colour (#RRGGBB, #RGB, #AARRGGBB; grey for other text), or
// the accent colour for an empty tag and for the 3D kinds.
Color xcsElementColor(const xcs::AnyDisplayElement& element);

// The kinds' builders. Each prints nothing but the path line and gives a node or null.
std::shared_ptr<scene::Node> makeXCSPathNode(const xcs::DisplayPath& path, const Color& color,
                                             XCSSceneBudget& budget);
std::shared_ptr<scene::Node> makeXCSTextNode(const xcs::DisplayText& text, const Color& color,
                                             XCSSceneBudget& budget);
std::shared_ptr<scene::Node> makeXCSBitmapNode(const xcs::DisplayBitmap& bitmap,
                                               const Color& color);
std::shared_ptr<scene::Node> makeXCSEllipseNode(const xcs::DisplayCircle& circle,
                                                const Color& color);
// The closed outline of the box (x, y)-(x + width, y + height).
std::shared_ptr<scene::Node> makeXCSBoxOutlineNode(double x, double y, double width, double height,
                                                   const Color& color);
std::shared_ptr<scene::Node> makeXCSLineSegmentNode(const xcs::DisplayLine& line,
                                                    const Color& color);

// Where a bitmap whose picture cannot be shown stands (makeBitmapPlaceholderNode of its box).
std::shared_ptr<scene::Node> makeXCSBitmapPlaceholderNode(const xcs::DisplayBitmap& bitmap,
                                                          const Color& color);

}  // namespace vf
