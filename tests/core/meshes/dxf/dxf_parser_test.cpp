/*
 * Pins down how DXF text becomes a document, from the splitting of lines into code and value pairs
 * up to entities, header units, line types and file encodings. Most tests take a valid group list,
 * change one pair by its index and compare the parsed result, so the order of groups in the shared
 * lists matters. Two levels of failure run through them: a bad code line rejects the whole text
 * with a DXFParseError, while a bad value costs no more than the item it belongs to. A randomised
 * test also compares the group reader with a plain reference written here.
 */
#include "core/meshes/dxf/dxf_parser.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "core/meshes/dxf/detail/dxf_groups.h"
#include "platform/io/read_file.h"
#include "platform/text/unicode.h"
#include "tests/core/meshes/dxf/dxf_fixtures.h"

namespace vf {
namespace {

using testing::dxfText;
using testing::entitiesSection;
using testing::Groups;
using testing::parseEntities;

// The six coordinates differ, so a mix-up of axes or ends would show. Tests address the groups by
// position: index 1 is the 10 group here, and index 3 once entitiesSection has put its two groups
// in front.
const Groups kLine = {{"0", "LINE"}, {"10", "1"}, {"20", "2"}, {"30", "3"},
                      {"11", "4"},   {"21", "5"}, {"31", "6"}};

// The document's one entity, of the kind expected (a copy: documents here are temporaries).
template <typename T>
T only(const DXFDocument& document) {
  EXPECT_EQ(document.entities.size(), 1u);
  // GoogleTest's ASSERT macros need a function returning void, so the size is checked again by
  // hand. A default T then comes back and the test goes on without indexing an empty list.
  if (document.entities.size() != 1) return T{};
  const T* entity = std::get_if<T>(&document.entities[0]);
  EXPECT_NE(entity, nullptr);
  return entity ? *entity : T{};
}

// Checks the error case as well as the message. An exception of another type is not caught here
// and fails the calling test.
void expectMalformed(std::string_view text) {
  try {
    DXFParser().parse(text);
    ADD_FAILURE() << "parsed: " << text;
  } catch (const DXFParseError& error) {
    EXPECT_EQ(error.errorCase(), DXFParseError::Case::malformedCodePair);
    EXPECT_EQ(error.localizedDescription(), "DXF file had malformed group code/value pairs.");
  }
}

TEST(DXFParserTest, CarriageReturnsAreRemovedWherePresent) {
  const auto lf = DXFParser().parse(dxfText(entitiesSection(kLine), "\n"));
  const auto crlf = DXFParser().parse(dxfText(entitiesSection(kLine), "\r\n"));
  ASSERT_EQ(lf.entities.size(), 1u);
  ASSERT_EQ(crlf.entities.size(), 1u);
  const auto a = std::get<DXFLine>(lf.entities[0]);
  const auto b = std::get<DXFLine>(crlf.entities[0]);
  EXPECT_EQ(a.start, b.start);
  EXPECT_EQ(a.end, b.end);
  // A carriage return inside a value goes too.
  auto inside = kLine;
  // Index 1 is the value of group 10: "1\r0" becomes "10", so x is 10 and not 1.
  inside[1].second = "1\r0";
  EXPECT_EQ(only<DXFLine>(parseEntities(inside)).start.x, 10);
}

// The line rule as written: every carriage return removed, lines split at line feeds, paired.
std::optional<std::vector<std::pair<std::int64_t, std::string>>> referenceGroups(std::string text) {
  // Removing the returns first means one in the middle of a line joins its two halves and does not
  // split them.
  std::erase(text, '\r');
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
    lines.push_back(text.substr(start, at - start));
  // The remainder counts as a line even when empty, so "999\n" has two lines and forms a pair,
  // while an empty text has a single line and forms none.
  lines.push_back(text.substr(start));
  std::vector<std::pair<std::int64_t, std::string>> groups;
  // An unpaired last line is dropped before its code is looked at: three lines give one pair,
  // whatever the third holds.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const auto code = dxf::decimalInteger(vf::text::trimSpaceSeparatorsAndTabs(lines[i]));
    // One bad code voids the whole text, including the pairs already collected.
    if (!code) return std::nullopt;
    // Codes beyond 32 bits are kept as one that matches nothing.
    const bool inRange = *code >= std::numeric_limits<std::int32_t>::min() &&
                         *code <= std::numeric_limits<std::int32_t>::max();
    groups.emplace_back(inRange ? *code : dxf::kUnmatchableCode, lines[i + 1]);
  }
  return groups;
}

TEST(DXFParserTest, GroupsFollowTheLineRuleWhereverCarriageReturnsStand) {
  // The fixed seed gives the same 3000 texts on each run, so a failure can be repeated.
  std::mt19937 random(7);
  // Line feeds and carriage returns are listed twice, making up half of the characters. Short
  // lines and returns in odd places are thus frequent, and x supplies codes that must be refused.
  const char alphabet[] = {'1', '2', ' ', '\r', '\n', '\n', 'x', '\r'};
  for (int trial = 0; trial < 3000; ++trial) {
    std::string text;
    const auto length = random() % 48;
    for (std::size_t i = 0; i < length; ++i)
      text += alphabet[random() % sizeof alphabet];
    SCOPED_TRACE(::testing::PrintToString(text));
    const auto expected = referenceGroups(text);
    // The reader gets a copy, leaving the original text for the reference and the trace. The copy
    // is declared outside the try block and so outlives the groups read from it.
    std::string buffer = text;
    try {
      std::vector<dxf::DXFGroup> groups;
      dxf::GroupReader reader(buffer);
      while (const auto group = reader.next())
        groups.push_back(*group);
      // Getting here means the reader accepted the text, so the reference must have accepted it
      // too; the catch below covers the opposite case.
      ASSERT_TRUE(expected.has_value());
      ASSERT_EQ(groups.size(), expected->size());
      for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].code, (*expected)[i].first);
        EXPECT_EQ(groups[i].value(), (*expected)[i].second);
      }
    } catch (const DXFParseError&) {
      EXPECT_FALSE(expected.has_value());
    }
  }
}

