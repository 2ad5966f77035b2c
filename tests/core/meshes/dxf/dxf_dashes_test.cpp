#include "core/meshes/dxf/dxf_dashes.h"

#include <gtest/gtest.h>

#include "tests/core/meshes/dxf/dxf_fixtures.h"

namespace vf {
namespace {

std::map<std::string, DXFLineType> table(std::vector<double> pattern) {
  return {{"CENTER2", DXFLineType{"CENTER2", std::move(pattern)}}};
}

TEST(DXFDashesTest, PatternsOfLineTypeNames) {
  struct Case {
    const char* name;
    std::map<std::string, DXFLineType> lineTypes;
    std::optional<std::vector<double>> pattern;
  };
  const Case cases[] = {
      {"CONTINUOUS", table({1, -1}), std::nullopt},
      {"ByLayer", {}, std::nullopt},
      {"BYBLOCK", {}, std::nullopt},
      {"", {}, std::nullopt},
      {"myDash", {}, std::vector<double>{0.5, 0.25}},
      {"HIDDEN", {}, std::nullopt},
      // Signs dropped, dots (zeros) and crumbs of 1e-6 or less left out.
      {"center2", table({0.5, -0.25, 0, -0.25, 1e-6}), std::vector<double>{0.5, 0.25, 0.25}},
      // An entry without usable elements falls back to the name rule.
      {"CENTER2", table({0, 0}), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dashPattern(c.name, c.lineTypes), c.pattern);
  }
  EXPECT_EQ(dashPattern("DASHDOT", {{"DASHDOT", DXFLineType{"DASHDOT", {0}}}}),
            (std::vector<double>{0.5, 0.25}));
}

// Dashes as (start x, end x) along the x axis.
std::vector<std::pair<double, double>> spans(const std::vector<DXFDashSegment>& segments) {
  std::vector<std::pair<double, double>> xs;
  for (const auto& [a, b] : segments)
    xs.emplace_back(a.x, b.x);
  return xs;
}

void expectSpans(const std::vector<DXFDashSegment>& segments,
                 const std::vector<std::pair<double, double>>& expected) {
  const auto actual = spans(segments);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].first, expected[i].first, 1e-9) << i;
    EXPECT_NEAR(actual[i].second, expected[i].second, 1e-9) << i;
  }
}

TEST(DXFDashesTest, TheDashStateRunsAcrossPieces) {
  const std::vector<double> pattern{0.5, 0.25};
  // A 0.3 piece then a 0.4 piece: a dash of 0.3, a dash of 0.2 at the start of the second
  // piece, then a gap of 0.2.
  expectSpans(
      dashSegments(std::vector<DXFPoint3D>{{0, 0, 0}, {0.3, 0, 0}, {0.7, 0, 0}}, false, pattern),
      {{0, 0.3}, {0.3, 0.5}});
  // Two cycles and a bit along 1.8, then the closing piece back.
  expectSpans(dashSegments(std::vector<DXFPoint3D>{{0, 0, 0}, {1.8, 0, 0}}, false, pattern),
              {{0, 0.5}, {0.75, 1.25}, {1.5, 1.8}});
  // A zero-length piece changes nothing.
  expectSpans(
      dashSegments(std::vector<DXFPoint3D>{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, false, pattern),
      {{0, 0.5}, {0.75, 1}});
  // The closing piece is walked when closed: 1 forward (dash 0.5, gap 0.25, dash 0.25), back.
  const auto closed = dashSegments(std::vector<DXFPoint3D>{{0, 0, 0}, {1, 0, 0}}, true, pattern);
  expectSpans(closed, {{0, 0.5}, {0.75, 1}, {1, 0.75}, {0.5, 0}});
}

TEST(DXFDashesTest, OddPatternsSwapDashesAndGapsEachPass) {
  // 0.1 drawn, 0.2 blank, 0.3 drawn; then 0.1 blank, 0.2 drawn, 0.3 blank.
  expectSpans(
      dashSegments(std::vector<DXFPoint3D>{{0, 0, 0}, {1.2, 0, 0}}, false, {{0.1, 0.2, 0.3}}),
      {{0, 0.1}, {0.3, 0.6}, {0.7, 0.9}});
}

TEST(DXFDashesTest, DegenerateInputs) {
  EXPECT_TRUE(dashSegments(std::vector<DXFPoint3D>{{0, 0, 0}}, true, {{1.0}}).empty());
  EXPECT_TRUE(dashSegments(std::vector<DXFPoint3D>{{0, 0, 0}, {1, 0, 0}}, false, {}).empty());
  EXPECT_TRUE(
      dashSegments(std::vector<DXFPoint3D>{{0, 0, 0}, {0, 0, 1e-10}}, false, {{0.5}}).empty());
  // A walk ends at its step limit however long the piece: this one would take 1.3e17 steps,
  // and past 1e16 a step of 0.5 no longer moves it at all.
  const auto stuck =
      dashSegments(std::vector<DXFPoint3D>{{1e17, 0, 0}, {2e17, 0, 0}}, false, {{0.5, 0.25}}, 1000);
  EXPECT_EQ(stuck.size(), 500u);
  EXPECT_DOUBLE_EQ(dashedPathLength(std::vector<DXFPoint3D>{{0, 0, 0}, {3, 4, 0}}, true), 10);
}

}  // namespace
}  // namespace vf
