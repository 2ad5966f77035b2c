/*
 * Turns the JSON elements of a canvas into typed records held in XSAnyDisplay. decodeXSAnyDisplay
 * reads the type first, picks the matching record decoder and runs it through decodeRecord, which
 * turns a decoding failure into an unknown entry. Header errors are raised outside that guard, so
 * they reach the caller and fail the chunk. The strict or lenient treatment of a field is decided
 * by which reader call its decoder uses: the small helpers below supply defaults, while direct
 * calls on the object require the value.
 */
#include "core/xs/xs_display_elements.h"

#include <exception>
#include <utility>

#include "core/xs/xs_log.h"
#include "platform/json/decoding.h"

namespace vf {
namespace {

using json::ObjectReader;
using json::Value;

// Searched in both directions, by text when decoding and by value in toString, so each kind needs
// one entry here. The texts match exactly: "star" in lower case is not found and becomes unknown.
constexpr json::EnumText<XSDisplayTypeName> kTypeTexts[] = {
    {"PATH", XSDisplayTypeName::path},
    {"TEXT", XSDisplayTypeName::text},
    {"BITMAP", XSDisplayTypeName::bitmap},
    {"RECT", XSDisplayTypeName::rect},
    {"CIRCLE", XSDisplayTypeName::circle},
    {"TEXT_3D", XSDisplayTypeName::text3d},
    {"MODEL_3D", XSDisplayTypeName::model3d},
    {"STAR", XSDisplayTypeName::star},
    {"REGULAR_POLYGON", XSDisplayTypeName::regularPolygon},
    {"LINE", XSDisplayTypeName::line},
    {"unknown", XSDisplayTypeName::unknown},
};

// Lenient fields: absent or null take the default, a wrong type still fails.
double number(const ObjectReader& object, std::string_view key, double fallback = 0) {
  return object.optionalNumber(key).value_or(fallback);
}
bool flag(const ObjectReader& object, std::string_view key, bool fallback) {
  return object.optionalBoolean(key).value_or(fallback);
}
std::string text(const ObjectReader& object, std::string_view key) {
  return object.optionalString(key).value_or(std::string());
}
XSPoint point(const ObjectReader& object, std::string_view key, XSPoint fallback) {
  // The default replaces a missing point as a whole; a present point must decode by itself, so one
  // coordinate is never filled in from the fallback.
  auto value = object.optional(key, xcs::decodePoint);
  return value ? *value : fallback;
}

// Throws when the type is missing or not a string, but answers unknown for a string outside the
// table. This difference separates a failed chunk from a skipped element.
XSDisplayTypeName typeOf(const ObjectReader& object) {
  return object.required("type", decodeXSDisplayTypeName);
}

// Shared by the four box-shaped records, which differ only in their C++ type. That type selects
// the variant case, and so which accessor of XSAnyDisplay answers.
template <class Box>
Box decodeBox(const Value& value) {
  const ObjectReader object(value);
  Box box;
  box.id = object.string("id");
  // The shared base defaults its type to rect, so without this assignment a circle, star or
  // polygon would report the wrong kind.
  box.type = typeOf(object);
  box.x = object.number("x");
  box.y = object.number("y");
  box.width = object.number("width");
  box.height = object.number("height");
  box.layerTag = object.string("layerTag");
  box.visible = object.boolean("visible");
  box.zOrder = object.number("zOrder");
  box.groupTag = object.optionalString("groupTag");
  return box;
}

// Runs one record decoder and contains its failure. A "CIRCLE" without a width is logged and
// becomes an XSUnknownDisplay carrying circle, so its neighbours still decode and the list keeps
// its length. Exceptions other than DecodingError pass through.
template <class Record>
XSAnyDisplay decodeRecord(const Value& element, Record (*decode)(const Value&),
                          XSDisplayTypeName kind) {
  try {
    return {decode(element)};
  } catch (const json::DecodingError& error) {
    xsDisplayElementsLog().error("Failed to decode display element type=" +
                                 std::string(toString(kind)) + ": " + error.description());
  }
  return {XSUnknownDisplay{kind}};
}

}  // namespace

// The view refers to static text and stays valid for the whole run.
std::string_view toString(XSDisplayTypeName name) {
  for (const auto& entry : kTypeTexts)
    if (entry.value == name) return entry.text;
  return "unknown";
}

std::optional<XSDisplayTypeName> xsDisplayTypeNameFromRawText(std::string_view rawText) {
  for (const auto& entry : kTypeTexts)
    if (entry.text == rawText) return entry.value;
  return std::nullopt;
}

// Fails for a JSON value that is not a string; an unrecognised string is no failure.
XSDisplayTypeName decodeXSDisplayTypeName(const Value& value) {
  return xsDisplayTypeNameFromRawText(json::decodeString(value))
      .value_or(XSDisplayTypeName::unknown);
}

XSDisplayTypeName XSAnyDisplay::kind() const {
  // The skipped case is answered first because its field is named kind, not type, and the visitor
  // below would report unknown for it, losing the kind of a record that failed.
  if (const auto* skipped = unknown()) return skipped->kind;
  return std::visit(
      [](const auto& record) -> XSDisplayTypeName {
        // Checked at compile time for each record type, so a new record with a type field needs no
        // change here.
        if constexpr (requires { record.type; }) {
          return record.type;
        } else {
          return XSDisplayTypeName::unknown;
        }
      },
      value);
}

// The view points into the record's own string, so it must not outlive this element or a change to
// its value.
std::string_view XSAnyDisplay::id() const {
  return std::visit(
      [](const auto& record) -> std::string_view {
        if constexpr (requires { record.id; }) {
          return record.id;
        } else {
          return {};
        }
      },
      value);
}

// Both keys are required. A present but incomplete reference therefore fails the path that holds
// it, even when that path has its own dPath.
XSVectorRef decodeXSVectorRef(const Value& value) {
  const ObjectReader object(value);
  XSVectorRef ref;
  ref.vectorHash = object.string("vectorHash");
  ref.bucketType = object.string("bucketType");
  return ref;
}

XSDisplayPath decodeXSDisplayPath(const Value& value) {
  const ObjectReader object(value);
  XSDisplayPath path;
  path.id = object.string("id");
  path.type = typeOf(object);
  path.x = number(object, "x");
  path.y = number(object, "y");
  path.width = number(object, "width");
  path.height = number(object, "height");
  path.angle = number(object, "angle");
  // The scale falls back to 1 on both axes, not 0, so a path without one keeps its size.
  path.scale = point(object, "scale", XSPoint{1, 1});
  path.skew = point(object, "skew", XSPoint{0, 0});
  path.offsetX = number(object, "offsetX");
  path.offsetY = number(object, "offsetY");
  path.layerTag = text(object, "layerTag");
  path.visible = flag(object, "visible", true);
  // May be empty together with an absent vectorRef; the path still decodes, with no geometry
  // named.
  path.dPath = text(object, "dPath");
  path.vectorRef = object.optional("vectorRef", decodeXSVectorRef);
  path.isClosePath = flag(object, "isClosePath", false);
  path.zOrder = number(object, "zOrder");
  path.groupTag = object.optionalString("groupTag");
  return path;
}

// Unlike a path, a text missing any one of its coordinates, its layer tag or its style is given up
// as a whole and ends as an unknown entry.
XSDisplayText decodeXSDisplayText(const Value& value) {
  const ObjectReader object(value);
  XSDisplayText element;
  element.id = object.string("id");
  element.type = typeOf(object);
  element.x = object.number("x");
  element.y = object.number("y");
  element.width = object.number("width");
  element.height = object.number("height");
  element.angle = object.number("angle");
  element.offsetX = object.number("offsetX");
  element.offsetY = object.number("offsetY");
  element.layerTag = object.string("layerTag");
  element.visible = object.boolean("visible");
  element.text = object.string("text");
  element.style = object.required("style", xcs::decodeTextStyle);
  // May be absent, but when present it has to decode or the text fails with it.
  element.fontData = object.optional("fontData", xcs::decodeFontData);
  element.zOrder = object.number("zOrder");
  element.groupTag = object.optionalString("groupTag");
  return element;
}

XSDisplayBitmap decodeXSDisplayBitmap(const Value& value) {
  const ObjectReader object(value);
  XSDisplayBitmap bitmap;
  bitmap.id = object.string("id");
  bitmap.type = typeOf(object);
  bitmap.x = number(object, "x");
  bitmap.y = number(object, "y");
  bitmap.width = number(object, "width");
  bitmap.height = number(object, "height");
  bitmap.angle = number(object, "angle");
  bitmap.offsetX = number(object, "offsetX");
  bitmap.offsetY = number(object, "offsetY");
  bitmap.layerTag = text(object, "layerTag");
  bitmap.visible = flag(object, "visible", true);
  // The one strict field besides id and type: a bitmap that does not say where its image is stored
  // is not kept as a bitmap.
  bitmap.resourcePath = object.string("resourcePath");
  bitmap.zOrder = number(object, "zOrder");
  bitmap.groupTag = object.optionalString("groupTag");
  return bitmap;
}

XSDisplayRect decodeXSDisplayRect(const Value& value) {
  return decodeBox<XSDisplayRect>(value);
}
XSDisplayCircle decodeXSDisplayCircle(const Value& value) {
  return decodeBox<XSDisplayCircle>(value);
}
XSDisplayStar decodeXSDisplayStar(const Value& value) {
  return decodeBox<XSDisplayStar>(value);
}
XSDisplayRegularPolygon decodeXSDisplayRegularPolygon(const Value& value) {
  return decodeBox<XSDisplayRegularPolygon>(value);
}

XSDisplayLine decodeXSDisplayLine(const Value& value) {
  const ObjectReader object(value);
  XSDisplayLine line;
  line.id = object.string("id");
  line.type = typeOf(object);
  line.x = object.number("x");
  line.y = object.number("y");
  line.layerTag = object.string("layerTag");
  line.visible = object.boolean("visible");
  // Both end point coordinates come from the shared point decoder; there is no width or height to
  // fall back on.
  line.endPoint = object.required("endPoint", xcs::decodePoint);
  line.zOrder = object.number("zOrder");
  line.groupTag = object.optionalString("groupTag");
  return line;
}

XSDisplayText3D decodeXSDisplayText3D(const Value& value) {
  const ObjectReader object(value);
  XSDisplayText3D element;
  element.id = object.string("id");
  element.type = typeOf(object);
  // Required here, though its number of entries is not checked; code that indexes the matrix must
  // check the size first.
  element.matrix = object.required("matrix", json::arrayOf(json::decodeNumber));
  element.x = object.number("x");
  element.y = object.number("y");
  element.z = object.number("z");
  element.sizeX = object.number("sizeX");
  element.sizeY = object.number("sizeY");
  element.sizeZ = object.number("sizeZ");
  element.visible = object.boolean("visible");
  element.text = object.string("text");
  element.style = object.required("style", xcs::decodeTextStyle);
  element.fontData = object.optional("fontData", xcs::decodeFontData);
  element.groupTag = object.optionalString("groupTag");
  return element;
}

XSDisplayModel3D decodeXSDisplayModel3D(const Value& value) {
  const ObjectReader object(value);
  XSDisplayModel3D model;
  model.id = object.string("id");
  model.type = typeOf(object);
  // An absent or null matrix becomes an empty vector, not an identity matrix, so readers must
  // handle zero entries.
  model.matrix =
      object.optional("matrix", json::arrayOf(json::decodeNumber)).value_or(std::vector<double>{});
  model.x = number(object, "x");
  model.y = number(object, "y");
  model.z = number(object, "z");
  model.sizeX = number(object, "sizeX");
  model.sizeY = number(object, "sizeY");
  model.sizeZ = number(object, "sizeZ");
  model.visible = flag(object, "visible", true);
  // A model without a reference still decodes; the 3D scene then adds no node for it.
  model.modelDataRef = object.optionalString("modelDataRef");
  model.isPointCloudModel = flag(object, "isPointCloudModel", false);
  model.isWhiteModel = flag(object, "isWhiteModel", false);
  model.groupTag = object.optionalString("groupTag");
  return model;
}

void checkXSDisplayHeader(const Value& element) {
  const ObjectReader object(element);
  // Called only for its exception; the kind it returns is dropped.
  typeOf(object);
}

// The type is read twice, here to choose the decoder and again inside it to fill the record. Both
// reads use the same element, so a decoded record's type agrees with the case it is stored in.
XSAnyDisplay decodeXSAnyDisplay(const Value& element) {
  XSDisplayTypeName kind;
  {
    const ObjectReader header(element);
    // Outside decodeRecord's guard on purpose of the contract: a header that cannot be read must
    // throw, not become an unknown entry.
    kind = typeOf(header);
  }
  switch (kind) {
    case XSDisplayTypeName::path:
      return decodeRecord(element, decodeXSDisplayPath, kind);
    case XSDisplayTypeName::text:
      return decodeRecord(element, decodeXSDisplayText, kind);
    case XSDisplayTypeName::bitmap:
      return decodeRecord(element, decodeXSDisplayBitmap, kind);
    case XSDisplayTypeName::rect:
      return decodeRecord(element, decodeXSDisplayRect, kind);
    case XSDisplayTypeName::circle:
      return decodeRecord(element, decodeXSDisplayCircle, kind);
    case XSDisplayTypeName::text3d:
      return decodeRecord(element, decodeXSDisplayText3D, kind);
    case XSDisplayTypeName::model3d:
      return decodeRecord(element, decodeXSDisplayModel3D, kind);
    case XSDisplayTypeName::star:
      return decodeRecord(element, decodeXSDisplayStar, kind);
    case XSDisplayTypeName::regularPolygon:
      return decodeRecord(element, decodeXSDisplayRegularPolygon, kind);
    case XSDisplayTypeName::line:
      return decodeRecord(element, decodeXSDisplayLine, kind);
    // Reached for unrecognised texts and for the literal text "unknown" alike.
    case XSDisplayTypeName::unknown:
      break;
  }
  // The header keeps only the kind, so the unrecognised text itself is not at hand here.
  xsDisplayElementsLog().error("Skipping unknown display type: unknown");
  // An entry is returned even for a skipped element, so positions in the decoded list still match
  // those in the JSON array.
  return {XSUnknownDisplay{XSDisplayTypeName::unknown}};
}

}  // namespace vf
