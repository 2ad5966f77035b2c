#pragma once
// The drawing both laser formats share for the elements of a canvas: box outlines, ellipses,
// line segments, the placed container of a turned element, bitmap pictures and their
// placeholders, flat and extruded text geometry. Canvas units are millimetres; the canvas's y
// is negated into the scene's. Stateless; safe on any thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/color.h"
#include "platform/image/image.h"
#include "platform/scene/geometry.h"
#include "platform/scene/node.h"

namespace vf {

// Elements without a layer tag (and the 3D kinds) are drawn in this blue.
inline constexpr Color kControlAccentColor{0.0, 122.0 / 255.0, 1.0, 1.0};

// The float just below pi: the angle constant of the canvas transforms.
inline constexpr float kCanvasPi = 3.14159250f;

// Element font sizes are in points.
inline constexpr double kPointsToMillimetres = 25.4 / 72.0;

// The box outline (x, -y), (x + w, -y), (x + w, -(y + h)), (x, -(y + h)) in single precision.
std::vector<scene::Vec3> canvasBoxOutline(double x, double y, double width, double height);

// The single-precision coefficients of a path element's transform: its angle (degrees), skew
// (radians) and scale, then its offset. A path point p maps to
// (xx p.x + xy p.y + tx, yx p.x + yy p.y + ty) on the canvas.
struct CanvasPathTransform {
  float xx = 1, xy = 0, yx = 0, yy = 1, tx = 0, ty = 0;
};

CanvasPathTransform makeCanvasPathTransform(double angle, double skewX, double skewY, double scaleX,
                                            double scaleY, double offsetX, double offsetY);

// Of any path record with `angle`, `skew`, `scale`, `offsetX` and `offsetY`.
template <class Path>
CanvasPathTransform canvasPathTransform(const Path& path) {
  return makeCanvasPathTransform(path.angle, path.skew.x, path.skew.y, path.scale.x, path.scale.y,
                                 path.offsetX, path.offsetY);
}

// The 64-segment closed polyline of the ellipse inscribed in the box (x, y, width, height).
std::shared_ptr<scene::Node> makeCanvasEllipseNode(double x, double y, double width, double height,
                                                   const Color& color);

// The segment from (x, y) to (x + endX, y + endY).
std::shared_ptr<scene::Node> makeCanvasLineSegmentNode(double x, double y, double endX, double endY,
                                                       const Color& color);

// The container of a placed element: at (offsetX, -offsetY, z), turned by -angle degrees
// about Z.
std::shared_ptr<scene::Node> makePlacedContainerNode(double offsetX, double offsetY, float z,
                                                     double angle);

// How far bitmaps and their placeholders lie above the plate.
inline constexpr float kBitmapHeight = 0.05f;

// The alpha of the element colour where a placeholder stands for what cannot be drawn.
inline constexpr double kPlaceholderAlpha = 0.4;

// Where a bitmap whose picture cannot be shown stands: its box filled in the element colour at
// kPlaceholderAlpha, at (x, -y) without rotation, kBitmapHeight above the plate so that it neither
// fights the plate nor is recoloured with it (the scene view repaints "plateFillNode"s in the
// plate colour). Named "bitmapPlaceholder"; null for a box that gives no fill.
std::shared_ptr<scene::Node> makeBitmapPlaceholderNode(double x, double y, double width,
                                                       double height, const Color& color);

// The picture on an unlit, double-sided width x height plane whose top-left corner is the
// placed container's origin (offsetX, -offsetY, kBitmapHeight), turned by -angle degrees.
std::shared_ptr<scene::Node> makeBitmapPictureNode(image::Image picture, double width,
                                                   double height, double offsetX, double offsetY,
                                                   double angle);

// Flat text (depth 0, flatness 0.05) in the element's font (resolveFont of the family and
// subfamily at fontSize points), unlit in the colour; null without any font.
std::shared_ptr<scene::Geometry> makeFlatTextGeometry(std::string string, std::string_view family,
                                                      std::string_view subfamily, double fontSize,
                                                      const Color& color);

// Text extruded by `depth` (flat for a depth that is no positive number), flatness 0.05, with
// the default model material; null without any font.
std::shared_ptr<scene::Geometry> makeExtrudedTextGeometry(std::string string,
                                                          std::string_view family,
                                                          std::string_view subfamily,
                                                          double fontSize, double depth);

// The prefix followed by the first 8 characters of the element's id ("text3d_1a2b3c4d").
std::string canvasElementNodeName(std::string_view prefix, std::string_view id);

}  // namespace vf
