/*
 * Decodes short JSON texts into points, resolutions, fills and strokes, and checks the values as
 * well as the errors. Good objects are compared with values built in place. Bad ones stand in a
 * table that pairs a text and a decoder with the expected error kind and path, and one loop runs
 * them all. The stroke rows derive from a single valid text by replacing one piece of it, so the
 * failure belongs to that piece.
 */
#include "core/xcs/paint_records.h"

#include <gtest/gtest.h>

#include "tests/core/xcs/decode_helpers.h"

namespace vf::xcs {
namespace {

using testing::decodeError;
using testing::decodeJson;
using Kind = json::DecodingError::Kind;

// A complete, valid stroke. The failure cases search it for exact pieces of text, so its spacing
// and the order of its members matter to them.
constexpr const char* kStroke =
    R"({"paintType":"color","visible":true,"color":16646146,"alpha":1,"width":0.1,)"
    R"("cap":"butt","join":"miter","miterLimit":4,"alignment":0})";

TEST(XcsPaintRecords, DecodeFromWellFormedObjects) {
  EXPECT_EQ(decodeJson(R"({"x":3,"y":4})", decodePoint), (Point{3.0, 4.0}));
  // An unknown member such as z is ignored, and exponent notation is an ordinary number: 2e1 is
  // 20.
  EXPECT_EQ(decodeJson(R"({"x":-1.5,"y":2e1,"z":9})", decodePoint), (Point{-1.5, 20.0}));
  EXPECT_EQ(decodeJson(R"({"dpiX":300,"dpiY":300})", decodeDPI), (DPI{300, 300}));
  EXPECT_EQ(decodeJson(R"({"paintType":"color","visible":false,"color":0,"alpha":1})", decodeFill),
            (Fill{PaintType::color, false, 0, 1.0}));
  const Stroke stroke = decodeJson(kStroke, decodeStroke);
  EXPECT_EQ(stroke.color, 16646146);
  EXPECT_EQ(stroke.cap, Cap::butt);
  EXPECT_EQ(stroke.join, Join::miter);
  EXPECT_EQ(stroke.miterLimit, 4.0);
  EXPECT_EQ(decodeJson(R"({"paintType":"color","visible":true,"color":1,"alpha":1,"width":1,)"
                       R"("cap":"square","join":"bevel","miterLimit":4,"alignment":0.5})",
                       decodeStroke)
                .join,
            Join::bevel);
}

// Texts are matched exactly, including case, and an unknown one gives an empty optional instead of
// an error. The decoders turn that into dataCorrupted, as the round cap below shows.
TEST(XcsPaintRecords, EnumerationTextsRoundTrip) {
  EXPECT_EQ(toString(PaintType::color), "color");
  EXPECT_EQ(toString(Cap::square), "square");
  EXPECT_EQ(toString(Join::bevel), "bevel");
  EXPECT_EQ(capFromString("butt"), Cap::butt);
  EXPECT_EQ(capFromString("round"), std::nullopt);
  EXPECT_EQ(joinFromString("Miter"), std::nullopt);
  EXPECT_EQ(paintTypeFromString("color"), PaintType::color);
}

TEST(XcsPaintRecords, StrictFailures) {
  struct Failure {
    std::string json;
    // A plain function pointer: the lambdas below convert to it because they capture nothing.
    std::optional<json::DecodingError> (*decode)(const std::string&);
    Kind kind;
    // A missing key is reported at the object that lacks it, so at the top level the path is the
    // root; the other errors lead to the member itself.
    const char* path;
    const char* comment;
  };
  auto point = [](const std::string& j) { return decodeError(j, decodePoint); };
  auto fill = [](const std::string& j) { return decodeError(j, decodeFill); };
  auto stroke = [](const std::string& j) { return decodeError(j, decodeStroke); };
  // Works on its own copy of the text. The piece to replace must occur in it, since a failed find
  // makes replace throw std::out_of_range.
  auto with = [](std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const Failure cases[] = {
      {R"({"x":3})", point, Kind::keyNotFound, "<root>", "point without y"},
      {R"({"x":"3","y":4})", point, Kind::typeMismatch, "x", "number written as text"},
      {R"({"x":null,"y":4})", point, Kind::valueNotFound, "x", "null counts as missing"},
      {R"([3,4])", point, Kind::typeMismatch, "<root>", "a point is an object"},
      {R"({"paintType":"color","visible":false,"color":"#ff0000","alpha":1})", fill,
       Kind::typeMismatch, "color", "colour as hexadecimal text"},
      {R"({"paintType":"color","visible":false,"color":1.5,"alpha":1})", fill, Kind::dataCorrupted,
       "color", "fractional colour"},
      {R"({"paintType":"Color","visible":false,"color":1,"alpha":1})", fill, Kind::dataCorrupted,
       "paintType", "paint type with a capital"},
      {R"({"paintType":"color","visible":0,"color":1,"alpha":1})", fill, Kind::typeMismatch,
       "visible", "0 is not a boolean"},
      {with(kStroke, "\"butt\"", "\"round\""), stroke, Kind::dataCorrupted, "cap", "no round cap"},
      {with(kStroke, "\"miter\"", "\"Miter\""), stroke, Kind::dataCorrupted, "join",
       "case-sensitive join"},
      {with(kStroke, "\"miterLimit\":4,", ""), stroke, Kind::keyNotFound, "<root>",
       "stroke without miterLimit"},
      {with(kStroke, ",\"alignment\":0", ""), stroke, Kind::keyNotFound, "<root>",
       "stroke without alignment"},
  };
  for (const auto& c : cases) {
    const auto error = c.decode(c.json);
    ASSERT_TRUE(error) << c.comment;
    EXPECT_EQ(error->kind(), c.kind) << c.comment << ": " << error->description();
    EXPECT_EQ(error->pathText(), c.path) << c.comment;
  }
  // The message names the enumeration and repeats the rejected text.
  EXPECT_EQ(stroke(with(kStroke, "\"butt\"", "\"round\""))->debugDescription(),
            "Cannot initialize Cap from invalid String value \"round\".");
}

// Both visible and alpha are missing, yet only visible is named: decoding stops at the first
// failure, and visible is read before alpha.
TEST(XcsPaintRecords, TheFirstMissingMemberInTableOrderIsReported) {
  const auto error = decodeError(R"({"paintType":"color","color":1})", decodeFill);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), Kind::keyNotFound);
  EXPECT_EQ(error->debugDescription(), "No value associated with key \"visible\".");
}

}  // namespace
}  // namespace vf::xcs
