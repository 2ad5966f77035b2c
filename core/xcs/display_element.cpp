/*
 * Translates the ten element kinds to and from their JSON words and reads the header that tells
 * which record an element object needs. The two lookups and the decoder all scan one table, so a
 * new kind needs a single new row there to be known to all three.
 */
#include "core/xcs/display_element.h"

namespace vf::xcs {

namespace {

constexpr json::EnumText<DisplayTypeName> kDisplayTypeTexts[] = {
    {"PATH", DisplayTypeName::path},
    {"TEXT", DisplayTypeName::text},
    {"BITMAP", DisplayTypeName::bitmap},
    {"RECT", DisplayTypeName::rect},
    {"CIRCLE", DisplayTypeName::circle},
    {"TEXT_3D", DisplayTypeName::text3d},
    {"MODEL_3D", DisplayTypeName::model3d},
    {"STAR", DisplayTypeName::star},
    {"REGULAR_POLYGON", DisplayTypeName::regularPolygon},
    {"LINE", DisplayTypeName::line},
};

}  // namespace

std::string_view toString(DisplayTypeName kind) {
  for (const auto& entry : kDisplayTypeTexts) {
    if (entry.value == kind) return entry.text;
  }
  // Reached only for a kind without a row in the table; the caller gets an empty view, not an
  // error.
  return {};
}

std::optional<DisplayTypeName> displayTypeNameFromString(std::string_view text) {
  for (const auto& entry : kDisplayTypeTexts) {
    if (entry.text == text) return entry.value;
  }
  return std::nullopt;
}

DisplayTypeName decodeDisplayTypeName(const json::Value& value) {
  return json::decodeEnum(value, "DisplayTypeName", kDisplayTypeTexts);
}

DisplayType decodeDisplayType(const json::Value& value) {
  const json::ObjectReader object(value);
  DisplayType header;
  header.id = object.string("id");
  header.name = object.optionalString("name");
  header.type = object.required("type", decodeDisplayTypeName);
  return header;
}

}  // namespace vf::xcs