TEST(DXFParserTest, LinesArePairedAndAnUnpairedLastLineIsIgnored) {
  // Neither text has two lines, so there is no pair to read and no error either.
  EXPECT_TRUE(DXFParser().parse("").isEmpty());
  EXPECT_TRUE(DXFParser().parse("0").isEmpty());
  // An odd last line is ignored, even one that is not a code.
  EXPECT_EQ(DXFParser().parse(dxfText(entitiesSection(kLine)) + "garbage").entities.size(), 1u);
  // A final line feed makes an empty last value line.
  EXPECT_TRUE(DXFParser().parse("999\n").isEmpty());
}

TEST(DXFParserTest, CodeLines) {
  auto padded = entitiesSection(kLine);
  padded[3].first = " 10 ";
  padded[4].first = "\t+20";
  padded[5].first =
      "\xC2\xA0"
      "30\xE3\x80\x80";  // no-break and ideographic spaces
  const auto line = only<DXFLine>(DXFParser().parse(dxfText(padded)));
  EXPECT_EQ(line.start, (DXFPoint3D{1, 2, 3}));

  // These cover a letter O, a fraction, nothing, blanks, a double sign, a number beyond 64 bits
  // and hexadecimal. The second check appends the bad code after EOF with a value line, which
  // completes the pair; without that value it would be an ignored last line. Codes are therefore
  // checked to the end of the text, not just up to EOF.
  for (const char* bad : {"1O", "1.0", "", "   ", "+-1", "99999999999999999999", "0x10"}) {
    SCOPED_TRACE(bad);
    auto groups = entitiesSection(kLine);
    groups[3].first = bad;
    expectMalformed(dxfText(groups));
    // Also in the very last pair of the file.
    expectMalformed(dxfText(entitiesSection(kLine)) + bad + "\nvalue");
  }
  // Codes beyond 32 bits are codes like any other: they take part in nothing.
  auto huge = entitiesSection(kLine);
  // Cut to 32 bits this code would be 10. It stands ahead of the real 10 group, so such a cut
  // would make x 99 where 1 is expected.
  huge.insert(huge.begin() + 3, {"4294967306", "99"});  // 2^32 + 10
  EXPECT_EQ(only<DXFLine>(DXFParser().parse(dxfText(huge))).start.x, 1);
}

