// Every element kind against its field table: each required field missing, null and of the
// wrong type fails with the right error naming it; each optional one may be missing or null;
// fields are read in declaration order.

#include <gtest/gtest.h>

#include "core/xcs/any_display_element.h"
#include "core/xcs/diagnostics.h"
#include "tests/core/xcs/decode_helpers.h"
#include "tests/core/xcs/xcs_fixtures.h"

namespace vf::xcs {
namespace {

using testing::decodeError;
using testing::decodeJson;
using testing::elementFields;
using testing::elementObject;
using testing::kAllKinds;
using testing::requiredElementObject;
using Kind = json::DecodingError::Kind;

// Decodes through the dispatch and checks that exactly one line is printed for a failure.
std::optional<json::DecodingError> elementError(const std::string& json) {
  // The capture has to exist before the decode, because the lines counted below are the ones
  // printed while it is alive.
  DiagnosticLineCapture capture;
  auto error = decodeError(json, decodeAnyDisplayElement);
  // A success prints nothing and a failure prints one line. The JSON text is attached so that a
  // mismatch shows which input caused it.
  EXPECT_EQ(capture.lines().size(), error ? 1u : 0u) << json;
  // EXPECT_EQ does not leave the function, so the size is tested again before the first line is
  // read; an empty list would otherwise be indexed out of bounds.
  if (error && capture.lines().size() == 1) {
    EXPECT_EQ(capture.lines()[0], error->description());
  }
  return error;
}

// Decodes each kind three ways: with its full set of fields, with the required ones alone, and
// with the optional ones written as null.
TEST(XcsElementRecords, EveryKindDecodesWithAndWithoutItsOptionalFields) {
  for (const auto kind : kAllKinds) {
    SCOPED_TRACE(std::string(toString(kind)));
    const auto full = decodeJson(elementObject(kind).text(), decodeAnyDisplayElement);
    EXPECT_EQ(full.type(), kind);
    EXPECT_EQ(full.id(), "el-" + std::string(toString(kind)) + "-0001");
    // The position of the alternative held in the record equals the number of the enumerator, so
    // both lists must keep the same order. A kind inserted in the middle of just one of them fails
    // here.
    EXPECT_EQ(full.record().index(), static_cast<std::size_t>(kind));
    EXPECT_EQ(decodeJson(requiredElementObject(kind).text(), decodeAnyDisplayElement).type(), kind);
    // Starts from the required fields and adds each optional key as null. The result must equal
    // the object without those keys, so a decoded element does not show whether a field was null
    // or absent.
    auto nulls = requiredElementObject(kind);
    for (const auto& field : elementFields(kind)) {
      if (!field.required) nulls.set(field.key, "null");
    }
    EXPECT_EQ(decodeJson(nulls.text(), decodeAnyDisplayElement),
              decodeJson(requiredElementObject(kind).text(), decodeAnyDisplayElement));
  }
}

// Each case starts from a fresh full object and spoils one field, so the error can come from
// nothing else.
TEST(XcsElementRecords, EachFieldIsCheckedForPresenceAndType) {
  for (const auto kind : kAllKinds) {
    for (const auto& field : elementFields(kind)) {
      SCOPED_TRACE(std::string(toString(kind)) + "." + field.key);
      if (field.required) {
        const auto missing = elementError(elementObject(kind).erase(field.key).text());
        // ASSERT_TRUE ends the test here when nothing failed, before the empty optional is
        // dereferenced.
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->kind(), Kind::keyNotFound);
        // The key is searched for together with its quotes: a short one such as x could otherwise
        // match a letter inside another word of the message.
        EXPECT_NE(missing->debugDescription().find('"' + field.key + '"'), std::string::npos);
        const auto null = elementError(elementObject(kind).set(field.key, "null").text());
        ASSERT_TRUE(null);
        EXPECT_EQ(null->kind(), Kind::valueNotFound);
        // The key is present here, so the path leads to the field itself.
        EXPECT_EQ(null->pathText(), field.key);
      }
      // Runs for optional fields too: they may be missing or null, but a value of another type is
      // still an error.
      const auto wrong = elementError(
          elementObject(kind).set(field.key, testing::wrongTypeValue(field.type)).text());
      ASSERT_TRUE(wrong);
      EXPECT_EQ(wrong->kind(), Kind::typeMismatch);
      EXPECT_EQ(wrong->pathText(), field.key);
    }
  }
}

// Erasing a tail of the field table leaves one possible first error if fields are read in table
// order. With three required fields a, b and c, position 1 erases b and c, and the error has to
// name b; a decoder that read c first would name c.
TEST(XcsElementRecords, FieldsAreReadInDeclarationOrder) {
  // With the required fields from position i on removed, the error names field i.
  for (const auto kind : kAllKinds) {
    const auto fields = elementFields(kind);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // A missing optional field raises no error, so there would be nothing to check at this
      // position.
      if (!fields[i].required) continue;
      auto object = elementObject(kind);
      // Optional fields of the tail are erased as well, which is harmless because their absence is
      // accepted.
      for (std::size_t j = i; j < fields.size(); ++j)
        object.erase(fields[j].key);
      SCOPED_TRACE(std::string(toString(kind)) + "." + fields[i].key);
      const auto error = elementError(object.text());
      ASSERT_TRUE(error);
      // Compares the whole message, so a different key or an extra one in the text fails.
      EXPECT_EQ(error->debugDescription(),
                "No value associated with key \"" + fields[i].key + "\".");
    }
  }
}

