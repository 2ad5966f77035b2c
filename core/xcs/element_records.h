#pragma once
// The flat 2D display elements of an XCS canvas: the field block they share and the path, text,
// rectangle, circle, star, regular polygon and line records. Coordinates are canvas millimetres,
// y pointing down.

#include <cstdint>
#include <optional>
#include <string>

#include "core/xcs/display_element.h"
#include "core/xcs/paint_records.h"
#include "core/xcs/text_records.h"
#include "platform/json/decoding.h"

namespace vf::xcs {

// The first fields of every 2D element (and of the bitmap), in reading order.
struct ElementHead {
  std::string id;
  std::optional<std::string> name;
  DisplayTypeName type = DisplayTypeName::path;
  double x = 0;      // left edge of the bounding box
  double y = 0;      // top edge
  double angle = 0;  // degrees, clockwise on the canvas
  Point scale;
  Point skew;  // radians
  Point pivot;
  Point localSkew;
  double offsetX = 0;  // canvas position of the local origin of paths and texts
  double offsetY = 0;
  bool lockRatio = false;
  bool isClosePath = false;
  double zOrder = 0;
  std::optional<std::string> groupTag;
  std::string layerTag;  // the key of the element's layer; its colour as hexadecimal text
  std::string layerColor;
  bool visible = false;
  std::string originColor;
  bool enableTransform = false;
  bool visibleState = false;
  bool lockState = false;
  std::string resourceOrigin;
  bool operator==(const ElementHead&) const = default;
};

// The paints and box size that follow the head.
struct ElementPaint {
  Fill fill;
  Stroke stroke;
  double width = 0;
  double height = 0;
  bool isFill = false;
  bool operator==(const ElementPaint&) const = default;
};

// The two colour fields every 2D element but the bitmap ends its shared block with.
struct ElementColors {
  std::int64_t lineColor = 0;
  std::string fillColor;
  bool operator==(const ElementColors&) const = default;
};

struct DisplayPath : ElementHead, ElementPaint, ElementColors {
  std::string dPath;  // SVG path data in the element's local coordinates
  std::string fillRule;
  double graphicX = 0;
  double graphicY = 0;
  bool isCompoundPath = false;
  bool operator==(const DisplayPath&) const = default;
};

struct DisplayText : ElementHead, ElementPaint, ElementColors {
  std::optional<std::string> sourceId;
  std::string rootComponentId;  // required in a text element
  std::optional<std::string> minCanvasVersion;
  std::optional<double> alpha;
  std::string text;
  std::int64_t resolution = 0;
  TextStyle style;
  std::optional<FontData> fontData;
  std::string fillRule;
  bool operator==(const DisplayText&) const = default;
};

// The fields rectangles, circles, regular polygons and lines (and bitmaps) add to the head.
struct ShapeVariantFields {
  std::optional<std::string> rootComponentId;
  std::optional<double> alpha;
  bool operator==(const ShapeVariantFields&) const = default;
};

struct DisplayRect : ElementHead, ShapeVariantFields, ElementPaint, ElementColors {
  double radius = 0;
  double maxRadius = 0;
  bool operator==(const DisplayRect&) const = default;
};

struct DisplayCircle : ElementHead, ShapeVariantFields, ElementPaint, ElementColors {
  bool operator==(const DisplayCircle&) const = default;
};

// A star has neither rootComponentId nor alpha: members of those names are ignored.
struct DisplayStar : ElementHead, ElementPaint, ElementColors {
  std::int64_t count = 0;
  double starInnerScale = 0;
  double oWidth = 0;
  double oHeight = 0;
  bool operator==(const DisplayStar&) const = default;
};

struct DisplayRegularPolygon : ElementHead, ShapeVariantFields, ElementPaint, ElementColors {
  std::int64_t count = 0;
  double oWidth = 0;
  double oHeight = 0;
  bool operator==(const DisplayRegularPolygon&) const = default;
};

struct DisplayLine : ElementHead, ShapeVariantFields, ElementPaint, ElementColors {
  Point endPoint;  // relative to (x, y)
  bool operator==(const DisplayLine&) const = default;
};

// Each reads its fields in declaration order (the text's sourceId after zOrder, its
// rootComponentId, minCanvasVersion and alpha after resourceOrigin) and fails on the first bad
// one. Throw json::DecodingError.
DisplayPath decodeDisplayPath(const json::Value& value);
DisplayText decodeDisplayText(const json::Value& value);
DisplayRect decodeDisplayRect(const json::Value& value);
DisplayCircle decodeDisplayCircle(const json::Value& value);
DisplayStar decodeDisplayStar(const json::Value& value);
DisplayRegularPolygon decodeDisplayRegularPolygon(const json::Value& value);
DisplayLine decodeDisplayLine(const json::Value& value);

namespace detail {
// The shared block in pieces, for the element decoders.
void readHeadThroughZOrder(const json::ObjectReader& object, ElementHead& head);
void readHeadFromGroupTag(const json::ObjectReader& object, ElementHead& head);
void readShapeVariantFields(const json::ObjectReader& object, ShapeVariantFields& fields);
void readPaint(const json::ObjectReader& object, ElementPaint& paint);
void readColors(const json::ObjectReader& object, ElementColors& colors);
}  // namespace detail

}  // namespace vf::xcs
