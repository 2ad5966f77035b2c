#include "core/meshes/dxf/dxf_tessellation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "tests/core/meshes/dxf/dxf_fixtures.h"

namespace vf {
namespace {

constexpr double kTolerance = 1e-9;

void expectNear(const DXFPoint3D& actual, const DXFPoint3D& expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(DXFTessellationTest, CirclesAreClosedRingsOf72Points) {
  const auto path = entityPath(DXFCircle{{1, 2, 3}, 2, "BYLAYER"});
  ASSERT_TRUE(path.has_value());
  EXPECT_TRUE(path->closed);
  ASSERT_EQ(path->points.size(), 72u);
  expectNear(path->points[0], {3, 2, 3});
  expectNear(path->points[18], {1, 4, 3});  // 90 degrees
  EXPECT_FALSE(entityPath(DXFCircle{{0, 0, 0}, 0, "BYLAYER"}).has_value());
}

TEST(DXFTessellationTest, ArcSweepsAndSegmentCounts) {
  struct Case {
    const char* name;
    double start, end;
    std::size_t segments;
    double sweep;  // degrees, counter-clockwise
  };
  const Case cases[] = {
      {"350 to 10 passes through 0", 350, 10, 48, 20},
      {"0 to 300 takes one segment per 5 degrees", 0, 300, 60, 300},
      {"equal start and end make a full turn", 45, 45, 72, 360},
      {"10 to 20", 10, 20, 48, 10},
      {"more than a turn is one turn", 0, 1e12, 72, 360},
      {"negative angles", -90, 0, 48, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DXFPoint3D centre{5, 5, 1};
    const auto path = entityPath(DXFArc{centre, 2, c.start, c.end, "BYLAYER"});
    ASSERT_TRUE(path.has_value());
    EXPECT_FALSE(path->closed);
    ASSERT_EQ(path->points.size(), c.segments + 1);
    const double step = c.sweep / static_cast<double>(c.segments);
    for (std::size_t k = 0; k <= c.segments; k += c.segments / 4) {
      const double a = (c.start + step * static_cast<double>(k)) * std::numbers::pi / 180;
      expectNear(path->points[k], {5 + 2 * std::cos(a), 5 + 2 * std::sin(a), 1}, 1e-6);
    }
  }
}

TEST(DXFTessellationTest, BulgeArcs) {
  // A bulge of 1 is a half circle turning counter-clockwise: below the chord going +x.
  const auto down = bulgeArcPoints({0, 0, 0}, {2, 0, 0}, 1);
  ASSERT_GE(down.size(), 9u);
  expectNear(down.front(), {0, 0, 0});
  expectNear(down.back(), {2, 0, 0});
  expectNear(down[down.size() / 2], {1, -1, 0});
  const auto up = bulgeArcPoints({0, 0, 0}, {2, 0, 0}, -1);
  expectNear(up[up.size() / 2], {1, 1, 0});
  // Steps of at most 5 degrees, at least 8; z runs linearly.
  EXPECT_EQ(down.size(), 37u);
  EXPECT_EQ(bulgeArcPoints({0, 0, 0}, {1, 0, 0}, 0.01).size(), 9u);
  const auto rising = bulgeArcPoints({0, 0, 0}, {2, 0, 4}, 1);
  EXPECT_NEAR(rising[rising.size() / 2].z, 2, kTolerance);

  // Degenerate chords and bulges, and a bulge so large that its centre is at infinity.
  EXPECT_TRUE(bulgeArcPoints({0, 0, 0}, {1e-10, 0, 0}, 1).empty());
  EXPECT_TRUE(bulgeArcPoints({0, 0, 0}, {1, 0, 0}, 1e-12).empty());
  EXPECT_TRUE(bulgeArcPoints({0, 0, 0}, {1, 0, 0}, 1e200).empty());
}

TEST(DXFTessellationTest, PolylinePaths) {
  // A closed square whose last vertex bulges back to the first by a half circle.
  const DXFPolyline square({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {0, 0, 0, 1}, true,
                           "BYLAYER");
  const auto path = entityPath(square);
  ASSERT_TRUE(path.has_value());
  EXPECT_TRUE(path->closed);
  // 4 vertices, then the 36 steps of the half circle from (0, 2) to (0, 0), whose end equals
  // the first point and is dropped.
  ASSERT_EQ(path->points.size(), 4u + 35u);
  expectNear(path->points[4 + 17], {-1, 1, 0}, 1e-9);

  // The same with a huge bulge is straight, with finite points.
  const DXFPolyline huge({{0, 0, 0}, {2, 0, 0}}, {1e200, 0}, false, "BYLAYER");
  const auto straight = entityPath(huge);
  ASSERT_TRUE(straight.has_value());
  EXPECT_EQ(straight->points.size(), 2u);

  EXPECT_EQ(bulgePoints(std::vector<DXFPoint3D>{{1, 1, 1}}, {}, true).size(), 1u);
  // A missing bulge counts as straight; a path over the point limit is not drawn.
  EXPECT_EQ(bulgePoints(square.vertices, std::vector<double>{}, false).size(), 4u);
  EXPECT_TRUE(bulgePoints(square.vertices, square.bulges, true, 10).empty());
  EXPECT_FALSE(entityPath(square, 10).has_value());
}

DXFSpline bezierSpline(std::size_t knotCount) {
  DXFSpline spline;
  spline.controlPoints = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
  spline.degree = 3;
  const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
  spline.knots.assign(knots, knots + knotCount);
  return spline;
}

TEST(DXFTessellationTest, RationalSplines) {
  const auto path = nurbsPoints(bezierSpline(8));
  ASSERT_TRUE(path.has_value());
  ASSERT_EQ(path->size(), 97u);  // max(64, 24 * 4) + 1
  expectNear(path->front(), {0, 0, 0});
  expectNear(path->back(), {4, 0, 0});
  // The cubic Bézier's midpoint: (P0 + 3 P1 + 3 P2 + P3) / 8.
  expectNear((*path)[48], {2, 1.5, 0});

  // Weights pull the curve when there is one per control point.
  auto weighted = bezierSpline(8);
  weighted.weights = {1, 10, 10, 1};
  EXPECT_GT((*nurbsPoints(weighted))[48].y, 1.5);
  weighted.weights = {1, 10};
  expectNear((*nurbsPoints(weighted))[48], {2, 1.5, 0});

  // Too few knots, an empty range or an absurd degree leave the rational form.
  EXPECT_FALSE(nurbsPoints(bezierSpline(7)).has_value());
  auto flat = bezierSpline(8);
  flat.knots = {0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(nurbsPoints(flat).has_value());
  auto absurd = bezierSpline(8);
  absurd.degree = std::int64_t{1} << 60;
  EXPECT_FALSE(nurbsPoints(absurd).has_value());
}

TEST(DXFTessellationTest, CatmullRomFallbacks) {
  // 7 knots: through the control points, 24 samples per segment.
  const auto fallback = splinePoints(bezierSpline(7));
  ASSERT_TRUE(fallback.has_value());
  ASSERT_EQ(fallback->size(), 3u * 24u + 1u);
  expectNear((*fallback)[24], {1, 2, 0});
  expectNear((*fallback)[48], {3, 2, 0});

  // Two fit points and too few knots: the straight path between them.
  DXFSpline two;
  two.fitPoints = {{0, 0, 0}, {5, 5, 0}};
  two.controlPoints = {{9, 9, 9}};
  EXPECT_EQ(*splinePoints(two), two.fitPoints);

  // A closed curve returns to its first point, which the path then drops.
  DXFSpline closed;
  closed.fitPoints = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  closed.degree = 1;
  closed.isClosed = true;
  const auto ring = entityPath(closed);
  ASSERT_TRUE(ring.has_value());
  EXPECT_TRUE(ring->closed);
  EXPECT_EQ(ring->points.size(), 3u * 10u);

  // Huge degrees sample at most 256 points per segment.
  auto absurd = closed;
  absurd.isClosed = false;
  absurd.degree = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(splinePoints(absurd)->size(), 2u * 256u + 1u);
  EXPECT_FALSE(splinePoints(absurd, 100).has_value());
}

TEST(DXFTessellationTest, SplinesDrawOnOneSharedWorkBudget) {
  // A cubic Bézier costs 97 samples of 4 × 4 basis values.
  constexpr double kBezierWork = 97 * 4 * 4;
  const DXFEntity bezier = bezierSpline(8);
  DXFSplineBudget budget{2 * kBezierWork};
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(entityPath(bezier, kMaxDXFPathPoints, &budget)->points.size(), 97u);
  EXPECT_EQ(budget.remainingWork, 0);
  EXPECT_FALSE(budget.exhausted);
  // With nothing left the curve runs through the control points instead, spending nothing.
  EXPECT_EQ(entityPath(bezier, kMaxDXFPathPoints, &budget)->points.size(), 3u * 24u + 1u);
  EXPECT_TRUE(budget.exhausted);

  // A spline refused for its path size spends nothing either.
  DXFSplineBudget roomy{kBezierWork};
  EXPECT_EQ(splinePoints(bezierSpline(8), 80, &roomy)->size(), 3u * 24u + 1u);
  EXPECT_EQ(roomy.remainingWork, kBezierWork);
  EXPECT_FALSE(roomy.exhausted);
}

// The basis exactly as defined: the recursion on the whole knot array.
double referenceBasis(double t, std::size_t i, std::size_t p, const std::vector<double>& k,
                      bool last) {
  if (p == 0) {
    if (k[i] <= t && t < k[i + 1]) return 1;
    return last && k[i] <= t && t <= k[i + 1] && t == k.back() ? 1 : 0;
  }
  const double a = k[i + p] - k[i];
  const double b = k[i + p + 1] - k[i + 1];
  const double left = a == 0 ? 0 : (t - k[i]) / a * referenceBasis(t, i, p - 1, k, last);
  const double right =
      b == 0 ? 0 : (k[i + p + 1] - t) / b * referenceBasis(t, i + 1, p - 1, k, last);
  return left + right;
}

// The curve sampled at `m` + 1 evenly spaced parameters from the first to the last valid knot.
std::vector<DXFPoint3D> referenceNurbs(const DXFSpline& s, std::size_t m) {
  const std::size_t n = s.controlPoints.size();
  const auto p = static_cast<std::size_t>(std::max<std::int64_t>(1, s.degree));
  const double t0 = s.knots[p], t1 = s.knots[n];
  std::vector<DXFPoint3D> points;
  for (std::size_t step = 0; step <= m; ++step) {
    const double t = t0 + (static_cast<double>(step) / static_cast<double>(m)) * (t1 - t0);
    double sw = 0, x = 0, y = 0, z = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double w = referenceBasis(t, i, p, s.knots, step == m) *
                       (s.weights.size() == n ? s.weights[i] : 1.0);
      sw += w;
      x += w * s.controlPoints[i].x;
      y += w * s.controlPoints[i].y;
      z += w * s.controlPoints[i].z;
    }
    if (std::abs(sw) > 1e-12) points.push_back({x / sw, y / sw, z / sw});
  }
  return points;
}

TEST(DXFTessellationTest, SpanEvaluationMatchesTheDefinition) {
  // Samples drawn for 2 to 8 control points: 64 steps at least, else 24 per control point.
  const std::size_t kSteps[] = {0, 0, 64, 72, 96, 120, 144, 168, 192};
  std::mt19937 random(20261221);
  std::uniform_real_distribution<double> coordinate(-10, 10);
  std::uniform_int_distribution<int> small(0, 3);
  int compared = 0;
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    DXFSpline spline;
    const std::size_t n = 2 + static_cast<std::size_t>(random() % 7);  // 2 … 8
    spline.degree = static_cast<std::int64_t>(random() % 5);           // 0 … 4
    const auto p = static_cast<std::size_t>(std::max<std::int64_t>(1, spline.degree));
    for (std::size_t i = 0; i < n; ++i)
      spline.controlPoints.push_back({coordinate(random), coordinate(random), coordinate(random)});
    if (random() % 2) {
      for (std::size_t i = 0; i < n; ++i)
        spline.weights.push_back(0.5 + small(random));
    }
    // Clamped, uniform (unclamped), repeated, extra and decreasing knots.
    const std::size_t knotCount = n + p + 1 + static_cast<std::size_t>(small(random) == 0);
    double knot = 0;
    const int kind = trial % 4;
    for (std::size_t i = 0; i < knotCount; ++i) {
      if (kind == 0) {
        spline.knots.push_back(i <= p ? 0.0 : i >= n ? 1.0 : static_cast<double>(i - p) / (n - p));
      } else if (kind == 1) {
        spline.knots.push_back(static_cast<double>(i));
      } else if (kind == 2) {
        knot += static_cast<double>(small(random) == 0 ? 0 : 1);
        spline.knots.push_back(knot);
      } else {
        spline.knots.push_back(static_cast<double>(small(random)));
      }
    }
    const auto expected = referenceNurbs(spline, kSteps[n]);
    const auto actual = nurbsPoints(spline);
    const bool expectPath = expected.size() >= 2 && spline.knots[p] < spline.knots[n];
    ASSERT_EQ(actual.has_value(), expectPath);
    if (!actual) continue;
    ASSERT_EQ(actual->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      expectNear((*actual)[i], expected[i], 1e-12);
    for (double t : {spline.knots[p], spline.knots[n], 0.37}) {
      for (std::size_t i = 0; i < n; ++i) {
        EXPECT_DOUBLE_EQ(bsplineBasis(t, static_cast<std::int64_t>(i), static_cast<std::int64_t>(p),
                                      spline.knots, true),
                         referenceBasis(t, i, p, spline.knots, true));
      }
    }
    ++compared;
  }
  EXPECT_GT(compared, 200);
  // Outside the array or the degree range the basis is 0.
  const std::vector<double> knots{0, 0, 1, 1};
  EXPECT_EQ(bsplineBasis(0.5, 3, 1, knots, false), 0);
  EXPECT_EQ(bsplineBasis(0.5, 0, 99, knots, false), 0);
  EXPECT_EQ(bsplineBasis(0.5, -1, 1, knots, false), 0);
}

TEST(DXFTessellationTest, PointsAndTextsHaveNoPath) {
  EXPECT_FALSE(entityPath(DXFPoint{{1, 1, 1}}).has_value());
  EXPECT_FALSE(entityPath(DXFText{"x", {0, 0, 0}, 1, 0}).has_value());
  const auto line = entityPath(DXFLine{{0, 0, 0}, {0, 0, 0}, "BYLAYER"});
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->points.size(), 2u);
}

}  // namespace
}  // namespace vf