// A table of single changes to a full object, for rules that differ between kinds or depend on the
// value rather than its type. A key that a kind does not have is ignored whatever it holds: alpha
// as text passes in a star and fails in a rectangle.
TEST(XcsElementRecords, KindSpecificRules) {
  using K = DisplayTypeName;
  struct Case {
    K kind;
    std::string key;
    // Raw JSON, so a text value carries its own quotes. An empty JSON string is written as two
    // quotes and is therefore not taken for an erase.
    std::string value;  // empty: erase
    // No value means that the changed object must still decode.
    std::optional<Kind> error;
    const char* comment;
  };
  // The kind of error separates two faults in integer fields: text in place of a number is a
  // typeMismatch, while a number with a fraction is dataCorrupted. So count accepts 5.0 and
  // rejects 5.5 as corrupted.
  const Case cases[] = {
      {K::text, "rootComponentId", "", Kind::keyNotFound, "required in a text"},
      {K::rect, "rootComponentId", "", std::nullopt, "optional in a rectangle"},
      {K::star, "alpha", "\"x\"", std::nullopt, "a star has no alpha: ignored"},
      {K::star, "rootComponentId", "7", std::nullopt, "a star has no rootComponentId"},
      {K::rect, "alpha", "\"x\"", Kind::typeMismatch, "a rectangle's alpha is a number"},
      {K::line, "alpha", "\"x\"", Kind::typeMismatch, "so is a line's"},
      {K::path, "alpha", "\"x\"", std::nullopt, "a path has no alpha"},
      {K::star, "count", "5.5", Kind::dataCorrupted, "fractional count"},
      {K::regularPolygon, "count", "5.0", std::nullopt, "an integral double is an integer"},
      {K::path, "lineColor", "1.5", Kind::dataCorrupted, "fractional colour"},
      {K::path, "lineColor", "\"#ff0000\"", Kind::typeMismatch, "colour as text"},
      {K::text, "resolution", "10.5", Kind::dataCorrupted, "fractional resolution"},
      {K::bitmap, "brightness", "10.5", Kind::dataCorrupted, "fractional brightness"},
      {K::bitmap, "grayValue", "[]", std::nullopt, "an empty grey ramp"},
      {K::bitmap, "grayValue", "[0.5]", Kind::dataCorrupted, "fractional grey value"},
      {K::bitmap, "lineColor", "\"x\"", std::nullopt, "a bitmap has no lineColor"},
      {K::bitmap, "opacity", "\"1\"", Kind::typeMismatch, "opacity is a number"},
      {K::text, "fontData", "{}", Kind::keyNotFound, "a font needs its members"},
      {K::text3d, "fontData", "{}", Kind::keyNotFound, "also in 3D text"},
      {K::model3d, "modelData", "{}", std::nullopt, "model data without serialized data"},
      {K::model3d, "modelData", R"({"modelSerializedData":{}})", Kind::keyNotFound,
       "serialized data needs data"},
      {K::model3d, "modelData", R"({"modelSerializedData":{"data":"x","filename":null}})",
       std::nullopt, "optional filename"},
      {K::model3d, "matrix", "[]", std::nullopt, "an empty matrix"},
      {K::model3d, "matrix", "[1,\"0\"]", Kind::typeMismatch, "matrix numbers"},
      {K::text3d, "matrix", "", Kind::keyNotFound, "matrix required"},
      {K::model3d, "isWhiteModel", "", Kind::keyNotFound, "unread but required"},
      {K::line, "endPoint", R"({"x":5})", Kind::keyNotFound, "end point without y"},
      {K::line, "width", "", Kind::keyNotFound, "a line's unread width is still required"},
      {K::path, "dPath", "\"\"", std::nullopt, "empty path data"},
      {K::path, "x", "12", std::nullopt, "integer for a number"},
      {K::path, "visible", "null", Kind::valueNotFound, "null required boolean"},
      {K::path, "groupTag", "null", std::nullopt, "null optional text"},
      {K::rect, "type", "\"CIRCLE\"", std::nullopt, "the header picks the circle record"},
  };
  for (const auto& c : cases) {
    auto object = elementObject(c.kind);
    if (c.value.empty()) {
      object.erase(c.key);
    } else {
      object.set(c.key, c.value);
    }
    const auto error = elementError(object.text());
    // Presence is compared first, and the kinds are compared only when both sides have one, so an
    // unexpected success or failure is reported without reading an empty optional.
    EXPECT_EQ(error.has_value(), c.error.has_value()) << c.comment;
    if (error && c.error) {
      EXPECT_EQ(error->kind(), *c.error) << c.comment;
    }
  }
}

