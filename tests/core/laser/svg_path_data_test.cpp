#include "core/laser/svg_path_data.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/laser/detail/path_data_reader.h"

namespace vf {
namespace {

using scene::Vec2;
using Paths = std::vector<PathPolyline>;

void expectPaths(const Paths& actual, const Paths& expected, float tolerance = 1e-5f) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(actual[i].size(), expected[i].size()) << "sub-path " << i;
    for (std::size_t j = 0; j < expected[i].size(); ++j) {
      EXPECT_NEAR(actual[i][j].x, expected[i][j].x, tolerance)
          << "sub-path " << i << " point " << j;
      EXPECT_NEAR(actual[i][j].y, expected[i][j].y, tolerance)
          << "sub-path " << i << " point " << j;
    }
  }
}

bool allFinite(const Paths& paths) {
  for (const auto& path : paths) {
    for (const auto& p : path) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
  }
  return true;
}

TEST(SVGPathData, StraightCommandsAndRecovery) {
  struct Case {
    const char* data;
    Paths expected;
  };
  const Case cases[] = {
      // A close appends the start point once.
      {"M0 0 L10 0 L10 10 Z", {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}}},
      {"M0 0 L10 0 L0 0 Z", {{{0, 0}, {10, 0}, {0, 0}}}},
      // The first pair of a relative moveto is relative to (0, 0); later pairs chain as lines.
      {"m10 10 20 0 0 20 z", {{{10, 10}, {30, 10}, {30, 30}, {10, 10}}}},
      {"M1 1 l1 1 1 1", {{{1, 1}, {2, 2}, {3, 3}}}},
      {"M0 0 H10 V5 h-3 v-2", {{{0, 0}, {10, 0}, {10, 5}, {7, 5}, {7, 3}}}},
      // Tokenizer: a second "." and a "-" split numbers; an exponent keeps its sign.
      {"M1.5.5", {{{1.5f, 0.5f}}}},
      {"M-1-2", {{{-1, -2}}}},
      {"M1e-5,2E3", {{{1e-5f, 2000}}}},
      {"M+1 .5", {{{1, 0.5f}}}},
      // An incomplete group is dropped; leftover numbers are skipped.
      {"M10 10 L20", {{{10, 10}}}},
      {"M 1 2 3 4 5", {{{1, 2}, {3, 4}}}},
      // A path without a moveto starts with its first drawn point.
      {"L10 10 L20 20", {{{10, 10}, {20, 20}}}},
      // Drawing after a close without a moveto starts at the closed sub-path's start.
      {"M0 0 L10 0 Z L5 5", {{{0, 0}, {10, 0}, {0, 0}}, {{0, 0}, {5, 5}}}},
      {"M5 5 Z l1 1", {{{5, 5}}, {{5, 5}, {6, 6}}}},
      // Lone movetos stay one-point sub-paths.
      {"M1 1 M2 2", {{{1, 1}}, {{2, 2}}}},
      // Letters that are no command are ignored, with the numbers after them.
      {"M0 0 X 5 5 L1 1", {{{0, 0}, {1, 1}}}},
      {"M0 0 \xC3\xA9 7 L1 1", {{{0, 0}, {1, 1}}}},
      // Unicode white space separates (no-break space, em space).
      {"M0\xC2\xA0"
       "0 L1\xE2\x80\x83"
       "1",
       {{{0, 0}, {1, 1}}}},
      // "+" never splits: 1+2 is no number and ends the moveto.
      {"M1+2 3 L4 4", {{{4, 4}}}},
      // A number beyond the float range ends the group like any non-number.
      {"M0 0 L1e39 5 L2 2", {{{0, 0}, {2, 2}}}},
      // A point that overflows is left out.
      {"M0 0 L3e38 0 l3e38 0 L1 1", {{{0, 0}, {3e38f, 0}, {1, 1}}}},
      // Degenerate arcs: a zero radius is a line, equal end points add the end point.
      {"M0 0 A0 5 0 0 1 10 0", {{{0, 0}, {10, 0}}}},
      {"M3 4 A5 5 0 0 1 3 4", {{{3, 4}, {3, 4}}}},
      // Nothing usable.
      {"", {}},
      {" ,\t\n ", {}},
      {"10 20 30", {}},
      {"Z", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    expectPaths(parseSVGPathData(c.data), c.expected);
  }
}

