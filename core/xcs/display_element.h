#pragma once
// The kinds of XCS display elements and the header every element object starts with.

#include <optional>
#include <string>
#include <string_view>

#include "platform/json/decoding.h"

namespace vf::xcs {

// In declaration order; each case's text is the JSON "type" word.
enum class DisplayTypeName {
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
};

// Every kind, in declaration order.
inline constexpr DisplayTypeName kDisplayTypeNames[] = {
    DisplayTypeName::path,    DisplayTypeName::text,   DisplayTypeName::bitmap,
    DisplayTypeName::rect,    DisplayTypeName::circle, DisplayTypeName::text3d,
    DisplayTypeName::model3d, DisplayTypeName::star,   DisplayTypeName::regularPolygon,
    DisplayTypeName::line};

std::string_view toString(DisplayTypeName kind);
// Exactly one of the ten texts (same case, no surrounding space), or none.
std::optional<DisplayTypeName> displayTypeNameFromString(std::string_view text);
// Null: valueNotFound; not a string: typeMismatch; another text: dataCorrupted.
DisplayTypeName decodeDisplayTypeName(const json::Value& value);

// The element header: read first from every element object to choose its record.
struct DisplayType {
  std::string id;
  std::optional<std::string> name;
  DisplayTypeName type = DisplayTypeName::path;
  bool operator==(const DisplayType&) const = default;
};

// Reads "id", "name", "type" in that order.
DisplayType decodeDisplayType(const json::Value& value);

}  // namespace vf::xcs
