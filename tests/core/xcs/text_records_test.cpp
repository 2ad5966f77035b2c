/*
 * Decodes text styles, font data and single glyphs from JSON pieces joined in each test, and
 * checks the values, the optional members and the errors. The pieces are partly unfinished on
 * purpose: a test appends what it needs and closes the braces itself. Bad inputs come from
 * replacing one part of a valid piece, and tables pair them with the expected error kind and, for
 * fonts, the path to the fault.
 */
#include "core/xcs/text_records.h"

#include <gtest/gtest.h>

#include "tests/core/xcs/decode_helpers.h"

namespace vf::xcs {
namespace {

using testing::decodeError;
using testing::decodeJson;
using Kind = json::DecodingError::Kind;

// Holds the required members and lacks the closing brace, so a test can append optional members
// before closing it.
const std::string kStyle =
    R"({"fontSize":12,"fontFamily":"DejaVu Sans","fontSubfamily":"Regular","fontSource":"system",)"
    R"("letterSpacing":0,"leading":1.2,"align":"left","isUppercase":false)";
// A key with its value rather than a whole object; it has to be placed between braces.
const std::string kFontInfo =
    R"("fontInfo":{"unitsPerEm":1000,"lineHeight":1.2,"ascent":800,"descent":-200,)"
    R"("capHeight":700,"xHeight":500,"lineGap":0})";
const std::string kGlyph =
    R"({"dPath":"M0 0L1 1","advanceWidth":600,"advanceHeight":1000,"leftBearing":10,)"
    R"("topBearing":5,"bbox":{"minX":0,"minY":0,"maxX":1,"maxY":1}})";

// Changes the first occurrence in a copy of the text. The searched part must be present, otherwise
// replace throws std::out_of_range.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// Decodes the same style with the optional members missing, null and filled in.
TEST(XcsTextStyle, OptionalMembersMayBeMissingOrNull) {
  const TextStyle style = decodeJson(kStyle + "}", decodeTextStyle);
  EXPECT_EQ(style.fontSize, 12.0);
  EXPECT_EQ(style.fontFamily, "DejaVu Sans");
  EXPECT_EQ(style.leading, 1.2);
  EXPECT_FALSE(style.isUppercase);
  // Tests whether the members are present, not what they hold.
  EXPECT_FALSE(style.curveX || style.curveY || style.isWeld || style.direction ||
               style.writingMode || style.textOrientation);

  const TextStyle nulls = decodeJson(kStyle + R"(,"curveX":null,"curveY":null,"isWeld":null,)"
                                              R"("direction":null,"writingMode":null,)"
                                              R"("textOrientation":null})",
                                     decodeTextStyle);
  // A null member leaves the same result as a missing one.
  EXPECT_EQ(nulls, style);

  const TextStyle full = decodeJson(kStyle + R"(,"curveX":1,"curveY":-2,"isWeld":true,)"
                                             R"("direction":"ltr","writingMode":"horizontal-tb",)"
                                             R"("textOrientation":"mixed"})",
                                    decodeTextStyle);
  EXPECT_EQ(full.curveY, -2.0);
  EXPECT_EQ(full.isWeld, true);
  EXPECT_EQ(full.writingMode, "horizontal-tb");
}

// Most rows end by adding the closing brace that kStyle lacks; the last two add a wrong optional
// member along with it. They show that an optional member may be absent but not of another type.
TEST(XcsTextStyle, StrictFailures) {
  struct Case {
    std::string json;
    Kind kind;
    const char* comment;
  };
  const Case cases[] = {
      {replaced(kStyle, R"("fontSource":"system",)", "") + "}", Kind::keyNotFound, "no fontSource"},
      {replaced(kStyle, R"(,"isUppercase":false)", "") + "}", Kind::keyNotFound, "no isUppercase"},
      {replaced(kStyle, R"("fontSize":12)", R"("fontSize":"12")") + "}", Kind::typeMismatch,
       "fontSize as text"},
      {kStyle + R"(,"isWeld":1})", Kind::typeMismatch, "isWeld a number"},
      {kStyle + R"(,"direction":7})", Kind::typeMismatch, "direction a number"},
  };
  for (const auto& c : cases) {
    const auto error = decodeError(c.json, decodeTextStyle);
    ASSERT_TRUE(error) << c.comment;
    EXPECT_EQ(error->kind(), c.kind) << c.comment << ": " << error->description();
  }
  // fontSize is read first, so a style missing everything reports it.
  EXPECT_EQ(decodeError("{}", decodeTextStyle)->debugDescription(),
            "No value associated with key \"fontSize\".");
}

// Covers the smallest valid font, a font with its optional parts, and glyph boxes with missing
// members.
TEST(XcsFontData, DecodesGlyphMapsInDocumentOrder) {
  // The key glyphData is required, but its map may be empty.
  const FontData minimal = decodeJson("{" + kFontInfo + R"(,"glyphData":{}})", decodeFontData);
  EXPECT_EQ(minimal.fontInfo.capHeight, 700.0);
  EXPECT_TRUE(minimal.glyphData.empty());
  EXPECT_FALSE(minimal.glyphDataByGid);
  EXPECT_FALSE(minimal.layout);

  // The keys are written as b, then a, so that sorting them would show in the check of the first
  // entry below.
  const FontData font =
      decodeJson("{" + kFontInfo + R"(,"glyphData":{"b":)" + kGlyph + R"(,"a":)" + kGlyph +
                     R"(},"glyphDataByGid":{"17":)" + kGlyph +
                     R"(},"layout":{"paragraphDirection":"ltr",)" + R"("lines":[{},3,null]}})",
                 decodeFontData);
  // Stops the test when an entry is missing, since the lookups below use their results without a
  // check.
  ASSERT_EQ(font.glyphData.size(), 2u);
  EXPECT_EQ(font.glyphData.front().first, "b");  // document order, not sorted
  EXPECT_EQ(font.glyphData.find("a")->advanceWidth, 600.0);
  EXPECT_EQ(font.glyphData.find("a")->bbox.maxY, 1.0);
  ASSERT_TRUE(font.glyphDataByGid);
  EXPECT_TRUE(font.glyphDataByGid->contains("17"));
  ASSERT_TRUE(font.layout);
  EXPECT_EQ(font.layout->lines.size(), 3u);  // any value is a line

  // Null counts as absent for the map by glyph id as well.
  EXPECT_FALSE(
      decodeJson("{" + kFontInfo + R"(,"glyphData":{},"glyphDataByGid":null})", decodeFontData)
          .glyphDataByGid);

  // The bbox object itself is required, as a row of the failure table shows, but its members are
  // not: an empty one equals a default box.
  const auto emptyBox = decodeJson(
      replaced(kGlyph, R"({"minX":0,"minY":0,"maxX":1,"maxY":1})", "{}"), decodeGlyphData);
  EXPECT_EQ(emptyBox.bbox, FontData::GlyphData::BBox{});
  // One null side stays empty without affecting the others; minY is still 0.
  const auto nullMin =
      decodeJson(replaced(kGlyph, R"("minX":0)", R"("minX":null)"), decodeGlyphData);
  EXPECT_FALSE(nullMin.bbox.minX);
  EXPECT_EQ(nullMin.bbox.minY, 0.0);
}

TEST(XcsFontData, StrictFailures) {
  // The advance width is text instead of a number. The glyph is used in both maps below, so each
  // of them is shown to decode its entries strictly.
  const std::string badGlyph = replaced(kGlyph, R"("advanceWidth":600)", R"("advanceWidth":"6")");
  struct Case {
    std::string json;
    Kind kind;
    // The path leads through the nested objects to the fault. A key such as b follows a dot, while
    // the key 1 stands quoted in brackets. For a missing member the path ends at the object that
    // lacks it, so a font info without lineGap gives fontInfo.
    const char* path;
    const char* comment;
  };
  // In the row with two glyphs the first one is valid, so the path has to name b, the entry at
  // fault.
  const Case cases[] = {
      {"{" + kFontInfo + "}", Kind::keyNotFound, "<root>", "no glyphData"},
      {"{}", Kind::keyNotFound, "<root>", "an empty font: fontInfo is missing"},
      {"{" + replaced(kFontInfo, R"(,"lineGap":0)", "") + R"(,"glyphData":{}})", Kind::keyNotFound,
       "fontInfo", "font info without lineGap"},
      {"{" + kFontInfo + R"(,"glyphData":{"a":)" + kGlyph + R"(,"b":)" + badGlyph + "}}",
       Kind::typeMismatch, "glyphData.b.advanceWidth", "one malformed glyph"},
      {"{" + kFontInfo + R"(,"glyphData":{},"glyphDataByGid":{"1":)" + badGlyph + "}}",
       Kind::typeMismatch, "glyphDataByGid[\"1\"].advanceWidth", "a bad glyph by id"},
      {"{" + kFontInfo + R"(,"glyphData":{"a":)" +
           replaced(kGlyph, R"(,"bbox":{"minX":0,"minY":0,"maxX":1,"maxY":1})", "") + "}}",
       Kind::keyNotFound, "glyphData.a", "a glyph without bbox"},
      {"{" + kFontInfo + R"(,"glyphData":{},"layout":{"paragraphDirection":"ltr","lines":{}}})",
       Kind::typeMismatch, "layout.lines", "lines as an object"},
      {"{" + kFontInfo + R"(,"glyphData":{},"layout":{"paragraphDirection":"ltr"}})",
       Kind::keyNotFound, "layout", "layout without lines"},
      {"{" + kFontInfo + R"(,"glyphData":[]})", Kind::typeMismatch, "glyphData",
       "glyphData as an array"},
  };
  for (const auto& c : cases) {
    const auto error = decodeError(c.json, decodeFontData);
    // Ends the test before the error is read, in case a bad text decoded after all.
    ASSERT_TRUE(error) << c.comment;
    EXPECT_EQ(error->kind(), c.kind) << c.comment << ": " << error->description();
    EXPECT_EQ(error->pathText(), c.path) << c.comment;
  }
}

}  // namespace
}  // namespace vf::xcs
