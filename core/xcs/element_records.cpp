/*
 * Decodes the flat elements by passing one ObjectReader through shared readers, each of which
 * fills one base of the record, and then reading the fields peculiar to the kind. The order of
 * these calls decides which of several bad fields is reported, so moving a call changes the error.
 * The "type" word is stored but not compared with the decoder in use, so the caller has to choose
 * the decoder by the header first.
 */
#include "core/xcs/element_records.h"

namespace vf::xcs {

namespace detail {

// Ends at zOrder so that a text can read its sourceId before the second half of the head. Fields
// are assigned one at a time, so a throw leaves the head partly filled; the decoders pass a local
// record, which is then discarded.
void readHeadThroughZOrder(const json::ObjectReader& object, ElementHead& head) {
  head.id = object.string("id");
  head.name = object.optionalString("name");
  head.type = object.required("type", decodeDisplayTypeName);
  head.x = object.number("x");
  head.y = object.number("y");
  head.angle = object.number("angle");
  head.scale = object.required("scale", decodePoint);
  head.skew = object.required("skew", decodePoint);
  head.pivot = object.required("pivot", decodePoint);
  head.localSkew = object.required("localSkew", decodePoint);
  head.offsetX = object.number("offsetX");
  head.offsetY = object.number("offsetY");
  head.lockRatio = object.boolean("lockRatio");
  head.isClosePath = object.boolean("isClosePath");
  head.zOrder = object.number("zOrder");
}

void readHeadFromGroupTag(const json::ObjectReader& object, ElementHead& head) {
  head.groupTag = object.optionalString("groupTag");
  head.layerTag = object.string("layerTag");
  head.layerColor = object.string("layerColor");
  head.visible = object.boolean("visible");
  head.originColor = object.string("originColor");
  head.enableTransform = object.boolean("enableTransform");
  head.visibleState = object.boolean("visibleState");
  head.lockState = object.boolean("lockState");
  head.resourceOrigin = object.string("resourceOrigin");
}

// Not used for texts, where rootComponentId is required and minCanvasVersion is read before alpha.
void readShapeVariantFields(const json::ObjectReader& object, ShapeVariantFields& fields) {
  fields.rootComponentId = object.optionalString("rootComponentId");
  fields.alpha = object.optionalNumber("alpha");
}

void readPaint(const json::ObjectReader& object, ElementPaint& paint) {
  paint.fill = object.required("fill", decodeFill);
  paint.stroke = object.required("stroke", decodeStroke);
  // The width of the element's box; the outline's own width was read into paint.stroke.width by
  // the line above.
  paint.width = object.number("width");
  paint.height = object.number("height");
  paint.isFill = object.boolean("isFill");
}

void readColors(const json::ObjectReader& object, ElementColors& colors) {
  // The two colours have different JSON types, an integer here and a string for fillColor, and
  // neither is converted.
  colors.lineColor = object.integer("lineColor");
  colors.fillColor = object.string("fillColor");
}

}  // namespace detail

namespace {

// Head, variant fields, paint and colours: the block of rectangles, circles, polygons, lines.
template <class Record>
Record readShapeBlock(const json::ObjectReader& object) {
  // The record is passed to each reader as one of its bases, so Record must derive from all four.
  // DisplayStar, for example, would not compile here, as it lacks ShapeVariantFields.
  Record record;
  detail::readHeadThroughZOrder(object, record);
  detail::readHeadFromGroupTag(object, record);
  detail::readShapeVariantFields(object, record);
  detail::readPaint(object, record);
  detail::readColors(object, record);
  return record;
}

}  // namespace

DisplayPath decodeDisplayPath(const json::Value& value) {
  const json::ObjectReader object(value);
  DisplayPath path;
  // The steps are spelled out because a path has no ShapeVariantFields: rootComponentId and alpha
  // are not read from it.
  detail::readHeadThroughZOrder(object, path);
  detail::readHeadFromGroupTag(object, path);
  detail::readPaint(object, path);
  detail::readColors(object, path);
  path.dPath = object.string("dPath");
  path.fillRule = object.string("fillRule");
  path.graphicX = object.number("graphicX");
  path.graphicY = object.number("graphicY");
  path.isCompoundPath = object.boolean("isCompoundPath");
  return path;
}

DisplayText decodeDisplayText(const json::Value& value) {
  const json::ObjectReader object(value);
  DisplayText text;
  detail::readHeadThroughZOrder(object, text);
  text.sourceId = object.optionalString("sourceId");
  detail::readHeadFromGroupTag(object, text);
  text.rootComponentId = object.string("rootComponentId");
  text.minCanvasVersion = object.optionalString("minCanvasVersion");
  text.alpha = object.optionalNumber("alpha");
  detail::readPaint(object, text);
  detail::readColors(object, text);
  text.text = object.string("text");
  text.resolution = object.integer("resolution");
  text.style = object.required("style", decodeTextStyle);
  // A text without embedded font data is accepted, and the empty optional tells it apart from one
  // whose font data was decoded.
  text.fontData = object.optional("fontData", decodeFontData);
  text.fillRule = object.string("fillRule");
  return text;
}

DisplayRect decodeDisplayRect(const json::Value& value) {
  const json::ObjectReader object(value);
  auto rect = readShapeBlock<DisplayRect>(object);
  // Stored as read: a radius above maxRadius is not reduced here.
  rect.radius = object.number("radius");
  rect.maxRadius = object.number("maxRadius");
  return rect;
}

DisplayCircle decodeDisplayCircle(const json::Value& value) {
  const json::ObjectReader object(value);
  // Nothing requires width and height to be equal, so a box of 10 by 6 decodes as a circle too.
  return readShapeBlock<DisplayCircle>(object);
}

DisplayStar decodeDisplayStar(const json::Value& value) {
  const json::ObjectReader object(value);
  DisplayStar star;
  detail::readHeadThroughZOrder(object, star);
  detail::readHeadFromGroupTag(object, star);
  detail::readPaint(object, star);
  detail::readColors(object, star);
  // No lower limit is applied, so code that builds the outline must be ready for a count of zero
  // or less.
  star.count = object.integer("count");
  star.starInnerScale = object.number("starInnerScale");
  star.oWidth = object.number("oWidth");
  star.oHeight = object.number("oHeight");
  return star;
}

DisplayRegularPolygon decodeDisplayRegularPolygon(const json::Value& value) {
  const json::ObjectReader object(value);
  auto polygon = readShapeBlock<DisplayRegularPolygon>(object);
  polygon.count = object.integer("count");
  polygon.oWidth = object.number("oWidth");
  polygon.oHeight = object.number("oHeight");
  return polygon;
}

DisplayLine decodeDisplayLine(const json::Value& value) {
  const json::ObjectReader object(value);
  auto line = readShapeBlock<DisplayLine>(object);
  // Kept as an offset, not added to the position: x = 10 with endPoint.x = 3 stays 10 and 3, and
  // the end lies at 13 before any transform.
  line.endPoint = object.required("endPoint", decodePoint);
  return line;
}

}  // namespace vf::xcs
