// The element header, the kind texts and the dispatch with its printed line per failure.

#include <gtest/gtest.h>

#include "core/xcs/any_display_element.h"
#include "core/xcs/diagnostics.h"
#include "tests/core/xcs/decode_helpers.h"
#include "tests/core/xcs/xcs_fixtures.h"

namespace vf::xcs {
namespace {

using testing::decodeError;
using testing::decodeJson;
using testing::elementObject;
using Kind = json::DecodingError::Kind;

// Converts each listed kind to text and back, then pins two spellings that could easily drift,
// since REGULAR_POLYGON and TEXT_3D contain underscores that the enumerator names lack.
TEST(XcsDisplayTypeName, TextsAreExact) {
  for (const auto kind : testing::kAllKinds) {
    EXPECT_EQ(displayTypeNameFromString(toString(kind)), kind);
  }
  EXPECT_EQ(toString(DisplayTypeName::regularPolygon), "REGULAR_POLYGON");
  EXPECT_EQ(toString(DisplayTypeName::text3d), "TEXT_3D");
  // Near misses: wrong case, blanks at either end, an empty text and a missing underscore. No
  // trimming or case folding takes place.
  for (const char* text : {"rect", "Path", " PATH", "PATH ", "", "ELLIPSE", "TEXT3D"}) {
    EXPECT_EQ(displayTypeNameFromString(text), std::nullopt) << text;
    // The text is only wrapped in quotes, not escaped, so entries added to this list must not
    // contain quotes or backslashes.
    const auto error = decodeError("\"" + std::string(text) + "\"", decodeDisplayTypeName);
    ASSERT_TRUE(error) << text;
    EXPECT_EQ(error->kind(), Kind::dataCorrupted) << text;
  }
  // The error kind separates three failures: an unknown text is corrupted data, null is a missing
  // value and a number is a type mismatch.
  EXPECT_EQ(decodeError("null", decodeDisplayTypeName)->kind(), Kind::valueNotFound);
  EXPECT_EQ(decodeError("4", decodeDisplayTypeName)->kind(), Kind::typeMismatch);
}

TEST(XcsDisplayType, ReadsIdNameTypeInOrder) {
  // A null name is accepted and read as no name, whereas id and type are required.
  const auto header = decodeJson(R"({"id":"a","name":null,"type":"LINE"})", decodeDisplayType);
  EXPECT_EQ(header, (DisplayType{"a", std::nullopt, DisplayTypeName::line}));
  EXPECT_EQ(decodeError(R"({"type":"LINE"})", decodeDisplayType)->debugDescription(),
            "No value associated with key \"id\".");
  EXPECT_EQ(decodeError(R"({"id":"a"})", decodeDisplayType)->debugDescription(),
            "No value associated with key \"type\".");
  // Both members are bad here, the id missing and the type unknown. Getting keyNotFound instead of
  // dataCorrupted shows that id is read first.
  EXPECT_EQ(decodeError(R"({"type":"NOPE"})", decodeDisplayType)->kind(), Kind::keyNotFound);
}

TEST(XcsDispatch, PrintsOneLinePerFailedElementAndRethrowsTheSameError) {
  struct Case {
    std::string json;
    Kind kind;
    const char* comment;
  };
  // The object cases start from a complete element and change one member, so the failure can come
  // only from that member. They cover failures in the header as well as one in the record chosen
  // by it.
  const Case cases[] = {
      {elementObject(DisplayTypeName::rect).set("type", "\"ELLIPSE\"").text(), Kind::dataCorrupted,
       "a kind outside the table"},
      {elementObject(DisplayTypeName::rect).set("type", "\"rect\"").text(), Kind::dataCorrupted,
       "lower case"},
      {elementObject(DisplayTypeName::path).erase("type").text(), Kind::keyNotFound,
       "no type, every path member present"},
      {elementObject(DisplayTypeName::path).erase("dPath").text(), Kind::keyNotFound,
       "a PATH without dPath fails in its record"},
      {"[]", Kind::typeMismatch, "an array"},
      {"\"PATH\"", Kind::typeMismatch, "a string"},
      {"12", Kind::typeMismatch, "a number"},
      {"null", Kind::valueNotFound, "null"},
  };
  for (const auto& c : cases) {
    // The capture lives for one iteration, so the count below belongs to this element alone.
    DiagnosticLineCapture capture;
    const auto error = decodeError(c.json, decodeAnyDisplayElement);
    ASSERT_TRUE(error) << c.comment;
    EXPECT_EQ(error->kind(), c.kind) << c.comment;
    ASSERT_EQ(capture.lines().size(), 1u) << c.comment;
    // The printed line must equal the description of the error that reaches the caller, so the
    // dispatch may not wrap or alter the error on its way out.
    EXPECT_EQ(capture.lines()[0], error->description()) << c.comment;
  }
  // A successful decode prints nothing.
  DiagnosticLineCapture capture;
  const auto rect =
      decodeJson(elementObject(DisplayTypeName::rect).text(), decodeAnyDisplayElement);
  EXPECT_TRUE(rect.get_if<DisplayRect>());
  EXPECT_EQ(rect.type(), DisplayTypeName::rect);
  EXPECT_TRUE(capture.lines().empty());
}

TEST(XcsDispatch, LinesAndSummariesNeverCarryPayloads) {
  // One mebibyte, far above the limits below, so any copy of the payload in a line or summary
  // would break them.
  const std::string payload(1 << 20, 'Q');
  {
    DiagnosticLineCapture capture;
    decodeError(elementObject(DisplayTypeName::rect).set("type", '"' + payload + '"').text(),
                decodeAnyDisplayElement);
    ASSERT_EQ(capture.lines().size(), 1u);
    // The limit leaves room for the message and a shortened value, but not for the rejected type
    // text itself.
    EXPECT_LT(capture.lines()[0].size(), 250u);
  }
  const auto bitmap = decodeJson(elementObject(DisplayTypeName::bitmap)
                                     .set("id", "\"0123456789abcdef\"")
                                     .set("name", '"' + payload + '"')
                                     .set("base64", '"' + payload + '"')
                                     .text(),
                                 decodeAnyDisplayElement);
  const std::string summary = summaryText(bitmap);
  EXPECT_LE(summary.size(), 200u);
  // rfind with position 0 can match only at the start, so this is a prefix test. The id is cut to
  // its first eight characters and an ellipsis marks the cut.
  EXPECT_EQ(summary.rfind("bitmap(id: \"01234567…\", name: \"QQQ", 0), 0u) << summary;
  const auto line =
      decodeJson(testing::requiredElementObject(DisplayTypeName::line).set("id", "\"ab\"").text(),
                 decodeAnyDisplayElement);
  // A short id is shown whole, and an element without a name gets no name part.
  EXPECT_EQ(summaryText(line), "line(id: \"ab\")");
  EXPECT_EQ(caseName(DisplayTypeName::regularPolygon), "regularPolygon");
}

}  // namespace
}  // namespace vf::xcs