TEST(DXFParserTest, RealsMustStandUnpaddedAndFinite) {
  struct Case {
    const char* value;
    std::optional<double> x;  // none: the LINE is left out
  };
  // Values are not trimmed, unlike code lines, so one blank on either side is enough to refuse a
  // number. Hexadecimal floats count: 0x1p3 is 1 x 2^3 = 8. The two ends of the range differ:
  // 1e-400 underflows to an accepted 0, while 1e999 overflows and is refused.
  const Case cases[] = {
      {"5", 5},
      {"-2.5e1", -25},
      {"+.5", 0.5},
      {"1.", 1},
      {"0x1p3", 8},
      {"1e-400", 0},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5,0", std::nullopt},
      {"nan", std::nullopt},
      {"-inf", std::nullopt},
      {"Infinity", std::nullopt},
      {"1e999", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto groups = kLine;
    groups[1].second = c.value;
    const auto document = parseEntities(groups);
    // The other coordinates stay valid, so an empty document can be put down to this one value.
    if (c.x) {
      EXPECT_EQ(only<DXFLine>(document).start.x, *c.x);
    } else {
      EXPECT_TRUE(document.isEmpty());
    }
  }
}

TEST(DXFParserTest, TheFirstGroupOfACodeDecides) {
  auto twice = kLine;
  // Position 2 is just after the original 10 group, so x stays 1 and the later 7 is ignored.
  twice.insert(twice.begin() + 2, {"10", "7"});
  EXPECT_EQ(only<DXFLine>(parseEntities(twice)).start.x, 1);
  // When the first does not convert the value is missing, whatever follows.
  twice[1].second = "x";
  EXPECT_TRUE(parseEntities(twice).isEmpty());
}

TEST(DXFParserTest, KeywordsIgnoreLetterCaseButNotBlanks) {
  // There is no EOF and no z group either: the section reads without the first, and the second is
  // optional.
  const Groups lower = {{"0", "section"}, {"2", "Entities"}, {"0", "line"}, {"10", "0"},
                        {"20", "0"},      {"11", "1"},       {"21", "1"},   {"0", "endsec"}};
  EXPECT_EQ(DXFParser().parse(dxfText(lower)).entities.size(), 1u);
  auto blank = lower;
  // The blank keeps the section from being recognised, so the entities inside it are lost as well.
  // Below, the same blank on the type costs just that entity.
  blank[0].second = "SECTION ";
  EXPECT_TRUE(DXFParser().parse(dxfText(blank)).isEmpty());
  auto blankType = lower;
  blankType[2].second = "LINE ";
  EXPECT_TRUE(DXFParser().parse(dxfText(blankType)).isEmpty());
}

TEST(DXFParserTest, OnlyTheEntitiesSectionIsRead) {
  // The LINE inside the block must not surface, and INSERT and HATCH are passed over without
  // disturbing the POINT behind them. The helper accepts exactly one entity, so it checks both at
  // once.
  const Groups groups = testing::concat({
      {{"0", "SECTION"}, {"2", "BLOCKS"}, {"0", "BLOCK"}},
      kLine,
      {{"0", "ENDBLK"}, {"0", "ENDSEC"}},
      entitiesSection({{"0", "INSERT"},
                       {"2", "B"},
                       {"10", "0"},
                       {"20", "0"},
                       {"0", "HATCH"},
                       {"10", "0"},
                       {"20", "0"},
                       {"0", "POINT"},
                       {"10", "3"},
                       {"20", "4"}}),
  });
  const auto point = only<DXFPoint>(DXFParser().parse(dxfText(groups)));
  EXPECT_EQ(point.position, (DXFPoint3D{3, 4, 0}));
}

TEST(DXFParserTest, LinesCirclesArcsAndPoints) {
  // The line type name is trimmed and put in capitals, which makes it match the keys of the line
  // type table. Without group 6 it is BYLAYER.
  const auto line = only<DXFLine>(parseEntities(
      {{"0", "LINE"}, {"6", "  dashed "}, {"10", "1"}, {"20", "2"}, {"11", "4"}, {"21", "5"}}));
  EXPECT_EQ(line.start, (DXFPoint3D{1, 2, 0}));
  EXPECT_EQ(line.end, (DXFPoint3D{4, 5, 0}));
  EXPECT_EQ(line.lineTypeName, "DASHED");
  EXPECT_EQ(only<DXFLine>(parseEntities(kLine)).lineTypeName, "BYLAYER");

  const auto circle = only<DXFCircle>(
      parseEntities({{"0", "CIRCLE"}, {"10", "1"}, {"20", "2"}, {"30", "3"}, {"40", "4"}}));
  EXPECT_EQ(circle.center, (DXFPoint3D{1, 2, 3}));
  EXPECT_EQ(circle.radius, 4);
  // Angles are kept as written: an arc from 350 to 10 degrees is neither reordered nor shifted by
  // a full turn.
  const auto arc = only<DXFArc>(parseEntities(
      {{"0", "ARC"}, {"10", "0"}, {"20", "0"}, {"40", "2"}, {"50", "350"}, {"51", "10"}}));
  EXPECT_EQ(arc.startAngleDegrees, 350);
  EXPECT_EQ(arc.endAngleDegrees, 10);

  // Left out: radius 0 or below, or not a number, and an arc without its end angle.
  for (const char* radius : {"0", "-1", "inf"}) {
    EXPECT_TRUE(
        parseEntities({{"0", "CIRCLE"}, {"10", "0"}, {"20", "0"}, {"40", radius}}).isEmpty());
  }
  EXPECT_TRUE(
      parseEntities({{"0", "ARC"}, {"10", "0"}, {"20", "0"}, {"40", "1"}, {"50", "0"}}).isEmpty());
  // A point needs both x and y; a missing z alone would have become 0.
  EXPECT_TRUE(parseEntities({{"0", "POINT"}, {"10", "1"}}).isEmpty());
}

TEST(DXFParserTest, LightweightPolylines) {
  // Group 38 gives the z of the whole polyline, here 1.5. Group 42 belongs to the vertex before
  // it, so the bulges come out as 0 and 1, one for each vertex.
  const Groups base = {{"0", "LWPOLYLINE"}, {"90", "2"},  {"38", "1.5"}, {"10", "0"},
                       {"20", "0"},         {"10", "10"}, {"20", "0"},   {"42", "1"}};
  const auto open = only<DXFPolyline>(parseEntities(base));
  EXPECT_EQ(open.vertices, (std::vector<DXFPoint3D>{{0, 0, 1.5}, {10, 0, 1.5}}));
  EXPECT_EQ(open.bulges, (std::vector<double>{0, 1}));
  EXPECT_FALSE(open.isClosed);

  struct Case {
    const char* flags;
    bool closed;
  };
  // Bit 1 decides: 3 is 2 + 1 and closes, 2 does not. Integers may be padded, unlike reals. An
  // unreadable flag leaves the polyline open.
  for (const Case c : {Case{"1", true}, Case{"     1", true}, Case{"2", false}, Case{"3", true},
                       Case{"x", false}}) {
    SCOPED_TRACE(c.flags);
    auto groups = base;
    groups.insert(groups.begin() + 1, {"70", c.flags});
    EXPECT_EQ(only<DXFPolyline>(parseEntities(groups)).isClosed, c.closed);
  }
  // A vertex whose x does not convert is dropped; 20 and 42 before any 10 do nothing.
  const auto dropped = only<DXFPolyline>(parseEntities({{"0", "LWPOLYLINE"},
                                                        {"20", "9"},
                                                        {"42", "9"},
                                                        {"10", "0"},
                                                        {"20", "0"},
                                                        {"10", "bad"},
                                                        {"20", "3"},
                                                        {"10", "1"},
                                                        {"20", "1"},
                                                        {"42", "no"}}));
  // The y of 3 after the bad x must not reach the vertex before it, which stays at (0, 0). A bulge
  // that does not convert counts as 0.
  EXPECT_EQ(dropped.vertices, (std::vector<DXFPoint3D>{{0, 0, 0}, {1, 1, 0}}));
  EXPECT_EQ(dropped.bulges, (std::vector<double>{0, 0}));
  // One vertex makes no polyline.
  EXPECT_TRUE(parseEntities({{"0", "LWPOLYLINE"}, {"10", "0"}, {"20", "0"}}).isEmpty());
}

TEST(DXFParserTest, AnAbsurdVertexCountOnlyHints) {
  // Reserving room for this count as given would throw. The number of vertices comes from the
  // coordinates that follow, here two.
  auto groups =
      Groups{{"0", "LWPOLYLINE"}, {"90", std::to_string(std::numeric_limits<std::int64_t>::max())},
             {"10", "0"},         {"20", "0"},
             {"10", "1"},         {"20", "0"}};
  EXPECT_EQ(only<DXFPolyline>(parseEntities(groups)).vertices.size(), 2u);
}

// Without flags the POLYLINE has no group 70 of its own. The 70 of 32 on each VERTEX is there to
// be ignored: taken for the polyline's flag it would read as open and override the gap rule.
// Coordinates are written with six decimals, so anything finer than that is lost.
Groups vertexPolyline(const std::vector<std::pair<double, double>>& vertices,
                      std::optional<std::string> flags, bool seqend = true) {
  Groups groups{{"0", "POLYLINE"}, {"6", "hidden"}};
  if (flags) groups.push_back({"70", *flags});
  for (const auto& [x, y] : vertices) {
    groups.insert(groups.end(), {{"0", "VERTEX"},
                                 {"70", "32"},
                                 {"10", std::to_string(x)},
                                 {"20", std::to_string(y)},
                                 {"42", "0.5"}});
  }
  if (seqend) groups.push_back({"0", "SEQEND"});
  return groups;
}

TEST(DXFParserTest, VertexPolylinesAndTheirClosure) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> vertices;
    std::optional<std::string> flags;
    bool closed;
  };
  // A readable flag overrides the geometry both ways: 0 opens a polyline whose gap of 10 is within
  // 10.5, and 3 closes one with a gap of 50. Without one, the distance from last to first vertex
  // is held against 1.05 times the shortest step. With two vertices, gap and step are the same
  // length and would pass every time, hence the minimum of three.
  const Case cases[] = {
      {"gap 10.4 within 1.05 x the shortest step 10",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10.4}},
       std::nullopt,
       true},
      {"gap 11 beyond it", {{0, 0}, {10, 0}, {10, 10}, {0, 11}}, std::nullopt, false},
      {"two vertices are open", {{0, 0}, {0, 0.0001}}, std::nullopt, false},
      {"flag 1 closes", {{0, 0}, {10, 0}, {10, 10}, {0, 11}}, "1", true},
      {"flag 0 opens", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, "0", false},
      {"flag 3 has the closing bit", {{0, 0}, {10, 0}, {10, 10}, {0, 50}}, "3", true},
      {"flag 2 has not", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, "2", false},
      // The shortest step is the 2 from (10, 10) to (10, 12): a gap of 2.2 is beyond 2.1.
      {"against the shortest step",
       {{0, 0}, {10, 0}, {10, 10}, {10, 12}, {0, 2.2}},
       std::nullopt,
       false},
      {"within 1.05 x the shortest step of 2",
       {{0, 0}, {10, 0}, {10, 10}, {10, 12}, {0, 2.05}},
       std::nullopt,
       true},
      {"a flag that is no number is as none", {{0, 0}, {10, 0}, {10, 10}, {0, 10.4}}, "x", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto polyline = only<DXFPolyline>(parseEntities(vertexPolyline(c.vertices, c.flags)));
    EXPECT_EQ(polyline.isClosed, c.closed);
    // Closing sets the flag and does not repeat the first vertex, so vertices and bulges keep
    // matching lengths.
    EXPECT_EQ(polyline.vertices.size(), c.vertices.size());
    EXPECT_EQ(polyline.lineTypeName, "HIDDEN");
    EXPECT_EQ(polyline.bulges, std::vector<double>(c.vertices.size(), 0.5));
  }
}

