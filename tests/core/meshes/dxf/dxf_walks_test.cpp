/*
 * Checks DXFParser against a reference parser on random drawings. Groups drawn from a seeded
 * generator are rendered as DXF text, both parsers read that text, and their printed descriptions
 * must match. One generator serves the whole run, so adding or reordering a draw changes the
 * drawings that follow it.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/meshes/dxf/dxf_parser.h"
#include "tests/core/meshes/dxf/dxf_fixtures.h"
#include "tests/core/meshes/dxf/dxf_reference_walks.h"

namespace vf {
namespace {

// Random drawings made of fragments (sections and tables opening and closing in any order,
// entities of every kind, vertices, header variables, stray groups), each fragment perhaps cut
// short, so that entities end early, polylines lose their SEQEND and scans cross sections.
std::string randomDrawing(std::mt19937& random) {
  const auto pick = [&](const std::vector<std::string>& options) {
    return options[random() % options.size()];
  };
  // One pool feeds coordinates, flags and counts alike, so a flag can be padded, fractional or no
  // number at all. As a polyline's group 70, "1" and "7" set the closed bit, while "2" and "4" do
  // not.
  const auto number = [&] { return pick({"0", "1", "2", "4", "-3.5", "  4", "x", "10.4", "7"}); };
  const auto fragment = [&]() -> testing::Groups {
    switch (random() % 16) {
      case 0:
        return {{"0", pick({"SECTION", "section", "SECTION "})},
                {"2", pick({"ENTITIES", "HEADER", "TABLES", "BLOCKS"})}};
      case 1:
        return {{"0", "ENDSEC"}};
      case 2:
        return {{"0", "TABLE"}, {"2", pick({"LTYPE", "LAYER"})}};
      case 3:
        return {{"0", "ENDTAB"}};
      case 4:
        return {{"0", "LTYPE"},
                {"2", pick({"dashed", "DASHED", "", "center"})},
                {"49", number()},
                {"49", number()}};
      case 5:
        return {{"9", pick({"$INSUNITS", "$OTHER"})}, {"70", number()}};
      case 6:
        return {{"0", "LINE"},    {"10", number()}, {"20", number()},
                {"11", number()}, {"21", number()}, {"6", pick({"dashed", " ", "CONTINUOUS"})}};
      case 7:
        return {{"0", pick({"CIRCLE", "ARC"})},
                {"10", number()},
                {"20", number()},
                {"40", number()},
                {"50", number()},
                {"51", number()}};
      case 8:
        return {{"0", "LWPOLYLINE"}, {"70", number()}, {"10", number()}, {"20", number()},
                {"42", number()},    {"10", number()}, {"20", number()}};
      case 9:
        // Brings no vertices of its own: VERTEX and SEQEND are separate fragments, so they follow
        // a POLYLINE only by chance.
        return {{"0", "POLYLINE"}, {"70", number()}, {"6", "hidden"}};
      case 10:
        return {{"0", "VERTEX"}, {"10", number()}, {"20", number()}, {"42", number()}};
      case 11:
        return {{"0", "SEQEND"}};
      case 12:
        return {{"0", "SPLINE"},  {"71", number()}, {"40", number()},
                {"10", number()}, {"20", number()}, {"11", number()},
                {"21", number()}, {"10", number()}, {"20", number()}};
      case 13:
        return {{"0", pick({"TEXT", "MTEXT"})},
                {"10", number()},
                {"20", number()},
                {"3", "a\\P"},
                {"1", pick({"x", "  ", ""})}};
      case 14:
        return {{"0", "POINT"}, {"10", number()}, {"20", number()}};
      // Code and value are drawn separately, so a "9" with "$INSUNITS" can appear without the
      // value that should follow it.
      default:
        return {
            {pick({"0", "2", "9", "70", "10"}), pick({"SECTION", "ENTITIES", "1", "$INSUNITS"})}};
    }
  };
  testing::Groups groups;
  if (random() % 2) groups = {{"0", "SECTION"}, {"2", pick({"ENTITIES", "TABLES", "HEADER"})}};
  const auto count = 3 + random() % 25;
  for (std::size_t i = 0; i < count; ++i) {
    auto part = fragment();
    // Every fragment has at least one group, so the modulus is never zero. A cut always drops
    // something: a LINE of six groups keeps none to five, and a lone ENDSEC vanishes.
    if (random() % 5 == 0) part.resize(random() % part.size());
    groups.insert(groups.end(), part.begin(), part.end());
  }
  return testing::dxfText(groups);
}

TEST(DXFWalksTest, OnePassReadsWhatThreeIndexedPassesRead) {
  std::mt19937 random(1221);
  int withEntities = 0, withLineTypes = 0, withUnits = 0;
  for (int trial = 0; trial < 8000; ++trial) {
    const std::string text = randomDrawing(random);
    SCOPED_TRACE(text);
    const auto [expected, closureInferred] = testing::parseByReference(text);
    const auto actual = DXFParser().parse(text);
    // Stops at the first mismatch, with the drawing printed by the trace.
    ASSERT_EQ(testing::describe(actual, closureInferred),
              testing::describe(expected, closureInferred));
    // Counted on the reference result. If nearly all drawings parsed to nothing, the comparison
    // would pass without testing much.
    withEntities += !expected.entities.empty();
    withLineTypes += !expected.lineTypes.empty();
    withUnits += expected.units.has_value();
  }
  // The random drawings reach every walk.
  EXPECT_GT(withEntities, 800) << withEntities;
  EXPECT_GT(withLineTypes, 10) << withLineTypes;
  EXPECT_GT(withUnits, 100) << withUnits;
}

}  // namespace
}  // namespace vf
