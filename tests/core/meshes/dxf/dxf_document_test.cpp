/*
 * Checks the DXF document model without parsing a file: entities are built directly, and their
 * bounds, unit codes, polyline bulges and point hashes are compared with values worked out by
 * hand. Bounds come back as an optional, which keeps an empty document apart from one whose only
 * entity has zero size.
 */
#include "core/meshes/dxf/dxf_document.h"

#include <gtest/gtest.h>

#include <limits>

namespace vf {
namespace {

// Exact comparison works because the expected coordinates are small whole numbers. Checking each
// axis separately makes a failure name the one that differs.
void expectPoint(const DXFPoint3D& actual, const DXFPoint3D& expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
  EXPECT_EQ(actual.z, expected.z);
}

TEST(DXFDocumentTest, EmptyDocumentHasNoBounds) {
  const DXFDocument document;
  EXPECT_TRUE(document.isEmpty());
  EXPECT_FALSE(document.bounds().has_value());
}

TEST(DXFDocumentTest, BoundsPerEntityKind) {
  struct Case {
    const char* name;
    std::vector<DXFEntity> entities;
    DXFPoint3D min, max;
  };
  // The expected boxes follow from the inputs: the arc from 10 to 20 degrees still gives 0 - 5 to
  // 0 + 5, and the circle about (1, 1) with radius 2 gives -1 to 3. In the last case the text adds
  // x 50 and y -20, while the line supplies the other two limits; 500 letters of height 100 add
  // nothing.
  const Case cases[] = {
      {"a single point has zero size", {DXFPoint{{1, 2, 3}}}, {1, 2, 3}, {1, 2, 3}},
      {"a single text has zero size", {DXFText{"label", {4, 5, 0}, 2.5, 0}}, {4, 5, 0}, {4, 5, 0}},
      {"an arc counts as its whole circle",
       {DXFArc{{0, 0, 0}, 5, 10, 20, "BYLAYER"}},
       {-5, -5, 0},
       {5, 5, 0}},
      {"circle axis points sit at the centre's z",
       {DXFCircle{{1, 1, 7}, 2, "BYLAYER"}},
       {-1, -1, 7},
       {3, 3, 7}},
      {"a spline's fit points win over its control points",
       {DXFSpline{{{-100, 0, 0}, {0, 0, 0}, {100, 100, 0}, {5, 5, 5}, {9, 9, 9}},
                  {{0, 0, 0}, {1, 2, 0}, {2, 1, 0}},
                  {},
                  {},
                  3,
                  false,
                  "BYLAYER"}},
       {0, 0, 0},
       {2, 2, 0}},
      {"without fit points the control points count",
       {DXFSpline{{{-1, 0, 0}, {1, 3, 0}}, {}, {}, {}, 3, false, "BYLAYER"}},
       {-1, 0, 0},
       {1, 3, 0}},
      {"bulges do not widen a polyline",
       {DXFPolyline({{0, 0, 0}, {2, 0, 0}}, {1, 0}, false, "BYLAYER")},
       {0, 0, 0},
       {2, 0, 0}},
      {"a far text widens the bounds by its insertion point only",
       {DXFLine{{0, 0, 0}, {1, 1, 0}, "BYLAYER"},
        DXFText{std::string(500, 'W'), {50, -20, 0}, 100, 0}},
       {0, -20, 0},
       {50, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DXFDocument document;
    document.entities = c.entities;
    const auto bounds = document.bounds();
    ASSERT_TRUE(bounds.has_value());
    expectPoint(bounds->min, c.min);
    expectPoint(bounds->max, c.max);
  }
}

TEST(DXFDocumentTest, BoundsCenter) {
  const DXFBounds bounds{{-2, 0, 1}, {4, 10, 3}};
  // Each coordinate is the midpoint of its axis: (-2 + 4) / 2 = 1, (0 + 10) / 2 = 5, (1 + 3) / 2 =
  // 2.
  expectPoint(bounds.center(), {1, 5, 2});
}

TEST(DXFDocumentTest, UnitsFromCodesAndTheirLabels) {
  // 25 and -1 lie just outside the accepted codes, of which 24 is the highest.
  EXPECT_FALSE(dxfUnits(25).has_value());
  EXPECT_FALSE(dxfUnits(-1).has_value());
  EXPECT_EQ(dxfUnits(4), DXFUnits::millimeters);
  EXPECT_EQ(rawValue(DXFUnits::usSurveyMiles), 24);
  struct Case {
    std::int64_t code;
    std::optional<std::string_view> label;
  };
  // Code 0 is a valid unit that has no label, so the missing value comes from shortLabel and not
  // from dxfUnits. Code 24 is usSurveyMiles, yet its label is plain "mi".
  const Case cases[] = {{0, std::nullopt}, {1, "in"},  {4, "mm"},  {11, "angstrom"},
                        {13, "um"},        {17, "Gm"}, {21, "ft"}, {22, "US in"},
                        {23, "yd"},        {24, "mi"}, {20, "pc"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(shortLabel(*dxfUnits(c.code)), c.label);
  }
}

TEST(DXFDocumentTest, PolylineKeepsOneBulgePerVertex) {
  const DXFPolyline mismatched({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0.5}, false, "BYLAYER");
  // A bulge list of the wrong length is dropped as a whole: the 0.5 is not kept for the first
  // vertex and padded.
  EXPECT_EQ(mismatched.bulges, (std::vector<double>{0, 0, 0}));
  const DXFPolyline matched({{0, 0, 0}, {1, 0, 0}}, {0.5, -1}, true, "DASHED");
  EXPECT_EQ(matched.bulges, (std::vector<double>{0.5, -1}));
  EXPECT_TRUE(matched.isClosed);
}

TEST(DXFDocumentTest, PointEqualityAndHashAgree) {
  const std::hash<DXFPoint3D> hash;
  EXPECT_EQ(DXFPoint3D(0, 0, 0), DXFPoint3D(-0.0, 0, 0));
  // 0.0 and -0.0 compare equal but differ in their bits. A hash of the raw bits would put equal
  // points in different buckets of an unordered container.
  EXPECT_EQ(hash({0, 0, 0}), hash({-0.0, 0, -0.0}));
  EXPECT_NE(DXFPoint3D(1, 2, 3), DXFPoint3D(1, 2, 4));
  // The same coordinates in reverse order; a hash that merely added or XORed the three would give
  // both points the same value.
  EXPECT_NE(hash({1, 2, 3}), hash({3, 2, 1}));
}

}  // namespace
}  // namespace vf