TEST(DXFParserTest, VertexPolylineWithoutSeqendEndsAtTheNextEntity) {
  // The LINE has to end the polyline and still be read itself, which is why two entities are
  // expected.
  auto groups = vertexPolyline({{0, 0}, {1, 0}, {1, 1}}, std::nullopt, false);
  groups.insert(groups.end(), kLine.begin(), kLine.end());
  const auto document = parseEntities(groups);
  ASSERT_EQ(document.entities.size(), 2u);
  EXPECT_EQ(std::get<DXFPolyline>(document.entities[0]).vertices.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<DXFLine>(document.entities[1]));
  // A polyline with one usable vertex is left out, and the walk goes on after its SEQEND.
  auto single = vertexPolyline({{0, 0}}, std::nullopt);
  single.insert(single.end(), kLine.begin(), kLine.end());
  const auto afterSingle = parseEntities(single);
  ASSERT_EQ(afterSingle.entities.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<DXFLine>(afterSingle.entities[0]));
  // A POLYLINE that is the file's last entity, without any vertex, yields nothing.
  EXPECT_TRUE(DXFParser().parse("0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n70\n1").isEmpty());
}

TEST(DXFParserTest, Splines) {
  const auto fitted = only<DXFSpline>(parseEntities({{"0", "SPLINE"},
                                                     {"71", "2"},
                                                     {"11", "0"},
                                                     {"21", "0"},
                                                     {"11", "5"},
                                                     {"21", "5"},
                                                     {"31", "1"}}));
  // The degree comes from group 71. The z of 1 goes to the fit point before it, and the first
  // point, having none, gets 0.
  EXPECT_EQ(fitted.degree, 2);
  EXPECT_TRUE(fitted.controlPoints.empty());
  EXPECT_EQ(fitted.fitPoints, (std::vector<DXFPoint3D>{{0, 0, 0}, {5, 5, 1}}));

  const auto full = only<DXFSpline>(parseEntities({{"0", "SPLINE"},
                                                   {"70", "11"},
                                                   {"40", "0"},
                                                   {"40", "bad"},
                                                   {"40", "1"},
                                                   {"41", "2"},
                                                   {"10", "0"},
                                                   {"20", "0"},
                                                   {"30", "2"},
                                                   {"10", "1"},
                                                   {"20", "bad"},
                                                   {"30", "9"},
                                                   {"10", "2"},
                                                   {"20", "2"}}));
  // The degree is 3 when group 71 is absent. Flag 11 is 8 + 2 + 1, so its closing bit is set. The
  // bad knot is left out and not replaced by 0, which shortens the list to two.
  EXPECT_EQ(full.degree, 3);
  EXPECT_TRUE(full.isClosed);
  EXPECT_EQ(full.knots, (std::vector<double>{0, 1}));
  EXPECT_EQ(full.weights, (std::vector<double>{2}));
  // The point whose y does not convert is lost, and so is the z that followed it.
  EXPECT_EQ(full.controlPoints, (std::vector<DXFPoint3D>{{0, 0, 2}, {2, 2, 0}}));

  // One control point and one fit point are each too few, and the two lists are not added together
  // to reach a minimum.
  EXPECT_TRUE(parseEntities({{"0", "SPLINE"}, {"10", "0"}, {"20", "0"}, {"11", "1"}, {"21", "1"}})
                  .isEmpty());
}