TEST(SVGPathData, CubicCurvesTakeSixteenSamples) {
  const auto paths = parseSVGPathData("M0 0 C0 10 10 10 10 0");
  ASSERT_EQ(paths.size(), 1u);
  ASSERT_EQ(paths[0].size(), 17u);
  EXPECT_EQ(paths[0].back(), Vec2(10, 0));  // exactly the end point
  EXPECT_NEAR(paths[0][8].x, 5, 1e-5);
  EXPECT_NEAR(paths[0][8].y, 7.5, 1e-5);
  // S after C reflects the second control point (10, 10) about (10, 0) to (10, -10).
  const auto smooth = parseSVGPathData("M0 0 C0 10 10 10 10 0 S20 -10 20 0");
  ASSERT_EQ(smooth[0].size(), 33u);
  EXPECT_NEAR(smooth[0][24].x, 15, 1e-5);
  EXPECT_NEAR(smooth[0][24].y, -7.5, 1e-5);
  // S after a line uses the current point as its first control point.
  expectPaths(parseSVGPathData("M0 0 L5 0 S10 10 15 0"),
              parseSVGPathData("M0 0 L5 0 C5 0 10 10 15 0"));
}

TEST(SVGPathData, QuadraticCurvesAndSmoothReflection) {
  const auto paths = parseSVGPathData("M0 0 Q5 10 10 0 T20 0");
  ASSERT_EQ(paths[0].size(), 33u);
  EXPECT_NEAR(paths[0][8].y, 5, 1e-5);  // the Q bends up
  EXPECT_NEAR(paths[0][24].x, 15, 1e-5);
  EXPECT_NEAR(paths[0][24].y, -5, 1e-5);  // the T bends the other way: control (15, -10)
  // T after a line is straight.
  const auto straight = parseSVGPathData("M0 0 L5 0 T10 0");
  ASSERT_EQ(straight[0].size(), 18u);
  for (const auto& p : straight[0])
    EXPECT_EQ(p.y, 0);
}

TEST(SVGPathData, RepeatedSmoothGroupsReflectThePreviousGroup) {
  // The second group of one S reflects the first group's control point, as a new S would.
  expectPaths(parseSVGPathData("M0 0 L0 0 S10 10 10 0 20 -10 20 0"),
              parseSVGPathData("M0 0 L0 0 C0 0 10 10 10 0 C10 -10 20 -10 20 0"));
  expectPaths(parseSVGPathData("M0 0 L0 0 T10 10 20 0"),
              parseSVGPathData("M0 0 L0 0 Q0 0 10 10 Q20 20 20 0"));
  expectPaths(parseSVGPathData("M0 0 Q5 10 10 0 t10 0 10 0"),
              parseSVGPathData("M0 0 Q5 10 10 0 Q15 -10 20 0 Q25 10 30 0"));
}

void expectOnCircle(const PathPolyline& path, Vec2 centre, float radius) {
  for (const auto& p : path)
    EXPECT_NEAR(glm::length(p - centre), radius, 1e-4) << p.x << "," << p.y;
}

