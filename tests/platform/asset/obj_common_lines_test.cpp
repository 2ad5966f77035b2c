// The common-line parser against tinyobjloader, line by line: a line it reads must give what
// tinyobjloader gives for it (coordinates correctly rounded, so at most one unit in the last
// place from tinyobjloader's), and a line it is unsure of must be left to tinyobjloader.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/asset/detail/obj_statements.h"

namespace vf::asset::detail {
namespace {

using Kind = OBJStatements::Kind;

// Units in the last place between two floats of one sign; identical bits are 0 (so -0 and +0
// differ), infinity is one past the largest finite value.
std::uint32_t ulpsApart(float a, float b) {
  const auto x = std::bit_cast<std::uint32_t>(a), y = std::bit_cast<std::uint32_t>(b);
  if (x == y) return 0;
  if ((x ^ y) & 0x80000000u) return UINT32_MAX;
  return x > y ? x - y : y - x;
}

// The line's values after its keyword, each as strtof rounds it (correctly, in glibc).
std::vector<float> correctlyRounded(const std::string& line, std::size_t count) {
  std::vector<float> values;
  std::size_t at = line.find_first_not_of(" \t");
  at = line.find_first_of(" \t", at);
  for (std::size_t i = 0; i < count; ++i) {
    at = line.find_first_not_of(" \t", at);
    const std::size_t end = line.find_first_of(" \t", at);
    values.push_back(std::strtof(line.substr(at, end - at).c_str(), nullptr));
    at = end;
  }
  return values;
}

std::vector<float> flatValues(const OBJStatements& s) {
  std::vector<float> values;
  for (const auto& p : s.positions)
    values.insert(values.end(), {p.x, p.y, p.z});
  for (const auto& n : s.normals)
    values.insert(values.end(), {n.x, n.y, n.z});
  for (const auto& t : s.texcoords)
    values.insert(values.end(), {t.x, t.y});
  return values;
}

// Reads `line` both ways and compares; `read` says whether the common-line parser takes it.
void expectLine(const std::string& line, bool read) {
  SCOPED_TRACE(testing::PrintToString(line));
  OBJStatements theirs;
  readOBJLinesWithTinyObj(line, theirs);
  OBJStatements ours;
  ours.positions.emplace_back(7, 7, 7);  // a line left over must leave these as they are
  ours.add(Kind::position);
  ours.corners.push_back({9, 9, 9});
  const OBJStatements before = ours;
  const bool taken = readCommonOBJLine(line, ours);
  ASSERT_EQ(taken, read);
  if (!taken) {
    EXPECT_EQ(ours.runs, before.runs);
    EXPECT_EQ(ours.positions, before.positions);
    EXPECT_EQ(ours.corners, before.corners);
    EXPECT_TRUE(ours.normals.empty() && ours.texcoords.empty() && ours.faceSizes.empty());
    return;
  }
  ours.positions.erase(ours.positions.begin());
  ours.corners.erase(ours.corners.begin());
  ours.runs.front().count -= 1;
  if (ours.runs.front().count == 0) ours.runs.erase(ours.runs.begin());
  EXPECT_EQ(ours.runs, theirs.runs);
  EXPECT_EQ(ours.faceSizes, theirs.faceSizes);
  EXPECT_EQ(ours.corners, theirs.corners);
  const std::vector<float> mine = flatValues(ours), tiny = flatValues(theirs);
  ASSERT_EQ(mine.size(), tiny.size());
  const std::vector<float> exact = correctlyRounded(line, mine.size());
  for (std::size_t i = 0; i < mine.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(mine[i]), std::bit_cast<std::uint32_t>(exact[i]));
    EXPECT_LE(ulpsApart(mine[i], tiny[i]), 1u) << mine[i] << " vs " << tiny[i];
  }
}

TEST(OBJCommonLines, ReadsPlainLinesAsTinyObjLoaderDoes) {
  const char* lines[] = {
      // numbers: signs, a leading "+", ".5" and "5.", exponents, zeros, long fractions
      "v 1 2 3",
      "v -1.5 +2.25 .5",
      "v 5. -.5 +.5",
      "v 1e5 1E-5 -2.5e+3",
      "v 7e0 +3e-07 -0.5E+01",
      "v -0 -0.0 0",
      "v -0e5 00012.5000 0.000",
      "v 0.1 0.2 0.3",
      "v 0.123456789012 3.14159265358979 -2.718281828459045",
      "v 123456789012345678901234567890 1e38 -3.4028234e38",
      "v 1e39 -1e39 3.4028236e38",  // beyond the float range: infinity either way
      "v 1e-40 1e-45 1e-46",        // subnormal, the smallest, and zero
      // blanks, and what comes after the values kept
      "v\t1\t2\t3\t",
      "  \tv  1   2 3   ",
      "v 1 2 3 0.5",
      "v 1 2 3 0.1 0.2 0.3",
      "v 1 2 3 garbage after",
      "v 1 2 3 \\",
      "vn 0 0 1",
      "vn -0.57735 0.57735 -0.57735 9",
      "vt 0.5 0.25",
      "vt 0.5 0.25 9",
      "vt 1 2 x",
      // faces
      "f 1 2 3",
      "f 1/2 3/4 5/6",
      "f 1//2 3//4 5//6",
      "f 1/2/3 4/5/6 7/8/9 10/11/12",
      "f -1 -2 -3",
      "f +1 +2/-3 -0/+4/5",
      "f 1 2 3 \t",
      "f\t  1 2 3",
      "f 999999999 1 2",
      "f 0 1 2",
      "f 1 2",
      "f ",
      "f \t ",
      // nothing to report
      "",
      "   ",
      "# comment",
      " \t# v 1 2 3",
  };
  for (const char* line : lines)
    expectLine(line, true);
  expectLine("v 0." + std::string(37, '0') + "1 1 1", true);  // forty characters
  expectLine(std::string("v 1 2 3 \0 4", 11), true);          // past the values kept
}

TEST(OBJCommonLines, LeavesEveryOtherLineToTinyObjLoader) {
  const char* lines[] = {
      // too few values
      "v 1 2",
      "v",
      "v ",
      "vn 1 2",
      "vt 0.5",
      // texts tinyobjloader reads as a default, a prefix, or 0 * inf
      "v inf 0 0",
      "v nan 0 0",
      "v 1 INF 1",
      "v infinity 0 0",
      "v 1.5abc 2 3",
      "v 1,5 2 3",
      "v 1.5.3 2 3",
      "v 1e 2 3",
      "v 1e+ 2 3",
      "v 1e100 2 3",
      "v 1e400 0 0",
      "v 0e400 1 1",
      "v 1e0005 1 1",
      "v ++1 2 3",
      "v +-1 2 3",
      "v . 1 2",
      "v -. 1 2",
      "v .e5 1 2",
      "v 0x10 1 2",
      "v 1 2 \\",  // a line continuation
      "vn 0 0 1e",
      "vt 1# 2",
      // faces tinyobjloader reads in its own ways
      "f 1/ 2/ 3/",
      "f /1 2 3",
      "f 1/2/3/4 5 6",
      "f 1x 2 3",
      "f 1 2 3 # comment",
      "f 1234567890 1 2",
      "f 1 2 3 \v",
      "f 1 2 3,",
      "f 1 2 + 4",
      // other statements
      "f",
      "v1 2 3",
      "vn",
      "vp 1 2",
      "g a",
      "o x",
      "usemtl m",
      "mtllib a.mtl",
      "s 1",
      "l 1 2",
      "p 1",
      "\v v 1 2 3",
  };
  for (const char* line : lines)
    expectLine(line, false);
  expectLine("v 0." + std::string(38, '0') + "1 1 1", false);  // forty-one characters
  expectLine(std::string("v 1\0 2 3", 8), false);
  expectLine(std::string("f 1 2 3\0 4", 10), false);
  expectLine(std::string("\0v 1 2 3", 8), false);
}

TEST(OBJCommonLines, RandomNumbersAreCorrectlyRoundedAndWithinAnUlpOfTinyObjLoader) {
  std::mt19937_64 random(21);
  std::uniform_int_distribution<int> digit(0, 9), count(0, 12), exponent(-45, 45), form(0, 7);
  const auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
      s.push_back(static_cast<char>('0' + digit(random)));
    return s;
  };
  for (int i = 0; i < 3000; ++i) {
    std::string line = "v";
    for (int k = 0; k < 3; ++k) {
      const int f = form(random);
      std::string number = f % 2 ? "-" : (f == 2 ? "+" : "");
      number += digits(1 + count(random)) + "." + digits(count(random));
      if (f >= 4) number += (f == 4 ? "e" : "E") + std::to_string(exponent(random));
      line += " " + number;
    }
    expectLine(line, true);
    if (HasFailure()) return;
  }
}