TEST(DXFParserTest, TextsAndMultilineTexts) {
  // Height 2.5 and rotation 0 stand in when groups 40 and 50 are absent, and the text is trimmed.
  const auto text =
      only<DXFText>(parseEntities({{"0", "TEXT"}, {"10", "1"}, {"20", "2"}, {"1", "  Hello  "}}));
  EXPECT_EQ(text.value, "Hello");
  EXPECT_EQ(text.height, 2.5);
  EXPECT_EQ(text.rotationDegrees, 0);

  // The 3 groups come before the 1 group in the result even though 1 stands first here. In C++
  // source the backslashes are doubled, so the drawing holds one\P and two\\P; both endings become
  // a line feed, with no backslash left over.
  const auto mtext = only<DXFText>(parseEntities({{"0", "MTEXT"},
                                                  {"10", "0"},
                                                  {"20", "0"},
                                                  {"40", "7"},
                                                  {"50", "90"},
                                                  {"1", "end"},
                                                  {"3", "one\\P"},
                                                  {"3", "two\\\\P"}}));
  EXPECT_EQ(mtext.value, "one\ntwo\nend");
  EXPECT_EQ(mtext.height, 7);
  EXPECT_EQ(mtext.rotationDegrees, 90);

  // Blank text is kept with an empty value; missing text leaves the entity out.
  EXPECT_EQ(
      only<DXFText>(parseEntities({{"0", "TEXT"}, {"10", "0"}, {"20", "0"}, {"1", "   "}})).value,
      "");
  EXPECT_TRUE(parseEntities({{"0", "TEXT"}, {"10", "0"}, {"20", "0"}}).isEmpty());
  // An MTEXT without its y is left out even though it has text.
  EXPECT_TRUE(parseEntities({{"0", "MTEXT"}, {"10", "0"}, {"1", "x"}}).isEmpty());
}

