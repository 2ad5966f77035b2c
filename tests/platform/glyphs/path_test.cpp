#include "platform/glyphs/path.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

namespace vf::glyphs {
namespace {

// Distance from p to the nearest point of a closed polygon's edges.
double distanceToPolygon(const Contour& polygon, Point2 p) {
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    const Point2 ab = b - a;
    const double t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0, 1.0);
    best = std::min(best, glm::length(p - (a + t * ab)));
  }
  return best;
}

TEST(Path, FlattenedCurvesStayWithinTheFlatness) {
  struct Case {
    const char* name;
    double flatness;
  };
  for (const Case c : {Case{"coarse", 2.0}, Case{"fine", 0.05}, Case{"very fine", 0.005}}) {
    SCOPED_TRACE(c.name);
    Path path;
    path.moveTo({0, 0});
    path.quadTo({50, 100}, {100, 0});
    path.cubicTo({100, -80}, {0, -80}, {0, 0});
    const auto contours = path.flatten(c.flatness);
    ASSERT_EQ(contours.size(), 1u);
    // Sample the true curves; every sample lies within the flatness of the polygon.
    for (int i = 0; i <= 200; ++i) {
      const double t = i / 200.0, u = 1 - t;
      const Point2 q = u * u * Point2{0, 0} + 2 * u * t * Point2{50, 100} + t * t * Point2{100, 0};
      const Point2 k = u * u * u * Point2{100, 0} + 3 * u * u * t * Point2{100, -80} +
                       3 * u * t * t * Point2{0, -80} + t * t * t * Point2{0, 0};
      EXPECT_LE(distanceToPolygon(contours[0], q), c.flatness * 1.01 + 1e-9);
      EXPECT_LE(distanceToPolygon(contours[0], k), c.flatness * 1.01 + 1e-9);
    }
  }
}

TEST(Path, CurveSegmentsAreCappedAndBadFlatnessUsesTheDefault) {
  Path path;
  path.moveTo({0, 0});
  path.quadTo({5e6, 1e7}, {1e7, 0});
  EXPECT_LE(path.flatten(1e-9)[0].size(), std::size_t{Path::kMaxCurveSegments + 1});
  for (const double bad : {0.0, -1.0, std::nan("")}) {
    EXPECT_EQ(path.flatten(bad)[0].size(), path.flatten(kDefaultFlatness)[0].size());
  }
  EXPECT_EQ(effectiveFlatness(0.2), 0.2);
  EXPECT_EQ(effectiveFlatness(std::numeric_limits<double>::infinity()), kDefaultFlatness);
}

TEST(Path, SubpathsDegenerateAndNonFinitePoints) {
  const double nan = std::nan("");
  Path path;
  path.lineTo({1, 1});  // no current point: starts the sub-path at (1, 1)
  path.lineTo({2, 1});
  path.lineTo({2, 1});  // repeated point dropped
  path.lineTo({nan, 5});
  path.lineTo({2, 2});
  path.close();
  path.lineTo({0, 5});  // after close: a new sub-path from the closed one's start
  path.lineTo({0, 6});
  path.moveTo({9, 9});  // a lone point gives no polygon
  path.moveTo({0, 0});
  path.lineTo({1, 0});  // two points give no polygon either
  const auto contours = path.flatten(0.5);
  ASSERT_EQ(contours.size(), 2u);
  EXPECT_EQ(contours[0], (Contour{{1, 1}, {2, 1}, {2, 2}}));
  EXPECT_EQ(contours[1], (Contour{{1, 1}, {0, 5}, {0, 6}}));
}

TEST(Path, FromPolylinesClosesEachAndDropsTheRepeatedEnd) {
  const std::vector<std::vector<Point2>> polylines{{{0, 0}, {4, 0}, {4, 4}, {0, 0}}, {}};
  const auto contours = Path::fromPolylines(polylines).flatten(1);
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_EQ(contours[0], (Contour{{0, 0}, {4, 0}, {4, 4}}));
  EXPECT_TRUE(Path::fromPolylines({}).empty());
}

}  // namespace
}  // namespace vf::glyphs
