#pragma once
// The display elements of an XS canvas: the element kinds, the ten element records and the
// tagged union XSAnyDisplay, decoded tolerantly. An element whose type cannot be read at all
// (not an object, "type" missing, null or not a string) fails, and with it its whole chunk; an
// element of an unrecognised kind, or whose record does not decode, is logged and kept as
// `unknown`, so a decoded list has exactly one entry per JSON element.
//
// Absent or null values take the defaults listed with each record; a present value of the wrong
// JSON type fails the record. Nested Point, TextStyle and FontData values follow the strict
// rules of the XCS records they are.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/xcs/paint_records.h"
#include "core/xcs/text_records.h"

namespace vf {

namespace json {
class Value;
}

// The element kinds with their raw texts, in this order.
enum class XSDisplayTypeName {
  path,            // "PATH"
  text,            // "TEXT"
  bitmap,          // "BITMAP"
  rect,            // "RECT"
  circle,          // "CIRCLE"
  text3d,          // "TEXT_3D"
  model3d,         // "MODEL_3D"
  star,            // "STAR"
  regularPolygon,  // "REGULAR_POLYGON"
  line,            // "LINE"
  unknown,         // "unknown"
};

std::string_view toString(XSDisplayTypeName name);
// Exact, case-sensitive: one of the eleven raw texts ("unknown" included), else none.
std::optional<XSDisplayTypeName> xsDisplayTypeNameFromRawText(std::string_view text);
// A JSON string: one of the eleven raw texts, else `unknown`. Any other JSON value fails.
XSDisplayTypeName decodeXSDisplayTypeName(const json::Value& value);

// The XCS records the XS elements share, decoded by the XCS decoders.
using XSPoint = xcs::Point;
using XSTextStyle = xcs::TextStyle;
using XSFontData = xcs::FontData;

// Path data stored once in the package's vector files (XSReader::vectorPathData).
struct XSVectorRef {
  std::string vectorHash;
  std::string bucketType;
  bool operator==(const XSVectorRef&) const = default;
};

// Every record has an `id`, its `type` and a `visible` flag, which is what this interface asks.
template <class T>
concept XSDisplayElement = requires(const T& element) {
  { element.id } -> std::convertible_to<std::string>;
  { element.type } -> std::convertible_to<XSDisplayTypeName>;
  { element.visible } -> std::convertible_to<bool>;
};

// Lenient: everything but id and type has a default.
struct XSDisplayPath {
  std::string id;
  XSDisplayTypeName type = XSDisplayTypeName::path;
  double x = 0, y = 0, width = 0, height = 0, angle = 0;
  XSPoint scale{1, 1};
  XSPoint skew{0, 0};
  double offsetX = 0, offsetY = 0;
  std::string layerTag;
  bool visible = true;
  std::string dPath;
  std::optional<XSVectorRef> vectorRef;
  bool isClosePath = false;
  double zOrder = 0;
  std::optional<std::string> groupTag;
};

// Strict: every field but fontData and groupTag is required.
struct XSDisplayText {
  std::string id;
  XSDisplayTypeName type = XSDisplayTypeName::text;
  double x = 0, y = 0, width = 0, height = 0, angle = 0, offsetX = 0, offsetY = 0;
  std::string layerTag;
  bool visible = true;
  std::string text;
  XSTextStyle style;
  std::optional<XSFontData> fontData;
  double zOrder = 0;
  std::optional<std::string> groupTag;
};

// Lenient: everything but id, type and resourcePath has a default.
struct XSDisplayBitmap {
  std::string id;
  XSDisplayTypeName type = XSDisplayTypeName::bitmap;
  double x = 0, y = 0, width = 0, height = 0, angle = 0, offsetX = 0, offsetY = 0;
  std::string layerTag;
  bool visible = true;
  std::string resourcePath;  // the package member holding the encoded image
  double zOrder = 0;
  std::optional<std::string> groupTag;
};

// The fields of the rectangle, circle, star and regular polygon; strict but for groupTag.
struct XSDisplayBox {
  std::string id;
  XSDisplayTypeName type = XSDisplayTypeName::rect;
  double x = 0, y = 0, width = 0, height = 0;
  std::string layerTag;
  bool visible = true;
  double zOrder = 0;
  std::optional<std::string> groupTag;
};
struct XSDisplayRect : XSDisplayBox {};
struct XSDisplayCircle : XSDisplayBox {};
struct XSDisplayStar : XSDisplayBox {};
struct XSDisplayRegularPolygon : XSDisplayBox {};

// Strict but for groupTag.
struct XSDisplayLine {
  std::string id;
  XSDisplayTypeName type = XSDisplayTypeName::line;
  double x = 0, y = 0;
  std::string layerTag;
  bool visible = true;
  XSPoint endPoint{0, 0};
  double zOrder = 0;
  std::optional<std::string> groupTag;
};

// Strict but for fontData and groupTag.
struct XSDisplayText3D {
  std::string id;
  XSDisplayTypeName type = XSDisplayTypeName::text3d;
  std::vector<double> matrix;
  double x = 0, y = 0, z = 0, sizeX = 0, sizeY = 0, sizeZ = 0;
  bool visible = true;
  std::string text;
  XSTextStyle style;
  std::optional<XSFontData> fontData;
  std::optional<std::string> groupTag;
};

// Lenient: everything but id and type has a default.
struct XSDisplayModel3D {
  std::string id;
  XSDisplayTypeName type = XSDisplayTypeName::model3d;
  std::vector<double> matrix;
  double x = 0, y = 0, z = 0, sizeX = 0, sizeY = 0, sizeZ = 0;
  bool visible = true;
  std::optional<std::string> modelDataRef;  // the package member holding the model resource
  bool isPointCloudModel = false;
  bool isWhiteModel = false;
  std::optional<std::string> groupTag;
};

// A skipped element: `unknown` for an unrecognised type text, else the kind whose record did
// not decode.
struct XSUnknownDisplay {
  XSDisplayTypeName kind = XSDisplayTypeName::unknown;
};

struct XSAnyDisplay {
  // Cases in this order.
  using Variant = std::variant<XSDisplayPath, XSDisplayText, XSDisplayBitmap, XSDisplayRect,
                               XSDisplayCircle, XSDisplayStar, XSDisplayRegularPolygon,
                               XSDisplayLine, XSDisplayText3D, XSDisplayModel3D, XSUnknownDisplay>;
  Variant value;

