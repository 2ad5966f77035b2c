// OBJ text read in parts against the same text read in one pass: parts end in every kind of
// place (inside "\r\n", after a lone "\r", in runs of blank lines, before a last line with no
// line end), and the statements joined must be the one pass's, bit for bit.
#include "platform/asset/detail/obj_statements.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vf::asset::detail {
namespace {

using Kind = OBJStatements::Kind;

// A part size that no text reaches, so the parser returns the whole text as one part;
// expectPartsReadAsOne asserts this before using that part as the reference.
constexpr std::size_t onePart = SIZE_MAX;

// The parts as one list of statements.
OBJStatements joined(const std::vector<OBJStatements>& parts) {
  // A run that spans a part boundary arrives here in two pieces, so the result equals the single
  // pass only if `add` merges neighbouring runs of one kind.
  OBJStatements all;
  for (const auto& part : parts) {
    // Taken before this part's names are appended, so it is the position the first of them will
    // get in the joined list.
    const auto nameBase = static_cast<std::uint32_t>(all.names.size());
    for (const auto& run : part.runs) {
      const bool named =
          run.kind == Kind::object || run.kind == Kind::group || run.kind == Kind::material;
      // For objects, groups and materials `count` is an index into the part's own `names`; for the
      // other kinds it is a number of statements. If earlier parts hold two names, a part's name 0
      // becomes 2.
      all.add(run.kind, named ? run.count + nameBase : run.count);
    }
    const auto append = [](auto& to, const auto& from) {
      to.insert(to.end(), from.begin(), from.end());
    };
    append(all.positions, part.positions);
    append(all.normals, part.normals);
    append(all.texcoords, part.texcoords);
    append(all.faceSizes, part.faceSizes);
    // Corners are copied without a shift because they hold the indices as written in the text,
    // relative ones still negative, so they do not depend on where a part began.
    append(all.corners, part.corners);
    append(all.names, part.names);
  }
  return all;
}

template <typename T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
  // Comparing bytes tells 0.0 from -0.0 and lets a NaN equal itself, which == on floats would not.
  // The empty check comes first because `data()` of an empty vector may be null, which memcmp must
  // not get.
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

void expectSameStatements(const OBJStatements& actual, const OBJStatements& expected) {
  EXPECT_EQ(actual.runs, expected.runs);
  EXPECT_TRUE(sameBits(actual.positions, expected.positions));
  EXPECT_TRUE(sameBits(actual.normals, expected.normals));
  EXPECT_TRUE(sameBits(actual.texcoords, expected.texcoords));
  EXPECT_EQ(actual.faceSizes, expected.faceSizes);
  EXPECT_EQ(actual.corners, expected.corners);
  EXPECT_EQ(actual.names, expected.names);
}

// Reads `text` in parts of every size up to its length and in one pass.
void expectPartsReadAsOne(const std::string& text) {
  const std::vector<OBJStatements> whole = parseOBJStatements(text, onePart);
  ASSERT_EQ(whole.size(), 1u);
  // With size 1 a part may end after any character; the largest size is the text's full length.
  // The work grows with the square of the length, so callers keep their texts short.
  for (std::size_t size = 1; size <= text.size(); ++size) {
    SCOPED_TRACE(size);
    expectSameStatements(joined(parseOBJStatements(text, size)), whole[0]);
    // Stops at the first size that fails, as the larger ones would mostly repeat the same report.
    if (testing::Test::HasFailure()) return;
  }
}

TEST(OBJStatements, OnePassReportsEveryKindOfStatement) {
  const std::vector<OBJStatements> parts = parseOBJStatements(
      "v 1 2 3\nv 4 5 6 1\nvn 0 0 1\nvt 0.5 0.25 9\no  first one \ng a  b\nusemtl red\n"
      "f 1/1/1 -1//1 2/-1\nmtllib x.mtl\n# v 7 7 7\nf 1 2 1 2\n",
      onePart);
  ASSERT_EQ(parts.size(), 1u);
  const OBJStatements& s = parts[0];
  // The two faces form one run although a mtllib line and a comment stand between them, since
  // neither leaves a run. The 0, 1 and 2 of object, group and material are indices into `names`.
  EXPECT_EQ(s.runs, (std::vector<OBJStatements::Run>{{Kind::position, 2},
                                                     {Kind::normal, 1},
                                                     {Kind::texcoord, 1},
                                                     {Kind::object, 0},
                                                     {Kind::group, 1},
                                                     {Kind::material, 2},
                                                     {Kind::face, 2}}));
  EXPECT_EQ(s.positions, (std::vector<glm::vec3>{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(s.normals, (std::vector<glm::vec3>{{0, 0, 1}}));
  EXPECT_EQ(s.texcoords, (std::vector<glm::vec2>{{0.5f, 0.25f}}));
  EXPECT_EQ(s.faceSizes, (std::vector<std::uint32_t>{3, 4}));
  // An index that the text leaves out is stored as 0: -1//1 has no texture coordinate and becomes
  // {-1, 0, 1}.
  EXPECT_EQ(s.corners,
            (std::vector<OBJCorner>{
                {1, 1, 1}, {-1, 0, 1}, {2, -1, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
  EXPECT_EQ(s.names, (std::vector<std::string>{" first one ", "a b", "red"}));
}

TEST(OBJStatements, PartsEndingAnywhereReadAsOne) {
  const char* lines[] = {
      "v 1 2 3",     "vt 0.5 1", "vn 0 0 1",   "f 1/1/1 2/1/1 3/1/1", "f -3 -2 -1",
      "o an object", "g a b",    "usemtl red", "# comment",           "",
      "  ",          "\tv 4 5 6"};
  const char* endings[] = {"\n", "\r\n", "\r", "\n\n\r\n"};
  for (std::size_t e = 0; e < std::size(endings); ++e) {
    std::string text;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
      text += lines[i];
      text += endings[(e + i) % std::size(endings)];
    }
    // NUL ends a line's text for tinyobjloader; the last line has no line end.
    text += std::string("v 7 8\0 9\n", 9) + "f 1 2 3";
    SCOPED_TRACE(testing::PrintToString(text));
    expectPartsReadAsOne(text);
  }
}

// Random text from OBJ's alphabet, tilted towards statements that parse.
std::string randomText(std::mt19937& random, std::size_t length) {
  static const char* pieces[] = {"v ",   "vn ", "vt ", "f ",  "o ",  "g ", "usemtl ", "#",
                                 "1",    "23",  "-4",  "/",   "//",  " ",  "\t",      "\n",
                                 "\r\n", "\r",  "x",   "NUL", "0.5", "1e3"};
  std::string text;
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  while (text.size() < length) {
    const std::size_t i = pick(random);
    // The word stands for a NUL character, which a C string in the table could not hold, as +=
    // would stop before it.
    if (std::string_view(pieces[i]) == "NUL") {
      text.push_back('\0');
    } else {
      text += pieces[i];
    }
  }
  return text;
}

TEST(OBJStatements, RandomTextsReadInPartsReadAsOne) {
  std::mt19937 random(20240611);
  for (int i = 0; i < 300; ++i) {
    // Lengths run from 1 to 100 and repeat three times with different texts; the last piece may
    // overshoot the length by a few characters.
    const std::string text = randomText(random, 1 + i % 100);
    SCOPED_TRACE(testing::PrintToString(text));
    expectPartsReadAsOne(text);
    if (HasFailure()) return;
  }
}

TEST(OBJStatements, BigTextsReadInPartsReadAsOne) {
  // Several megabytes in the default parts, read on several threads.
  std::mt19937 random(7);
  std::string text;
  std::uniform_int_distribution<int> kind(0, 9);
  const char* endings[] = {"\n", "\r\n", "\r", "\n\n\r\n"};
  for (int line = 0; text.size() < (std::size_t{5} << 20); ++line) {
    // Six of the ten values fall to the default, so vertices dominate and the other kinds break up
    // their runs.
    switch (kind(random)) {
      case 0:
        text += "o part " + std::to_string(line);
        break;
      case 1:
        text += "f -3/-1 -2/-2 -1/-3";
        break;
      case 2:
        text += "vt 0." + std::to_string(line % 1000) + " 1";
        break;
      case 3:
        text += "f 1 2 3 4";
        break;
      default:
        text += "v " + std::to_string(line) + ".25 -" + std::to_string(line % 97) + "e-2 7";
    }
    text += endings[line % 4];
  }
  text += "f 1 2 3";
  const std::vector<OBJStatements> parts = parseOBJStatements(text);
  // With a single part the comparison below would hold trivially and test nothing.
  ASSERT_GT(parts.size(), 1u);
  expectSameStatements(joined(parts), parseOBJStatements(text, onePart).at(0));
}

}  // namespace
}  // namespace vf::asset::detail