TEST(DXFParserTest, HeaderUnits) {
  struct Case {
    const char* name;
    Groups groups;
    std::optional<DXFUnits> units;
  };
  // Passing over "mm" to take the 6 behind it differs from the entities, where a first value that
  // does not convert makes the value missing. In the last case the first header is empty, and the
  // 4 in the second is not consulted.
  const Case cases[] = {
      {"right-aligned millimetres", testing::headerWithUnits("     4"), DXFUnits::millimeters},
      {"a code outside the table", testing::headerWithUnits("99"), std::nullopt},
      {"no header", entitiesSection(kLine), std::nullopt},
      {"a code that is not an integer is passed over",
       {{"0", "SECTION"},
        {"2", "HEADER"},
        {"9", "$insunits"},
        {"70", "mm"},
        {"70", "6"},
        {"0", "ENDSEC"}},
       DXFUnits::meters},
      {"the scan stops at the next variable",
       {{"0", "SECTION"},
        {"2", "HEADER"},
        {"9", "$INSUNITS"},
        {"9", "$OTHER"},
        {"70", "6"},
        {"0", "ENDSEC"}},
       std::nullopt},
      {"only the first header is searched",
       testing::concat(
           {{{"0", "SECTION"}, {"2", "HEADER"}, {"0", "ENDSEC"}}, testing::headerWithUnits("4")}),
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DXFParser().parse(dxfText(c.groups)).units, c.units);
  }
}

