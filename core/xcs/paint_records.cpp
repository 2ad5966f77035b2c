/*
 * Decodes the points, resolutions and paints inside elements and translates their enum words. Each
 * enum has one table that serves all three directions: textOf for output, caseOf for lookup and
 * json::decodeEnum for JSON. An unknown word gives an empty optional from the lookup but an
 * exception from the decoder.
 */
#include "core/xcs/paint_records.h"

namespace vf::xcs {

namespace {

// With a single row, another paintType word makes the fill or stroke fail, and with it the whole
// element.
constexpr json::EnumText<PaintType> kPaintTypeTexts[] = {{"color", PaintType::color}};
constexpr json::EnumText<Cap> kCapTexts[] = {{"square", Cap::square}, {"butt", Cap::butt}};
constexpr json::EnumText<Join> kJoinTexts[] = {{"miter", Join::miter}, {"bevel", Join::bevel}};

// The table is taken by reference so that N is deduced from it; a new row needs no change here.
template <class E, std::size_t N>
std::string_view textOf(E value, const json::EnumText<E> (&texts)[N]) {
  for (const auto& entry : texts) {
    if (entry.value == value) return entry.text;
  }
  return {};
}

template <class E, std::size_t N>
std::optional<E> caseOf(std::string_view text, const json::EnumText<E> (&texts)[N]) {
  for (const auto& entry : texts) {
    // The match is exact: "butt" gives Cap::butt, while "Butt" or "butt " gives none.
    if (entry.text == text) return entry.value;
  }
  return std::nullopt;
}

}  // namespace

std::string_view toString(PaintType value) {
  return textOf(value, kPaintTypeTexts);
}
std::string_view toString(Cap value) {
  return textOf(value, kCapTexts);
}
std::string_view toString(Join value) {
  return textOf(value, kJoinTexts);
}
std::optional<PaintType> paintTypeFromString(std::string_view text) {
  return caseOf(text, kPaintTypeTexts);
}
std::optional<Cap> capFromString(std::string_view text) {
  return caseOf(text, kCapTexts);
}
std::optional<Join> joinFromString(std::string_view text) {
  return caseOf(text, kJoinTexts);
}

PaintType decodePaintType(const json::Value& value) {
  return json::decodeEnum(value, "PaintType", kPaintTypeTexts);
}
Cap decodeCap(const json::Value& value) {
  return json::decodeEnum(value, "Cap", kCapTexts);
}
Join decodeJoin(const json::Value& value) {
  return json::decodeEnum(value, "Join", kJoinTexts);
}

// Both coordinates are required, so the zero defaults of Point never stand in for a missing one.
Point decodePoint(const json::Value& value) {
  const json::ObjectReader object(value);
  Point point;
  point.x = object.number("x");
  point.y = object.number("y");
  return point;
}

DPI decodeDPI(const json::Value& value) {
  const json::ObjectReader object(value);
  DPI dpi;
  dpi.dpiX = object.number("dpiX");
  dpi.dpiY = object.number("dpiY");
  return dpi;
}

Fill decodeFill(const json::Value& value) {
  const json::ObjectReader object(value);
  Fill fill;
  fill.paintType = object.required("paintType", decodePaintType);
  fill.visible = object.boolean("visible");
  // The integer is not split into channels, and alpha is a separate number whose range is not
  // checked.
  fill.color = object.integer("color");
  fill.alpha = object.number("alpha");
  return fill;
}

Stroke decodeStroke(const json::Value& value) {
  const json::ObjectReader object(value);
  Stroke stroke;
  stroke.paintType = object.required("paintType", decodePaintType);
  // An invisible stroke is still read in full, so its width, cap and join must be present and
  // valid even when this is false.
  stroke.visible = object.boolean("visible");
  stroke.color = object.integer("color");
  stroke.alpha = object.number("alpha");
  stroke.width = object.number("width");
  stroke.cap = object.required("cap", decodeCap);
  stroke.join = object.required("join", decodeJoin);
  stroke.miterLimit = object.number("miterLimit");
  stroke.alignment = object.number("alignment");
  return stroke;
}

}  // namespace vf::xcs
