/*
 * Decodes the style and the embedded font data that flat and 3D texts share. decodeFontData hands
 * its members down to the metrics, glyph and layout decoders, and a bad value in one glyph fails
 * the whole font data.
 */
#include "core/xcs/text_records.h"

namespace vf::xcs {

TextStyle decodeTextStyle(const json::Value& value) {
  const json::ObjectReader object(value);
  TextStyle style;
  style.fontSize = object.number("fontSize");
  style.fontFamily = object.string("fontFamily");
  style.fontSubfamily = object.string("fontSubfamily");
  style.fontSource = object.string("fontSource");
  style.letterSpacing = object.number("letterSpacing");
  style.leading = object.number("leading");
  // Plain text, not an enum: an unknown word passes here, as it does for direction, writingMode
  // and textOrientation, so the code that lays out the text must cope with it.
  style.align = object.string("align");
  // Optional so that a missing curve stays distinct from one written as 0.
  style.curveX = object.optionalNumber("curveX");
  style.curveY = object.optionalNumber("curveY");
  style.isUppercase = object.boolean("isUppercase");
  style.isWeld = object.optionalBoolean("isWeld");
  style.direction = object.optionalString("direction");
  style.writingMode = object.optionalString("writingMode");
  style.textOrientation = object.optionalString("textOrientation");
  return style;
}

FontData::FontInfo decodeFontInfo(const json::Value& value) {
  const json::ObjectReader object(value);
  FontData::FontInfo info;
  info.unitsPerEm = object.number("unitsPerEm");
  info.lineHeight = object.number("lineHeight");
  info.ascent = object.number("ascent");
  info.descent = object.number("descent");
  info.capHeight = object.number("capHeight");
  info.xHeight = object.number("xHeight");
  info.lineGap = object.number("lineGap");
  return info;
}

// Each bound may be missing on its own, so {} decodes to four empty bounds; test each before
// computing a size. The box itself is required in a glyph.
FontData::GlyphData::BBox decodeGlyphBBox(const json::Value& value) {
  const json::ObjectReader object(value);
  FontData::GlyphData::BBox box;
  box.minX = object.optionalNumber("minX");
  box.minY = object.optionalNumber("minY");
  box.maxX = object.optionalNumber("maxX");
  box.maxY = object.optionalNumber("maxY");
  return box;
}

FontData::GlyphData decodeGlyphData(const json::Value& value) {
  const json::ObjectReader object(value);
  FontData::GlyphData glyph;
  glyph.dPath = object.string("dPath");
  glyph.advanceWidth = object.number("advanceWidth");
  glyph.advanceHeight = object.number("advanceHeight");
  glyph.leftBearing = object.number("leftBearing");
  glyph.topBearing = object.number("topBearing");
  glyph.bbox = object.required("bbox", decodeGlyphBBox);
  return glyph;
}

// The parameter is unnamed because its content is not read. A "lines" array of two objects gives
// two default entries, so only the number of lines is kept.
FontData::Layout::LayoutLines decodeLayoutLines(const json::Value&) {
  return {};
}

FontData::Layout decodeFontLayout(const json::Value& value) {
  const json::ObjectReader object(value);
  FontData::Layout layout;
  layout.paragraphDirection = object.string("paragraphDirection");
  layout.lines = object.required("lines", json::arrayOf(decodeLayoutLines));
  return layout;
}

FontData decodeFontData(const json::Value& value) {
  const json::ObjectReader object(value);
  FontData font;
  font.fontInfo = object.required("fontInfo", decodeFontInfo);
  font.glyphData = object.required("glyphData", json::mapOf(decodeGlyphData));
  // Uses the same glyph decoder as glyphData, but the map may be absent, so a lookup by glyph id
  // needs a check first.
  font.glyphDataByGid = object.optional("glyphDataByGid", json::mapOf(decodeGlyphData));
  font.layout = object.optional("layout", decodeFontLayout);
  return font;
}

}  // namespace vf::xcs