TEST(SVGPathData, ArcsFlattenOnTheEllipse) {
  const auto half = parseSVGPathData("M0 0 A5 5 0 0 1 10 0");
  ASSERT_EQ(half.size(), 1u);
  ASSERT_EQ(half[0].size(), 17u);
  expectOnCircle(half[0], {5, 0}, 5);
  EXPECT_NEAR(half[0][8].x, 5, 1e-4);
  EXPECT_NEAR(half[0][8].y, -5, 1e-4);
  EXPECT_EQ(parseSVGPathData("M0 0 A5 5 0 0 0 10 0")[0][8].y > 0, true);  // the other sweep

  // Radii too small for the end points are scaled up to just fit.
  const auto scaled = parseSVGPathData("M0 0 A1 1 0 0 1 10 0");
  ASSERT_EQ(scaled[0].size(), 17u);
  expectOnCircle(scaled[0], {5, 0}, 5);

  // Almost a full turn takes up to 32 points.
  const auto large = parseSVGPathData("M0 0 A5 5 0 1 1 0.5 0");
  EXPECT_GE(large[0].size(), 32u);
  EXPECT_LE(large[0].size(), 33u);

  // SVG arcs: negative radii count by their size, and flags may be written together.
  expectPaths(parseSVGPathData("M0 0 A-5 -5 0 0 1 10 0"), half);
  expectPaths(parseSVGPathData("M0 0 a5 5 0 0110 0"), parseSVGPathData("M0 0 a5 5 0 0 1 10 0"));
  expectPaths(parseSVGPathData("M0 0 a5 5 0 1 0 10 0"), parseSVGPathData("M0 0 a5 5 0 10 10 0"));
  // A flag that is not a flag ends the arc.
  expectPaths(parseSVGPathData("M0 0 A5 5 0 x 1 10 0"), {{{0, 0}}});
}

TEST(SVGPathData, HostileNumbersNeverStopTheParseOrReachThePoints) {
  const std::string digits(1'000'000, '7');
  const std::string cases[] = {
      "M" + digits + " 0 L1 1",
      "M0 0 A1e38 1e38 0 0 1 3e38 0",
      "M-3e38 -3e38 A3e38 3e38 45 1 1 3e38 3e38",
      "M0 0 A1e-38 1e-38 0 0 1 1e-38 0",
      "M3e38 3e38 C-3e38 -3e38 3e38 -3e38 -3e38 3e38",
      "M0 0 A5 5 1e38 0 1 10 0",
      "M0 0 l3e38 3e38 3e38 3e38 A5 5 0 0 1 1 1 Q1 1 2 2",
  };
  for (const auto& data : cases) {
    SCOPED_TRACE(data.substr(0, 60));
    EXPECT_TRUE(allFinite(parseSVGPathData(data)));
  }
  EXPECT_EQ(parseSVGPathData(cases[0]), (Paths{{{1, 1}}}));
}

TEST(SVGPathDataReader, Tokens) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"10-20", {"10", "-20"}},
      {"-1-2", {"-1", "-2"}},
      {"1e-5", {"1e-5"}},
      {"1.5.5", {"1.5", ".5"}},
      {"1..5", {"1.", ".5"}},
      {"1+2", {"1+2"}},
      {"M10,20L5e2z", {"M", "10", "20", "L", "5e2", "z"}},
      {"e5", {"e", "5"}},  // an exponent letter needs a number before it
      {"\xC3\xA9\xE2\x80\x83"
       "3",
       {"\xC3\xA9", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(detail::tokenizePathData(c.text), c.tokens);
  }
}

TEST(SVGPathDataReader, NumbersAndFlags) {
  std::vector<std::string> tokens{"1.", "5e", "-", "x", "0", "1", "2", "-3", "+0", "0110", "x"};
  std::size_t index = 0;
  EXPECT_EQ(detail::readPathNumber(tokens, index), 1.0f);
  EXPECT_FALSE(detail::readPathNumber(tokens, index));
  EXPECT_EQ(index, 1u);  // unchanged on failure
  index = 2;
  EXPECT_FALSE(detail::readPathPoint(tokens, index));
  EXPECT_EQ(index, 2u);
  index = 4;
  for (const bool expected : {false, true, true, true, false, false, true}) {
    EXPECT_EQ(detail::readPathFlag(tokens, index), expected) << index;
  }
  EXPECT_EQ(tokens[9], "10");  // what remains of "0110" after two flags
  EXPECT_EQ(detail::readPathNumber(tokens, index), 10.0f);
  EXPECT_FALSE(detail::readPathFlag(tokens, index));
}

}  // namespace
}  // namespace vf