TEST(DXFParserTest, LineTypeTable) {
  // Names are put in capitals before they are stored, so the two spellings share a key and the
  // later pattern wins. The entry without a name is dropped, which leaves one. "junk" is skipped,
  // so three elements remain although group 73 says four.
  const auto document = DXFParser().parse(dxfText(testing::concat(
      {testing::lineTypeTable(
           {{"dashed", {"0.5", "-0.25"}}, {"DASHED", {"1", "-0.5", "0", "junk"}}, {"", {"1"}}}),
       entitiesSection(kLine)})));
  ASSERT_EQ(document.lineTypes.size(), 1u);
  // at() throws for a missing key, so a name stored in another spelling would fail here.
  const auto entry = document.lineTypes.at("DASHED");
  EXPECT_EQ(entry.name, "DASHED");
  EXPECT_EQ(entry.pattern, (std::vector<double>{1, -0.5, 0}));
  // LTYPE entries outside an LTYPE table do not count.
  const auto outside = DXFParser().parse(dxfText({{"0", "SECTION"},
                                                  {"2", "TABLES"},
                                                  {"0", "TABLE"},
                                                  {"2", "LAYER"},
                                                  {"0", "LTYPE"},
                                                  {"2", "X"},
                                                  {"0", "ENDTAB"},
                                                  {"0", "ENDSEC"}}));
  EXPECT_TRUE(outside.lineTypes.empty());
}