TEST(OBJCommonLines, LinesLeftOverKeepTheirPlaceInTheFile) {
  const std::vector<OBJStatements> parts = parseOBJStatements(
      "v 1 2 3\nv inf 2 3\r\nv 4 5 6\ng a\rvt 1 2\nvt 3\nf 1 2 3\nf 1/ 2/ 3/\nf 3 2 1", SIZE_MAX);
  ASSERT_EQ(parts.size(), 1u);
  const OBJStatements& s = parts[0];
  EXPECT_EQ(s.runs,
            (std::vector<OBJStatements::Run>{
                {Kind::position, 3}, {Kind::group, 0}, {Kind::texcoord, 2}, {Kind::face, 3}}));
  EXPECT_EQ(s.positions, (std::vector<glm::vec3>{{1, 2, 3}, {0, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(s.texcoords, (std::vector<glm::vec2>{{1, 2}, {3, 0}}));
  EXPECT_EQ(s.corners, (std::vector<OBJCorner>{{1, 0, 0},
                                               {2, 0, 0},
                                               {3, 0, 0},
                                               {1, 2, 0},  // atoi skips the blank after "1/"
                                               {2, 3, 0},
                                               {3, 0, 0},
                                               {3, 0, 0},
                                               {2, 0, 0},
                                               {1, 0, 0}}));
}

}  // namespace
}  // namespace vf::asset::detail