// Checks values rather than errors, for one line, one text and one 3D model.
TEST(XcsElementRecords, DecodedValuesReachTheirFields) {
  const auto line = decodeJson(elementObject(DisplayTypeName::line)
                                   .set("x", "10")
                                   .set("y", "20")
                                   .set("endPoint", R"({"x":5,"y":-5})")
                                   .text(),
                               decodeAnyDisplayElement);
  // The pointer is null when the record holds another kind, hence the assertion before it is used.
  const auto* record = line.get_if<DisplayLine>();
  ASSERT_TRUE(record);
  // The end point is stored as written, not moved by the origin: 10 + 5 = 15 here and 20 - 5 = 15
  // below. Had the decoder already added x, this sum would be 25.
  EXPECT_EQ(record->x + record->endPoint.x, 15.0);
  EXPECT_EQ(record->y + record->endPoint.y, 15.0);
  EXPECT_EQ(record->layerTag, "#fe0002");
  EXPECT_EQ(record->stroke.cap, Cap::butt);

  const auto text =
      decodeJson(elementObject(DisplayTypeName::text).text(), decodeAnyDisplayElement);
  ASSERT_TRUE(text.get_if<DisplayText>());
  EXPECT_EQ(text.get_if<DisplayText>()->style.fontFamily, "DejaVu Sans");
  EXPECT_EQ(text.get_if<DisplayText>()->fontData->fontInfo.capHeight, 700.0);

  const auto model =
      decodeJson(elementObject(DisplayTypeName::model3d).text(), decodeAnyDisplayElement);
  ASSERT_TRUE(model.get_if<DisplayModel3D>());
  // The length comes from the fixture; the decoder does not demand it, as the empty matrix in the
  // table above shows.
  EXPECT_EQ(model.get_if<DisplayModel3D>()->matrix.size(), 16u);
  EXPECT_EQ(model.get_if<DisplayModel3D>()->modelData->modelSerializedData->filename, "tri.stl");
}

}  // namespace
}  // namespace vf::xcs