TEST(DXFParserTest, FilesAndTheirEncodings) {
  testing::TempFolder folder;
  // B0 and D8 stand here without the bytes that UTF-8 would require around them, so the file
  // cannot be UTF-8. As Latin-1 each becomes two bytes: B0 turns into C2 B0 and D8 into C3 98.
  const std::string drawing =
      dxfText(entitiesSection({{"0", "TEXT"}, {"10", "0"}, {"20", "0"}, {"1", "45\xB0 \xD8"}}));
  // Windows-1252 bytes read as Latin-1 rather than failing the file.
  EXPECT_EQ(only<DXFText>(DXFParser().parse(folder.write("latin1.dxf", drawing))).value,
            "45\xC2\xB0 \xC3\x98");
  // A byte-order mark is not part of the first code line.
  const auto bom = folder.write("bom.dxf", "\xEF\xBB\xBF" + dxfText(entitiesSection(kLine)));
  EXPECT_EQ(DXFParser().parse(bom).entities.size(), 1u);
  // UTF-8 stays as it is.
  const auto utf8 = folder.write(
      "utf8.dxf",
      dxfText(entitiesSection({{"0", "TEXT"}, {"10", "0"}, {"20", "0"}, {"1", "\xC3\x98"}})));
  EXPECT_EQ(only<DXFText>(DXFParser().parse(utf8)).value, "\xC3\x98");
}

TEST(DXFParserTest, BinaryDrawingsAreRefusedBeforeDecoding) {
  testing::TempFolder folder;
  // The length of 24 keeps the NUL and the two bytes after it. Those two are not valid UTF-8, and
  // the expected error shows that the binary check comes before both decoding and pairing.
  const auto url =
      folder.write("binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0\xff\xfe", 24));
  try {
    DXFParser().parse(url);
    ADD_FAILURE() << "binary parsed";
  } catch (const DXFParseError& error) {
    EXPECT_EQ(error.errorCase(), DXFParseError::Case::unsupportedBinaryDXF);
    EXPECT_EQ(error.localizedDescription(), "Binary DXF is not supported by this preview.");
  }
  // The sentinel without its line end is text, and malformed text at that.
  const auto almost = folder.write("almost.dxf", "AutoCAD Binary DXF\n0\n");
  EXPECT_THROW(DXFParser().parse(almost), DXFParseError);
  // A missing file surfaces as the reader's own error type, not as a DXFParseError.
  EXPECT_THROW(DXFParser().parse(Url::fromLocalPath(folder.path() / "none.dxf")),
               io::FileReadError);
}

TEST(DXFParserTest, DrawingsCutAnywhereStillRead) {
  // The drawing holds a LINE, a POLYLINE, a SPLINE and an MTEXT, so 4 is the most a prefix can
  // yield. With CRLF line ends some cuts also fall between the two characters, where the leftover
  // return is simply removed.
  const std::string drawing =
      dxfText(testing::concat(
                  {testing::headerWithUnits("4"), testing::lineTypeTable({{"DASHED", {"1", "-1"}}}),
                   entitiesSection(testing::concat({kLine,
                                                    vertexPolyline({{0, 0}, {1, 0}, {1, 1}}, "1"),
                                                    {{"0", "SPLINE"},
                                                     {"10", "0"},
                                                     {"20", "0"},
                                                     {"10", "1"},
                                                     {"20", "1"},
                                                     {"0", "MTEXT"},
                                                     {"10", "0"},
                                                     {"20", "0"},
                                                     {"3", "a"},
                                                     {"1", "b"}}}))}),
              "\r\n");
  // Every prefix reads: a cut code line is an unpaired last line, a cut value a shorter one.
  for (std::size_t length = 0; length <= drawing.size(); ++length) {
    SCOPED_TRACE(length);
    // The number of entities has no lower bound, because a cut may take away a coordinate that an
    // entity cannot do without. What matters is that no prefix throws.
    const auto document = DXFParser().parse(std::string_view(drawing).substr(0, length));
    EXPECT_LE(document.entities.size(), 4u);
  }
  EXPECT_EQ(DXFParser().parse(drawing).entities.size(), 4u);
}

TEST(DXFParserTest, ErrorTexts) {
  EXPECT_EQ(DXFParseError(DXFParseError::Case::unreadableFile).localizedDescription(),
            "Could not read the DXF file.");
  EXPECT_EQ(DXFParseError(DXFParseError::Case::malformedCodePair).debugName(),
            "DXFParseError.malformedCodePair");
  // Errors compare by value: two separate objects of the same case are equal.
  EXPECT_EQ(DXFParseError(DXFParseError::Case::unsupportedBinaryDXF),
            DXFParseError(DXFParseError::Case::unsupportedBinaryDXF));
}

}  // namespace
}  // namespace vf
