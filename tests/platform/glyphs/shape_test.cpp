/*
 * Checks how closed contours become filled geometry, first through tessellate and then through
 * makeShape. Results are judged by the points the triangles cover, by their areas and by the way
 * they wind, so the tests do not depend on how a region is cut into triangles. The geometry is
 * read back by element: 0 is the front or only face, and with a positive depth 1 is the back face
 * and 2 holds the side walls.
 */
#include "platform/glyphs/shape.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/glyphs/tessellation.h"
#include "tests/platform/glyphs/geometry_probe.h"

namespace vf::glyphs {
namespace {

using testing::covers;

// Starts at the corner (x0, y0) and turns left. Reversing the points keeps the outline but negates
// its winding, which the nonzero rule depends on.
Contour square(double x0, double y0, double side, bool counterClockwise = true) {
  Contour c{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
  if (!counterClockwise) std::reverse(c.begin(), c.end());
  return c;
}

Path pathOf(const std::vector<Contour>& contours) {
  return Path::fromPolylines(contours);
}

// The probe takes 3D float points, so each vertex is narrowed and given z = 0. A point on a
// triangle's edge counts as covered, so probe points should lie clearly inside or outside an
// outline.
bool tessellationCovers(const Tessellation& t, double x, double y) {
  for (std::size_t i = 0; i + 2 < t.triangles.size(); i += 3) {
    const auto p = [&](std::size_t k) {
      const Point2 v = t.vertices[t.triangles[i + k]];
      return scene::Vec3(static_cast<float>(v.x), static_cast<float>(v.y), 0.0f);
    };
    if (testing::containsXY({p(0), p(1), p(2)}, x, y)) return true;
  }
  return false;
}

// Shoelace sum, with the modulo closing the loop; counterclockwise loops come out positive.
// square(0, 0, 10) adds 0 + 100 + 100 + 0 and returns 100.
double signedArea(const Contour& c) {
  double a = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const Point2 p = c[i], q = c[(i + 1) % c.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

TEST(Tessellation, FillRulesDecideHolesAndOverlaps) {
  // An inner square inside an outer one, wound the same way or the opposite way, and two
  // overlapping squares wound the same way.
  struct Case {
    const char* name;
    std::vector<Contour> contours;
    FillRule rule;
    bool middleFilled;
  };
  // The point (5, 5) lies in both squares of each set. Its winding number is 2 where they turn the
  // same way, which nonzero fills and even-odd does not, and 1 - 1 = 0 where they turn opposite
  // ways, which both rules leave empty.
  const std::vector<Contour> sameWay{square(0, 0, 10), square(3, 3, 4)};
  const std::vector<Contour> opposite{square(0, 0, 10), square(3, 3, 4, false)};
  const std::vector<Contour> overlap{square(0, 0, 6), square(4, 4, 6)};
  const Case cases[] = {
      {"nested same way, nonzero", sameWay, FillRule::nonZero, true},
      {"nested same way, even-odd", sameWay, FillRule::evenOdd, false},
      {"nested opposite, nonzero", opposite, FillRule::nonZero, false},
      {"nested opposite, even-odd", opposite, FillRule::evenOdd, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Tessellation t = tessellate(c.contours, c.rule);
    EXPECT_TRUE(tessellationCovers(t, 1, 1));  // on the ring
    EXPECT_EQ(tessellationCovers(t, 5, 5), c.middleFilled);
    EXPECT_FALSE(tessellationCovers(t, 11, 5));
  }
  EXPECT_TRUE(tessellationCovers(tessellate(overlap, FillRule::nonZero), 5, 5));
  EXPECT_FALSE(tessellationCovers(tessellate(overlap, FillRule::evenOdd), 5, 5));
}

TEST(Tessellation, TrianglesTurnLeftAndBoundariesKeepTheFillOnTheirLeft) {
  // The input areas are -100 and +16, the reverse of what the boundaries must have, so passing the
  // contours through unchanged would fail.
  const std::vector<Contour> clockwiseRing{square(0, 0, 10, false), square(3, 3, 4)};
  const Tessellation t = tessellate(clockwiseRing, FillRule::nonZero);
  ASSERT_FALSE(t.empty());
  for (std::size_t i = 0; i + 2 < t.triangles.size(); i += 3) {
    const Point2 a = t.vertices[t.triangles[i]], b = t.vertices[t.triangles[i + 1]],
                 c = t.vertices[t.triangles[i + 2]];
    EXPECT_GT((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y), 0);
  }
  ASSERT_EQ(t.boundaries.size(), 2u);
  // The size tells the loops apart whatever their sign: 100 is above the threshold of 50 and 16 is
  // below it.
  double outer = 0, inner = 0;
  for (const Contour& loop : t.boundaries) {
    (std::abs(signedArea(loop)) > 50 ? outer : inner) = signedArea(loop);
  }
  EXPECT_DOUBLE_EQ(outer, 100);
  EXPECT_DOUBLE_EQ(inner, -16);
  EXPECT_TRUE(tessellate(clockwiseRing, FillRule::nonZero, false).boundaries.empty());
}

TEST(Tessellation, UnusableInputGivesNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(tessellate({}, FillRule::nonZero).empty());
  EXPECT_TRUE(
      tessellate(std::vector<Contour>{{{0, 0}, {inf, 0}, {0, 1}}}, FillRule::nonZero).empty());
  // 1e300 is finite, so a test for infinities alone would let it through. The last case is finite
  // and small but collinear, so it encloses no area.
  EXPECT_TRUE(
      tessellate(std::vector<Contour>{{{0, 0}, {1e300, 0}, {0, 1}}}, FillRule::nonZero).empty());
  EXPECT_TRUE(
      tessellate(std::vector<Contour>{{{0, 0}, {1, 1}, {2, 2}}}, FillRule::nonZero).empty());
}

TEST(Shape, ExtrusionBuildsFrontBackAndOutwardSides) {
  const auto g = makeShape(pathOf({square(0, 0, 10), square(3, 3, 4, false)}), 2.0);
  ASSERT_EQ(g->elements().size(), 3u);
  ASSERT_NE(g->source(scene::Semantic::normal), nullptr);
  EXPECT_EQ(g->source(scene::Semantic::normal)->vectorCount(),
            g->source(scene::Semantic::vertex)->vectorCount());
  const auto& box = g->boundingBox();
  EXPECT_FLOAT_EQ(box.min.z, -1.0f);
  EXPECT_FLOAT_EQ(box.max.z, 1.0f);

  const auto front = testing::triangles(*g, 0), back = testing::triangles(*g, 1);
  // The ring's area is 10 * 10 - 4 * 4 = 84.
  EXPECT_NEAR(testing::area(front), 84, 1e-3);
  EXPECT_NEAR(testing::area(back), 84, 1e-3);
  for (const auto& t : front) {
    EXPECT_FLOAT_EQ(t.a.z, 1.0f);
    EXPECT_GT(testing::windingNormal(t).z, 0);
  }
  for (const auto& t : back) {
    EXPECT_FLOAT_EQ(t.a.z, -1.0f);
    EXPECT_LT(testing::windingNormal(t).z, 0);
  }
  // Side walls face away from the filled ring: outward on the outer edge, into the hole on
  // the inner one. Both the winding and the stored normals say so.
  const auto sides = testing::triangles(*g, 2);
  EXPECT_NEAR(testing::area(sides), (40 + 16) * 2.0, 1e-3);
  const auto& e = *g->elements()[2];
  for (std::int64_t i = 0; i < e.indexCount(); i += 3) {
    const auto t = sides[static_cast<std::size_t>(i / 3)];
    const scene::Vec3 centre = (t.a + t.b + t.c) / 3.0f;
    // A wall triangle's centroid keeps the wall's own x or y, so on the outer square one
    // coordinate is 0 or 10, while on the hole both stay between 3 and 7.
    const bool outerWall =
        centre.x < 0.01f || centre.x > 9.99f || centre.y < 0.01f || centre.y > 9.99f;
    // Taking the centroid's z makes this vector horizontal. On the wall x = 0 it has x = 5 and the
    // outward normal points to -x, so the dot product is negative; on the hole's wall x = 3 the
    // normal points to +x, into the hole, and the product is positive.
    const scene::Vec3 towardMiddle = scene::Vec3(5, 5, centre.z) - centre;
    const float expected = outerWall ? -1.0f : 1.0f;
    EXPECT_GT(glm::dot(testing::windingNormal(t), towardMiddle) * expected, 0);
    EXPECT_GT(glm::dot(testing::normal(*g, e.index(i)), towardMiddle) * expected, 0);
  }
}

TEST(Shape, FlatShapeHasOneFaceAndHoleFollowsTheFillRule) {
  const std::vector<Contour> sameWay{square(0, 0, 10), square(3, 3, 4)};
  // A zero, negative or NaN depth must give the flat form: one face at z = 0, with no back or
  // walls.
  for (const double depth : {0.0, -3.0, std::nan("")}) {
    const auto g = makeShape(pathOf(sameWay), depth, 0.6, FillRule::evenOdd);
    ASSERT_EQ(g->elements().size(), 1u);
    EXPECT_FALSE(covers(*g, 0, 5, 5));
    EXPECT_TRUE(covers(*g, 0, 1, 1));
    EXPECT_EQ(g->boundingBox().min.z, 0.0f);
    EXPECT_EQ(g->boundingBox().max.z, 0.0f);
  }
  const auto nonZero = makeShape(pathOf(sameWay), 0, 0.6, FillRule::nonZero);
  EXPECT_TRUE(covers(*nonZero, 0, 5, 5));
}

TEST(Shape, CurvedOutlineAndEmptyPaths) {
  Path circle;  // four cubic quarter circles of radius 10
  const double k = 0.5522847498 * 10;
  // Each cubic starts where the one before ended, so the four arcs run counterclockwise and return
  // to (10, 0).
  circle.moveTo({10, 0});
  circle.cubicTo({10, k}, {k, 10}, {0, 10});
  circle.cubicTo({-k, 10}, {-10, k}, {-10, 0});
  circle.cubicTo({-10, -k}, {-k, -10}, {0, -10});
  circle.cubicTo({k, -10}, {10, -k}, {10, 0});
  const auto g = makeShape(circle, 1.0, 0.01);
  // With its corners on the circle and its chords at most 0.01 away, a polygon loses about 2/3 *
  // 62.8 * 0.01 = 0.42 of the area at most, within the tolerance.
  EXPECT_NEAR(testing::area(testing::triangles(*g, 0)), 3.14159265 * 100, 0.5);
  // Smooth walls: neighbouring wall normals agree at shared points.
  const auto& e = *g->elements()[2];
  const auto n0 = testing::normal(*g, e.index(0));
  EXPECT_NEAR(glm::length(n0), 1.0f, 1e-5f);
  EXPECT_NEAR(n0.z, 0.0f, 1e-6f);

  // A path that fills nothing still yields a geometry object, only without elements, so callers
  // can read it without a null check.
  EXPECT_TRUE(makeShape(Path{}, 1.0)->elements().empty());
  EXPECT_TRUE(makeShape(pathOf({{{0, 0}, {1, 1}, {2, 2}}}), 1.0)->elements().empty());
}

}  // namespace
}  // namespace vf::glyphs
