#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/meshes/ply/asc_parser.h"

namespace vf {
namespace {

using Layout = ASCColumnLayout;

std::array<float, 3> position(const ASCPoint& p) {
  return {p.x, p.y, p.z};
}
std::array<float, 3> color(const ASCPoint& p) {
  return {p.r, p.g, p.b};
}
std::array<float, 3> normal(const ASCPoint& p) {
  return {p.nx, p.ny, p.nz};
}

TEST(ASCParserTest, FieldSeparators) {
  struct Row {
    const char* line;
    std::size_t points;
  };
  const Row rows[] = {
      {"1 2 3", 1},
      {"1,2,3", 1},
      {"1, 2, 3", 1},
      {"  1   2  3  ", 1},
      {"1\t2\t3", 1},  // tab-separated exports are read like space-separated
                       // ones
      {"1,,2,,3", 1},
      {"\t1 \t2\t 3\t", 1},
      {"1 2", 0},
      {"1, 2 3", 0},
      {"1 2 3,", 0},  // a comma makes commas the only separator
      {"1; 2; 3", 0},
  };
  for (const auto& row : rows) {
    const auto parsed = parseASCPoints(row.line);
    ASSERT_EQ(parsed.points.size(), row.points) << row.line;
    if (row.points == 1) {
      EXPECT_EQ(position(parsed.points[0]), (std::array{1.f, 2.f, 3.f})) << row.line;
    }
  }
}

TEST(ASCParserTest, LayoutComesFromTheFirstUsableLine) {
  struct Row {
    const char* text;
    Layout layout;
    std::size_t points;
  };
  const Row rows[] = {
      {"0 0 0 255 128 0\n1 1 1\n", Layout::xyzColor, 1},  // later short lines are skipped
      {"a b c\n1 2 3\n", Layout::xyz, 1},                 // fixed by a line that then fails
      {"1 2 3 4 5\n1 2 3\n", Layout::xyz, 1},             // five fields leave it open
      {"1 2 3 4 5 6 7\n1 2 3 4\n", Layout::xyzIntensity, 1},
      {"0 0 0 0.0 0.0 1.0\n1 1 1 0 1 0\n", Layout::xyzNormal, 2},
      {"1 2 3 4 5 6 7 8 9 10\n", Layout::undetermined, 0},
      {"# comment\n// another\n0 0 0 1 2 3 4 5 6\n", Layout::nineColumns, 1},
      {"1 2 3\n1 2 3 4 5 6\n", Layout::xyz, 2},  // extra fields are ignored
  };
  for (const auto& row : rows) {
    const auto parsed = parseASCPoints(row.text);
    EXPECT_EQ(parsed.layout, row.layout) << row.text;
    EXPECT_EQ(parsed.points.size(), row.points) << row.text;
  }
}

TEST(ASCParserTest, ColourScaling) {
  const auto bytes = parseASCPoints("0 0 0 255 128 0\n");
  ASSERT_EQ(bytes.points.size(), 1u);
  EXPECT_FLOAT_EQ(bytes.points[0].g, 128.0f / 255.0f);
  EXPECT_EQ(bytes.points[0].r, 1.0f);
  EXPECT_TRUE(bytes.hasColor && !bytes.hasNormals);

  // Fractions stay; one component above 1 anywhere makes every colour a byte value. (A first
  // line "0 0 0 0.5 0.5 0.5" would read as a normal: its fourth field has a ".".)
  EXPECT_EQ(color(parseASCPoints("0 0 0 1 1 0\n1 1 1 0.5 0.5 0.5\n").points[1]),
            (std::array{0.5f, 0.5f, 0.5f}));
  auto mixed = parseASCPoints("0 0 0 0 0 0\n0 0 0 0.5 0.5 0.5\n1 1 1 2 -4 0\n");
  mixed.points.erase(mixed.points.begin());
  EXPECT_FLOAT_EQ(mixed.points[0].r, 0.5f / 255.0f);
  EXPECT_FLOAT_EQ(mixed.points[1].r, 2.0f / 255.0f);
  EXPECT_EQ(mixed.points[1].g, 0.0f);  // clamped

  // An intensity is kept on the point but the file counts as uncoloured.
  const auto intensity = parseASCPoints("0 0 0 0.7\n1 0 0 300\n");
  EXPECT_FALSE(intensity.hasColor);
  EXPECT_TRUE(intensity.points[0].hasColor);
  EXPECT_EQ(intensity.points[1].r, 300.0f);
}

TEST(ASCParserTest, NineColumnOrders) {
  const auto colourFirst = parseASCPoints("0 0 0 255 0 0 0 0 1\n");
  EXPECT_EQ(color(colourFirst.points[0]), (std::array{1.f, 0.f, 0.f}));
  EXPECT_EQ(normal(colourFirst.points[0]), (std::array{0.f, 0.f, 1.f}));
  const auto normalFirst = parseASCPoints("0 0 0 0.0 0.0 1.0 255 0 0\n1 1 1 0 1 0 0 255 0\n");
  EXPECT_EQ(normal(normalFirst.points[0]), (std::array{0.f, 0.f, 1.f}));
  EXPECT_EQ(color(normalFirst.points[0]), (std::array{1.f, 0.f, 0.f}));
  // The order holds for the file even where a later line has no ".".
  EXPECT_EQ(normal(normalFirst.points[1]), (std::array{0.f, 1.f, 0.f}));
  EXPECT_TRUE(normalFirst.hasColor && normalFirst.hasNormals);
}

TEST(ASCParserTest, LinesThatAreSkipped) {
  const auto parsed = parseASCPoints(
      "\xEF\xBB\xBF"
      "1 1 1\n"  // a byte-order mark before the first point
      "# 5 5 5\n// 5 5 5\n"
      "1 2 x\n"
      "nan 0 0\n1e39 0 0\ninf 0 0\n"
      "-2 +3 0x1p2\r\n"
      "\xC2\xA0"
      "4 4 4\xE2\x80\x83\n"  // Unicode blanks around the line
      "5 5 5");
  ASSERT_EQ(parsed.points.size(), 4u);
  EXPECT_EQ(position(parsed.points[1]), (std::array{-2.f, 3.f, 4.f}));
  EXPECT_EQ(parsed.minCorner, scene::Vec3(-2, 1, 1));
  EXPECT_EQ(parsed.maxCorner, scene::Vec3(5, 5, 5));
}

TEST(ASCParserTest, NoUsablePoint) {
  for (const char* text : {"", "# only a comment\n", "\n\n", "1 2\n3 4\n"}) {
    const auto parsed = parseASCPoints(text);
    EXPECT_TRUE(parsed.points.empty()) << text;
    EXPECT_EQ(parsed.minCorner, scene::Vec3(0)) << text;
    EXPECT_EQ(parsed.maxCorner, scene::Vec3(0)) << text;
    EXPECT_FALSE(parsed.hasColor || parsed.hasNormals) << text;
  }
  // A layout whose every line fails reports no colour either.
  EXPECT_FALSE(parseASCPoints("0 0 x 255 0 0\n").hasColor);
}

TEST(ASCParserTest, LongLinesAreNotSplitPastTenFields) {
  std::string line = "1 2 3";
  for (int i = 0; i < 1000000; ++i)
    line += " 7";
  EXPECT_TRUE(parseASCPoints(line).points.empty());  // more than nine fields
  EXPECT_EQ(parseASCPoints("1 2 3\n" + line).points.size(), 2u);
}

}  // namespace
}  // namespace vf