  const XSDisplayPath* path() const { return std::get_if<XSDisplayPath>(&value); }
  const XSDisplayText* text() const { return std::get_if<XSDisplayText>(&value); }
  const XSDisplayBitmap* bitmap() const { return std::get_if<XSDisplayBitmap>(&value); }
  const XSDisplayRect* rect() const { return std::get_if<XSDisplayRect>(&value); }
  const XSDisplayCircle* circle() const { return std::get_if<XSDisplayCircle>(&value); }
  const XSDisplayStar* star() const { return std::get_if<XSDisplayStar>(&value); }
  const XSDisplayRegularPolygon* regularPolygon() const {
    return std::get_if<XSDisplayRegularPolygon>(&value);
  }
  const XSDisplayLine* line() const { return std::get_if<XSDisplayLine>(&value); }
  const XSDisplayText3D* text3d() const { return std::get_if<XSDisplayText3D>(&value); }
  const XSDisplayModel3D* model3d() const { return std::get_if<XSDisplayModel3D>(&value); }
  const XSUnknownDisplay* unknown() const { return std::get_if<XSUnknownDisplay>(&value); }

  // The record's kind; for a skipped element, the kind it carries.
  XSDisplayTypeName kind() const;
  // The record's id; empty for a skipped element.
  std::string_view id() const;
};

// Decodes one element of a `displays` array. Throws json::DecodingError only when the element's
// header cannot be read; a record that fails is logged ("Failed to decode display element
// type=%s: %@") and an unrecognised type is logged ("Skipping unknown display type: %s"), both
// at error level in the category "XSDisplayElements", and answered as `unknown`.
XSAnyDisplay decodeXSAnyDisplay(const json::Value& element);

// Only the header check of decodeXSAnyDisplay: throws json::DecodingError where it would.
void checkXSDisplayHeader(const json::Value& element);

// The record decoders, strict in the sense above; each throws json::DecodingError.
XSVectorRef decodeXSVectorRef(const json::Value& value);
XSDisplayPath decodeXSDisplayPath(const json::Value& value);
XSDisplayText decodeXSDisplayText(const json::Value& value);
XSDisplayBitmap decodeXSDisplayBitmap(const json::Value& value);
XSDisplayRect decodeXSDisplayRect(const json::Value& value);
XSDisplayCircle decodeXSDisplayCircle(const json::Value& value);
XSDisplayStar decodeXSDisplayStar(const json::Value& value);
XSDisplayRegularPolygon decodeXSDisplayRegularPolygon(const json::Value& value);
XSDisplayLine decodeXSDisplayLine(const json::Value& value);
XSDisplayText3D decodeXSDisplayText3D(const json::Value& value);
XSDisplayModel3D decodeXSDisplayModel3D(const json::Value& value);

}  // namespace vf
