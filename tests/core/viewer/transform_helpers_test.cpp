/*
 * Covers the helpers around 4x3 transform rows: the identity check, the conversion to a glm matrix
 * and the debug texts, along with centroids, box corners and the text form of the transform
 * source. The row layout ties them together: three linear rows come first and the translation row
 * last.
 */
#include "core/viewer/transform_helpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace vf {
namespace {

// The translation is not zero on purpose, so each identity case below also shows that it is
// ignored.
constexpr TransformRows kIdentity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 6, 7}}};

TEST(TransformHelpersTest, Centroid) {
  const std::vector<glm::vec2> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  // The mean of each coordinate is (0 + 2 + 2 + 0) / 4 = 1. An empty list gives the origin instead
  // of a division by zero.
  EXPECT_EQ(centroid(square), glm::vec2(1, 1));
  EXPECT_EQ(centroid({}), glm::vec2(0, 0));
}

TEST(TransformHelpersTest, ApproximateIdentityLooksOnlyAtTheLinearPart) {
  struct Case {
    const char* what;
    std::size_t row, column;
    double value;
    bool expected;
  };
  // Each case overwrites one cell of the identity. The deviation must be strictly below the
  // tolerance of 1e-6: 5e-7 passes, while 1e-6 itself does not.
  const Case cases[] = {
      {"identity with a translation row", 0, 0, 1.0, true},
      {"diagonal above 1 by twice the tolerance", 1, 1, 1 + 2e-6, false},
      {"off-diagonal at minus half the tolerance", 0, 2, -5e-7, true},
      {"off-diagonal exactly at the tolerance (strict)", 2, 1, 1e-6, false},
      {"translation row ignored", 3, 0, 1e9, true},
  };
  for (const auto& c : cases) {
    // A fresh copy per case keeps one case's change out of the next.
    auto rows = kIdentity;
    rows[c.row][c.column] = c.value;
    EXPECT_EQ(isApproximatelyIdentity(rows, 1e-6), c.expected) << c.what;
  }
}

TEST(TransformHelpersTest, RowsBecomeColumns) {
  // Row i of the input becomes column i of the matrix. The fourth row gets w = 1, so a point at
  // the origin moves to (10, 20, 30).
  const auto translate = makeTransformMatrix({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 20, 30}}});
  EXPECT_EQ(translate * glm::vec4(0, 0, 0, 1), glm::vec4(10, 20, 30, 1));
  // Multiplying by the x axis picks out the first column, which is the first input row, with w =
  // 0.
  const auto rotate = makeTransformMatrix({{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}}});
  EXPECT_EQ(rotate * glm::vec4(1, 0, 0, 0), glm::vec4(0, 1, 0, 0));
  // Numbers are rounded to single precision.
  const auto precise = makeTransformMatrix({{{0.1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}});
  EXPECT_EQ(precise[0][0], 0.1f);
}

TEST(TransformHelpersTest, BoxCornersVaryXFastest) {
  // The index works as three bits: bit 0 picks the maximum x, bit 1 the maximum y and bit 2 the
  // maximum z. Index 4 is therefore (0, 0, 3).
  const auto corners = boundingBoxCorners({0, 0, 0}, {1, 2, 3});
  EXPECT_EQ(corners[0], glm::vec3(0, 0, 0));
  EXPECT_EQ(corners[1], glm::vec3(1, 0, 0));
  EXPECT_EQ(corners[2], glm::vec3(0, 2, 0));
  EXPECT_EQ(corners[4], glm::vec3(0, 0, 3));
  EXPECT_EQ(corners[7], glm::vec3(1, 2, 3));
}

TEST(TransformHelpersTest, DebugStrings) {
  EXPECT_EQ(matrixDebugString(glm::mat4(1.0f)),
            "[[1.000,0.000,0.000,0.000],[0.000,1.000,0.000,0.000],[0.000,0.000,1.000,0.000],"
            "[0.000,0.000,0.000,1.000]]");
  glm::mat4 translation(1.0f);
  // glm indexes columns first, but the text is written row by row, so the translation appears as
  // the last number of the first three printed rows.
  translation[3] = glm::vec4(10, 20, 30, 1);
  EXPECT_EQ(matrixDebugString(translation),
            "[[1.000,0.000,0.000,10.000],[0.000,1.000,0.000,20.000],[0.000,0.000,1.000,30.000],"
            "[0.000,0.000,0.000,1.000]]");
  EXPECT_EQ(matrixDebugString(std::nullopt), "nil");

  // printf rounding of the stored binary value: 1.0005 and 0.1235 lie just below the half,
  // 0.0625 is an exact tie (to even); small negatives keep their sign; 1e6 prints in full.
  EXPECT_EQ(matrixRowsDebugString(TransformRows{
                {{1.0005, -0.0001, 1e6}, {0.1235, -0.0, 0.0625}, {0, 0, 1}, {9, 9, 9}}}),
            "[[1.000,-0.000,1000000.000],[0.123,-0.000,0.062],[0.000,0.000,1.000]]");
  // The rows variant prints only the linear part, which is why the 9, 9, 9 row is absent from the
  // text expected above.
  EXPECT_EQ(matrixRowsDebugString(std::nullopt), "nil");
}

TEST(TransformHelpersTest, TransformSourceText) {
  for (const auto source :
       {TransformSource::buildOnly, TransformSource::buildOnlyWithAssembleMetadata}) {
    EXPECT_EQ(transformSourceFromString(toString(source)), source);
  }
  EXPECT_EQ(toString(TransformSource::buildOnlyWithAssembleMetadata),
            "buildOnlyWithAssembleMetadata");
  // Matching is case-sensitive; this text differs from a valid one only in its first letter.
  EXPECT_EQ(transformSourceFromString("BuildOnly"), std::nullopt);
}

}  // namespace
}  // namespace vf
