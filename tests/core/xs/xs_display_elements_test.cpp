// Display elements: every kind decoded, the lenient and the strict records' defaults, damaged
// elements kept as `unknown` with their log lines, and the headers that fail a whole array.

#include <gtest/gtest.h>

#include "core/xs/xs_display_elements.h"
#include "platform/json/decoding.h"
#include "tests/core/xs/xs_test_json.h"

namespace vf {
namespace {

using xs_testing::decodeElement;
using xs_testing::fullElement;
using xs_testing::loggedLines;
using xs_testing::withMember;
using K = XSDisplayTypeName;

// Leaves out K::unknown, which has no record of its own to decode; a new kind must be added here,
// or the loop below never tries it.
constexpr K kKinds[] = {K::path,   K::text,    K::bitmap, K::rect,           K::circle,
                        K::text3d, K::model3d, K::star,   K::regularPolygon, K::line};

TEST(XSDisplayTypeNameTest, RawTextsAreExact) {
  // Entry i must be the text of enumerator i, with "unknown" last. The loop runs up to and
  // including K::unknown, so a kind added to the enum without a text here makes it read past the
  // end of this array.
  const char* texts[] = {"PATH",     "TEXT", "BITMAP",          "RECT", "CIRCLE", "TEXT_3D",
                         "MODEL_3D", "STAR", "REGULAR_POLYGON", "LINE", "unknown"};
  for (int i = 0; i <= static_cast<int>(K::unknown); ++i) {
    EXPECT_EQ(toString(static_cast<K>(i)), texts[i]);
    EXPECT_EQ(xsDisplayTypeNameFromRawText(texts[i]), static_cast<K>(i));
  }
  // Matching is exact: neither case nor surrounding space is forgiven, and the fallback's own text
  // is the lower-case "unknown", not "UNKNOWN".
  EXPECT_FALSE(xsDisplayTypeNameFromRawText("path"));
  EXPECT_FALSE(xsDisplayTypeNameFromRawText("UNKNOWN"));
  EXPECT_FALSE(xsDisplayTypeNameFromRawText(" PATH"));
}

TEST(XSDisplayElementTest, EveryKindDecodesItsRecord) {
  for (const K kind : kKinds) {
    SCOPED_TRACE(toString(kind));
    // The expectations run inside the lambda, so the captured lines cover the decoding itself; an
    // intact record must log nothing.
    const auto lines = loggedLines([&] {
      const auto element = decodeElement(fullElement(kind, "id-" + std::string(toString(kind))));
      EXPECT_EQ(element.kind(), kind);
      EXPECT_FALSE(element.unknown());
      EXPECT_EQ(element.id(), "id-" + std::string(toString(kind)));
    });
    EXPECT_TRUE(lines.empty());
  }
  const auto path = decodeElement(fullElement(K::path));
  // An assertion rather than an expectation, because the record is dereferenced from here on.
  ASSERT_TRUE(path.path());
  EXPECT_EQ(path.path()->scale.x, 2);
  EXPECT_EQ(path.path()->skew.y, 0.2);
  // A reference is the pair of hash and bucket, compared as one value.
  EXPECT_EQ(path.path()->vectorRef, (XSVectorRef{"h1", "PATH"}));
  EXPECT_FALSE(path.path()->visible);
  EXPECT_TRUE(path.path()->isClosePath);
  EXPECT_EQ(path.path()->groupTag, "g1");
  const auto text = decodeElement(fullElement(K::text));
  ASSERT_TRUE(text.text());
  EXPECT_EQ(text.text()->text, "Hello");
  EXPECT_TRUE(text.text()->fontData);
  EXPECT_TRUE(decodeElement(fullElement(K::star)).star());
  EXPECT_TRUE(decodeElement(fullElement(K::regularPolygon)).regularPolygon());
  // The record belongs to a temporary element, which lives until the end of the statement; to read
  // several members, keep the element in a variable as with path and text above.
  EXPECT_EQ(decodeElement(fullElement(K::circle)).circle()->zOrder, 3.5);
  EXPECT_EQ(decodeElement(fullElement(K::line)).line()->endPoint.y, 4);
  const auto model = decodeElement(fullElement(K::model3d));
  EXPECT_EQ(model.model3d()->matrix.size(), 16u);
  EXPECT_EQ(model.model3d()->modelDataRef, "resources/m1.json");
  EXPECT_EQ(decodeElement(fullElement(K::text3d)).text3d()->sizeZ, 2);
  EXPECT_EQ(decodeElement(fullElement(K::bitmap)).bitmap()->resourcePath, "resources/b1.png");
}

TEST(XSDisplayElementTest, LenientRecordsDefaultEverythingButTheirKeys) {
  const auto path = decodeElement(R"({"id":"p","type":"PATH"})");
  ASSERT_TRUE(path.path());
  const auto& p = *path.path();
  // Tying the members lets one comparison cover them all; the order on both sides must agree.
  EXPECT_EQ(std::tie(p.x, p.y, p.width, p.height, p.angle, p.offsetX, p.offsetY, p.zOrder),
            std::make_tuple(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0));
  // Scale is the exception among the zeros: it defaults to 1 on both axes, since a default of 0
  // would collapse the shape to a point.
  EXPECT_EQ(std::tie(p.scale.x, p.scale.y, p.skew.x, p.skew.y),
            std::make_tuple(1.0, 1.0, 0.0, 0.0));
  EXPECT_EQ(p.layerTag, "");
  EXPECT_EQ(p.dPath, "");
  EXPECT_TRUE(p.visible);
  EXPECT_FALSE(p.isClosePath);
  EXPECT_FALSE(p.vectorRef);
  EXPECT_FALSE(p.groupTag);
  // Null is absent.
  const auto nulls = decodeElement(
      R"({"id":"p","type":"PATH","x":null,"scale":null,"visible":null,"vectorRef":null})");
  ASSERT_TRUE(nulls.path());
  // A null scale is replaced as a whole by the default, so y is 1. A scale object that is present
  // but lacks y is damage instead, as the next test shows.
  EXPECT_EQ(nulls.path()->scale.y, 1);
  EXPECT_TRUE(nulls.path()->visible);

  const auto model = decodeElement(R"({"id":"m","type":"MODEL_3D"})");
  ASSERT_TRUE(model.model3d());
  const auto& m = *model.model3d();
  // A missing matrix stays empty and is not filled with an identity, so code that indexes it must
  // check the size first.
  EXPECT_TRUE(m.matrix.empty());
  EXPECT_EQ(std::tie(m.x, m.y, m.z, m.sizeX, m.sizeY, m.sizeZ),
            std::make_tuple(0.0, 0.0, 0.0, 0.0, 0.0, 0.0));
  EXPECT_TRUE(m.visible);
  EXPECT_FALSE(m.isPointCloudModel);
  EXPECT_FALSE(m.isWhiteModel);
  EXPECT_FALSE(m.modelDataRef);
  EXPECT_FALSE(m.groupTag);

  // resourcePath is the one key a bitmap needs besides id and type; the first damaged row below is
  // this record without it.
  const auto bitmap = decodeElement(R"({"id":"b","type":"BITMAP","resourcePath":"r.png"})");
  ASSERT_TRUE(bitmap.bitmap());
  EXPECT_EQ(bitmap.bitmap()->layerTag, "");
  EXPECT_TRUE(bitmap.bitmap()->visible);
}

TEST(XSDisplayElementTest, DamagedRecordsBecomeUnknownOfTheirKind) {
  struct Case {
    std::string json;
    K kind;
  };
  const auto full = [](K kind) { return fullElement(kind); };
  // Each row spoils one member of a full record. An empty replacement removes the member, any
  // other is inserted as raw JSON. The strict kinds fail on a missing or null member (rect without
  // zOrder, or with a null x), the lenient ones only on a wrong type or an incomplete nested
  // object (a path scale with x alone).
  std::vector<Case> cases = {
      {R"({"id":"b","type":"BITMAP"})", K::bitmap},
      {withMember(full(K::rect), "zOrder", ""), K::rect},
      {withMember(full(K::rect), "x", "null"), K::rect},
      {withMember(full(K::path), "scale", R"({"x":1})"), K::path},
      {withMember(full(K::path), "visible", "1"), K::path},
      {withMember(full(K::path), "groupTag", "5"), K::path},
      {withMember(full(K::path), "zOrder", R"("3")"), K::path},
      {withMember(full(K::path), "vectorRef", R"({"vectorHash":"h"})"), K::path},
      {withMember(full(K::text3d), "matrix", ""), K::text3d},
      {withMember(full(K::text3d), "matrix", R"([1,"0"])"), K::text3d},
      {withMember(full(K::text), "style",
                  withMember(std::string(xs_testing::kStyle), "isUppercase", "")),
       K::text},
      {withMember(full(K::text), "fontData", R"({"glyphData":{}})"), K::text},
      {withMember(full(K::text), "rootComponentId", "7"), K::text},  // not a member: ignored
      {withMember(full(K::line), "endPoint", R"({"x":1,"y":null})"), K::line},
      {withMember(full(K::star), "layerTag", ""), K::star},
      {withMember(full(K::regularPolygon), "height", "true"), K::regularPolygon},
      {withMember(full(K::circle), "id", ""), K::circle},
      {withMember(full(K::model3d), "isWhiteModel", "0"), K::model3d},
      {withMember(full(K::model3d), "modelDataRef", "[]"), K::model3d},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    XSAnyDisplay element;
    const auto lines = loggedLines([&] { element = decodeElement(c.json); });
    // The one row that must decode: a member the record does not know is ignored. It is recognised
    // by its JSON text, so no other row may contain that word.
    if (c.json.find("rootComponentId") != std::string::npos) {
      EXPECT_TRUE(element.text());
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_TRUE(element.unknown());
    // The kind is kept both in the unknown record and in the element's kind(), so callers can
    // still tell what a damaged element was meant to be.
    EXPECT_EQ(element.unknown()->kind, c.kind);
    EXPECT_EQ(element.kind(), c.kind);
    // Exactly one line per damaged element, and an assertion because lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    // Only the prefix is fixed; the text after the colon depends on what failed.
    EXPECT_TRUE(lines[0].starts_with(
        "Failed to decode display element type=" + std::string(toString(c.kind)) + ": "))
        << lines[0];
  }
  // The keys a strict rectangle lacks are defaults under PATH.
  EXPECT_TRUE(decodeElement(R"({"id":"p","type":"PATH","x":null})").path());
}

TEST(XSDisplayElementTest, UnrecognisedTypesAreLoggedAsUnknown) {
  // "unknown" is a valid raw text of the enum, yet as an element type it is handled just like
  // "FOO" or an empty string.
  for (const char* type : {"path", "unknown", "FOO", "", "Path "}) {
    SCOPED_TRACE(type);
    XSAnyDisplay element;
    const auto lines = loggedLines(
        [&] { element = decodeElement(R"({"id":"x","type":")" + std::string(type) + "\"}"); });
    ASSERT_TRUE(element.unknown());
    EXPECT_EQ(element.unknown()->kind, K::unknown);
    // The line names the fallback kind, not the text found in the document, so all five types log
    // the same words.
    EXPECT_EQ(lines, std::vector<std::string>{"Skipping unknown display type: unknown"});
  }
}

TEST(XSDisplayElementTest, AnUnreadableHeaderFailsTheElement) {
  // The type must be a string inside an object. A string nobody recognises gives an unknown
  // element, but a missing, null or numeric type, or an element that is not an object, throws.
  // Null does not count as a recoverable absence here.
  for (const char* json : {R"({"id":"x","type":3})", R"({"id":"x"})", R"({"id":"x","type":null})",
                           R"(7)", R"(["PATH"])", R"(null)", R"("PATH")"}) {
    SCOPED_TRACE(json);
    std::vector<std::string> lines;
    // The exception passes through loggedLines, so the assignment never happens and lines stays
    // empty; only the throw is checked.
    EXPECT_THROW(lines = loggedLines([&] { decodeElement(json); }), json::DecodingError);
  }
}

}  // namespace
}  // namespace vf
