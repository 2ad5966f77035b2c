// The OBJ tokeniser against tinyobjloader's streaming reader, whose statements it must report
// bit for bit: tricky lines one by one, random texts, and texts big enough to be read in parts.
#include "platform/asset/detail/obj_statements.h"

#include <tiny_obj_loader.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vf::asset::detail {
namespace {

using Kind = OBJStatements::Kind;

void record(void* data, Kind kind, std::string name) {
  auto& s = *static_cast<OBJStatements*>(data);
  s.names.push_back(std::move(name));
  s.add(kind, static_cast<std::uint32_t>(s.names.size() - 1));
}

// What tinyobjloader reports for `text`, recorded as the tokeniser records it.
OBJStatements tinyobjStatements(const std::string& text) {
  OBJStatements out;
  tinyobj::callback_t cb;
  cb.vertex_cb = [](void* data, float x, float y, float z, float) {
    auto& s = *static_cast<OBJStatements*>(data);
    s.positions.emplace_back(x, y, z);
    s.add(Kind::position);
  };
  cb.normal_cb = [](void* data, float x, float y, float z) {
    auto& s = *static_cast<OBJStatements*>(data);
    s.normals.emplace_back(x, y, z);
    s.add(Kind::normal);
  };
  cb.texcoord_cb = [](void* data, float u, float v, float) {
    auto& s = *static_cast<OBJStatements*>(data);
    s.texcoords.emplace_back(u, v);
    s.add(Kind::texcoord);
  };
  cb.index_cb = [](void* data, tinyobj::index_t* indices, int count) {
    auto& s = *static_cast<OBJStatements*>(data);
    for (int i = 0; i < count; ++i) {
      s.corners.push_back(
          {indices[i].vertex_index, indices[i].texcoord_index, indices[i].normal_index});
    }
    s.faceSizes.push_back(static_cast<std::uint32_t>(count));
    s.add(Kind::face);
  };
  cb.usemtl_cb = [](void* data, const char* name, int) { record(data, Kind::material, name); };
  cb.object_cb = [](void* data, const char* name) { record(data, Kind::object, name); };
  cb.group_cb = [](void* data, const char** names, int count) {
    std::string joined;
    for (int i = 0; i < count; ++i) {
      if (i > 0) joined += ' ';
      joined += names[i];
    }
    record(data, Kind::group, std::move(joined));
  };
  std::istringstream stream(text);
  std::string warnings, errors;
  tinyobj::LoadObjWithCallback(stream, cb, &out, nullptr, &warnings, &errors);
  return out;
}

// The parts as one list of statements.
OBJStatements joined(const std::vector<OBJStatements>& parts) {
  OBJStatements all;
  for (const auto& part : parts) {
    const auto nameBase = static_cast<std::uint32_t>(all.names.size());
    for (const auto& run : part.runs) {
      const bool named =
          run.kind == Kind::object || run.kind == Kind::group || run.kind == Kind::material;
      all.add(run.kind, named ? run.count + nameBase : run.count);
    }
    const auto append = [](auto& to, const auto& from) {
      to.insert(to.end(), from.begin(), from.end());
    };
    append(all.positions, part.positions);
    append(all.normals, part.normals);
    append(all.texcoords, part.texcoords);
    append(all.faceSizes, part.faceSizes);
    append(all.corners, part.corners);
    append(all.names, part.names);
  }
  return all;
}

template <typename T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

void expectSameStatements(const std::string& text) {
  const OBJStatements expected = tinyobjStatements(text);
  const OBJStatements actual = joined(parseOBJStatements(text));
  EXPECT_EQ(actual.runs, expected.runs);
  EXPECT_TRUE(sameBits(actual.positions, expected.positions));
  EXPECT_TRUE(sameBits(actual.normals, expected.normals));
  EXPECT_TRUE(sameBits(actual.texcoords, expected.texcoords));
  EXPECT_EQ(actual.faceSizes, expected.faceSizes);
  EXPECT_EQ(actual.corners, expected.corners);
  EXPECT_EQ(actual.names, expected.names);
}

TEST(OBJStatements, ReadLikeTinyobjloader) {
  const char* numbers[] = {"1",
                           "-0",
                           "+3.1417e+2",
                           "-0.0E-3",
                           "1.0324",
                           "11e2",
                           ".5",
                           "-.5",
                           "5.",
                           "1e",
                           "1e+",
                           "e5",
                           "abc",
                           "1.5abc",
                           "0.1234567890123456789",
                           "1e-45",
                           "3.4e38",
                           "1e400",
                           "0e400",
                           "-",
                           "+",
                           ".",
                           "1..2",
                           "1e5.5",
                           "123456789012345678901234567890",
                           "1e2147483647",
                           "1e2147483648",
                           "2e-2147483649",
                           "1e99999999999",
                           "0.000000001",
                           "9.999999e-1",
                           "1E+0",
                           "-1.5e-7x"};
  std::vector<std::string> lines;
  for (const char* n : numbers) {
    lines.push_back(std::string("v ") + n + " " + n + " " + n);
    lines.push_back(std::string("vt ") + n);
    lines.push_back(std::string("vn 1 ") + n);
  }
  const char* others[] = {"f 1 2 3",
                          "f 1/2/3 4/5/6 7/8/9",
                          "f 1//2 3//4 5//6",
                          "f 1/2 3/4 5/6",
                          "f -1 -2 -3",
                          "f 1/ 2 3",
                          "f a b c",
                          "f 99999999999 1 2",
                          "f 9223372036854775808 -9223372036854775809 1",
                          "f 18446744073709551617 2 3",
                          "f +1 -0 0",
                          "f\t1\t2\t3\t",
                          "f 1/2/3/4 5",
                          "f",
                          "f  ",
                          "f 1x/2y 3",
                          "f \v1 2 3",
                          "f 1 /2 3",
                          "f //1 2 3",
                          "f 1/-2/+3",
                          "o  name with spaces  ",
                          "o",
                          "o\t",
                          "o x\ty",
                          "g",
                          "g ",
                          "g a b  c",
                          "g\ta\tb",
                          "gx a",
                          "usemtl red ",
                          "usemtl",
                          "usemtl\tblue",
                          "usemtlx y",
                          "mtllib a.mtl",
                          "# comment",
                          "  v 1 2 3",
                          "v1 2 3",
                          "vn 0 0 1",
                          "vt 0.5 0.5 0.5",
                          "vp 1 2",
                          "s 1",
                          "l 1 2",
                          "p 1",
                          "vertex 1 2 3",
                          "\tvt\t1\t2",
                          "v 1 2 3 4 5",
                          "v",
                          "v ",
                          "vn",
                          "#v 1 2 3"};
  for (const char* line : others)
    lines.push_back(line);
  lines.push_back(std::string("v 1 2\0 3", 8));
  lines.push_back(std::string("f 1 2\0 3", 8));
  lines.push_back(std::string("o a\0b", 5));
  for (const auto& line : lines) {
    SCOPED_TRACE(line);
    for (const char* ending : {"\n", "\r\n", "\r", ""}) {
      expectSameStatements(line + ending);
      expectSameStatements("v 0 0 0\n" + line + ending + "f 1 2 3");
    }
  }
}

// Random text from OBJ's alphabet, tilted towards statements that parse.
std::string randomText(std::mt19937& random, std::size_t length) {
  static const char* pieces[] = {
      "v ",   "vn ", "vt ", "f ",      "o ",  "g ", "usemtl ",  "#",    "1",          "23",
      "-4",   ".5",  "e",   "E-",      "+",   "/",  "//",       " ",    "\t",         "\n",
      "\r\n", "\r",  "x",   "mtllib ", "NUL", "\v", "0.000123", "1e38", "99999999999"};
  std::string text;
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  while (text.size() < length) {
    const std::size_t i = pick(random);
    if (std::string_view(pieces[i]) == "NUL") {
      text.push_back('\0');
    } else {
      text += pieces[i];
    }
  }
  return text;
}

TEST(OBJStatements, RandomTextReadsLikeTinyobjloader) {
  std::mt19937 random(20240611);
  for (int i = 0; i < 3000; ++i) {
    const std::string text = randomText(random, 1 + i % 300);
    SCOPED_TRACE(testing::PrintToString(text));
    expectSameStatements(text);
    if (HasFailure()) return;
  }
}

TEST(OBJStatements, BigTextsReadInPartsReadAsOne) {
  // Several megabytes, so parts end in every kind of place: inside "\r\n", after a lone "\r",
  // in runs of blank lines; the last line has no line end.
  std::mt19937 random(7);
  std::string text;
  std::uniform_int_distribution<int> kind(0, 9);
  const char* endings[] = {"\n", "\r\n", "\r", "\n\n\r\n"};
  for (int line = 0; text.size() < (std::size_t{5} << 20); ++line) {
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
  ASSERT_GT(parseOBJStatements(text).size(), 1u);
  expectSameStatements(text);
}

}  // namespace
}  // namespace vf::asset::detail
