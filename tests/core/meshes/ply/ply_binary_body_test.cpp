/*
 * Checks how PLYParser reads binary little-endian bodies: positions, normals, colours and faces
 * split into triangles, and what is kept when a body is short, declares huge counts or uses
 * unknown types. Each test joins a text header and bytes written by LittleEndian into one string
 * and hands it to parsePLY, which parses the header and picks the body reader from the format
 * named there. The put calls must follow the property lines in order and width, because nothing in
 * the bytes marks where a field starts. The tests share no state beyond the constant and the small
 * builders at the top.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/meshes/ply/ply_parser.h"
#include "tests/core/meshes/ply/ply_test_files.h"

namespace vf {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::LittleEndian;
using testing::parsePLY;
using testing::plyHeader;

const char* const kBinary = "format binary_little_endian 1.0";

// Declares a vertex element that begins with float x, y and z, so each record starts with 12
// bytes. The lines in more come right after z: property lines there extend the vertex record until
// an element line opens the next element. The count is a signed 64-bit value, which lets a test
// declare far more records than its body holds.
std::string xyzHeader(std::int64_t vertices, std::initializer_list<std::string_view> more = {}) {
  std::vector<std::string_view> lines = {kBinary};
  // The vector holds views, so this text needs a named string that lives until the loop below has
  // copied it. A temporary passed to push_back would leave a dangling view.
  const std::string count = "element vertex " + std::to_string(vertices);
  lines.push_back(count);
  lines.insert(lines.end(), {"property float x", "property float y", "property float z"});
  lines.insert(lines.end(), more);
  std::string text = "ply\n";
  for (const auto line : lines)
    text += std::string(line) + "\n";
  return text + "end_header\n";
}

// Seven vertices on a line, x = 0 … 6.
std::string sevenVertices() {
  // Each vertex takes 12 bytes, 84 in all, so a prefix cut at a multiple of 12 holds whole
  // vertices: the first 36 bytes are vertices 0 to 2.
  LittleEndian out;
  for (int i = 0; i < 7; ++i)
    out.put<float>({static_cast<float>(i), 0.f, 0.f});
  return out.text();
}

// The faces "4 0 1 2 3", "2 0 1", "3 0 1 7" and "3 4 5 6" with the given count and index types.
template <typename Count, typename Index>
std::string fourFaces() {
  LittleEndian out;
  // Read against seven vertices, the quad is fanned from its first corner into 0 1 2 and 0 2 3,
  // the pair is too small for a triangle, and index 7 is one past the last vertex, so its face is
  // left out. The final triangle comes through only if the reader is still aligned after those
  // two.
  const std::vector<std::vector<Index>> faces = {{0, 1, 2, 3}, {0, 1}, {0, 1, 7}, {4, 5, 6}};
  for (const auto& face : faces) {
    // The cast decides how many bytes are written: put deduces its type from the argument, and a
    // plain size() would write a size_t.
    out.put(static_cast<Count>(face.size()));
    for (const Index index : face)
      out.put(index);
  }
  return out.text();
}

TEST(PLYBinaryBodyTest, FaceListsOfEveryIndexWidth) {
  struct Row {
    const char* list;
    std::string faces;
  };
  // The template arguments must have the widths of the two type words in the list line; otherwise
  // the bytes after the first count would be read shifted. The last row also covers the singular
  // name vertex_index.
  const Row rows[] = {
      {"property list uchar int vertex_indices", fourFaces<std::uint8_t, std::int32_t>()},
      {"property list uchar ushort vertex_indices", fourFaces<std::uint8_t, std::uint16_t>()},
      {"property list uchar uchar vertex_indices", fourFaces<std::uint8_t, std::uint8_t>()},
      {"property list ushort uint vertex_indices", fourFaces<std::uint16_t, std::uint32_t>()},
      {"property list int int vertex_index", fourFaces<std::int32_t, std::int32_t>()},
  };
  for (const auto& row : rows) {
    const auto parsed =
        parsePLY(xyzHeader(7, {"element face 4", row.list}) + sevenVertices() + row.faces);
    // The result does not depend on the widths, so one expected list serves all rows.
    EXPECT_THAT(parsed.body.faceIndices, ElementsAre(0, 1, 2, 0, 2, 3, 4, 5, 6)) << row.list;
  }
}

TEST(PLYBinaryBodyTest, ColourTypes) {
  struct Row {
    const char* type;
    std::string bytes;
    // No value means that the type is not accepted for colours.
    std::optional<std::array<float, 3>> color;
  };
  // Integer colours are divided by the largest value of their type: 51 / 255 = 0.2 for uchar, -127
  // / 127 = -1 for char. Floating-point colours are neither scaled nor clamped, so 2 stays 2.
  const Row rows[] = {
      {"uchar", LittleEndian().put<std::uint8_t>({255, 51, 0}).text(), {{1.f, 0.2f, 0.f}}},
      {"char", LittleEndian().put<std::int8_t>({127, -127, 0}).text(), {{1.f, -1.f, 0.f}}},
      {"float", LittleEndian().put<float>({0.25f, 2.f, 0.f}).text(), {{0.25f, 2.f, 0.f}}},
      {"double", LittleEndian().put<double>({0.5, 1.0, 0.0}).text(), {{0.5f, 1.f, 0.f}}},
      {"ushort", LittleEndian().put<std::uint16_t>({65535, 0, 0}).text(), std::nullopt},
  };
  for (const auto& row : rows) {
    const std::string t = row.type;
    const auto parsed =
        parsePLY(xyzHeader(1, {"property " + t + " diffuse_red", "property " + t + " diffuse_green",
                               "property " + t + " diffuse_blue"}) +
                 LittleEndian().put<float>({1, 2, 3}).text() + row.bytes);
    // A fatal check, because vertex(0) below needs one record. It also shows that the ushort row
    // still reads its vertex although the colour is not used.
    ASSERT_EQ(parsed.body.vertexCount, 1) << t;
    const auto v = parsed.body.vertex(0);
    EXPECT_EQ(parsed.body.hasColor, row.color.has_value()) << t;
    if (row.color) {
      EXPECT_FLOAT_EQ(v.r, (*row.color)[0]) << t;
      EXPECT_FLOAT_EQ(v.g, (*row.color)[1]) << t;
      EXPECT_FLOAT_EQ(v.b, (*row.color)[2]) << t;
    } else {
      // Without usable colours a vertex reports white.
      EXPECT_EQ((std::array{v.r, v.g, v.b}), (std::array{1.f, 1.f, 1.f})) << t;
    }
  }
}

TEST(PLYBinaryBodyTest, PositionAndNormalTypes) {
  // Doubles are narrowed; integer coordinates keep their value instead of sitting at the origin.
  const auto parsed = parsePLY(
      "ply\nformat binary_little_endian 1.0\nelement vertex 2\nproperty double x\n"
      "property short y\nproperty int8 z\nproperty uchar nx\nproperty int ny\nproperty float nz\n"
      "end_header\n" +
      LittleEndian()
          .put<double>(1.5)
          .put<std::int16_t>(-300)
          .put<std::int8_t>(-7)
          .put<std::uint8_t>(1)
          .put<std::int32_t>(0)
          .put<float>(0)
          .put<double>(2.5)
          .put<std::int16_t>(300)
          .put<std::int8_t>(7)
          .put<std::uint8_t>(0)
          .put<std::int32_t>(0)
          .put<float>(1)
          .text());
  // A record here is 8 + 2 + 1 + 1 + 4 + 4 = 20 bytes with no padding, so the fields after the
  // double sit at unaligned offsets in the second record too.
  const auto& body = parsed.body;
  ASSERT_EQ(body.vertexCount, 2);
  const auto a = body.vertex(0);
  // The uchar normal component 1 stays 1; it is not divided by 255 as a uchar colour would be.
  EXPECT_EQ((std::array{a.x, a.y, a.z, a.nx, a.ny, a.nz}),
            (std::array{1.5f, -300.f, -7.f, 1.f, 0.f, 0.f}));
  // The body tells whether the file has normals at all, the vertex whether it has one of its own.
  EXPECT_TRUE(body.hasNormals && a.hasNormal);
  EXPECT_EQ(body.boundsMin, scene::Vec3(1.5f, -300.f, -7.f));
  EXPECT_EQ(body.boundsMax, scene::Vec3(2.5f, 300.f, 7.f));
}

TEST(PLYBinaryBodyTest, NonFinitePositionsStayOutOfTheBounds) {
  const float inf = std::numeric_limits<float>::infinity();
  const auto parsed =
      parsePLY(xyzHeader(3, {"element face 1", "property list uchar int vertex_indices"}) +
               LittleEndian()
                   .put<float>({inf, 0, 0})
                   .put<float>({1, 2, 3})
                   .put<float>({std::nanf(""), 0, 0})
                   .put<std::uint8_t>(3)
                   .put<std::int32_t>({0, 1, 2})
                   .text());
  const auto& body = parsed.body;
  EXPECT_EQ(body.vertexCount, 3);  // every record keeps its place for the faces
  EXPECT_THAT(body.faceIndices, ElementsAre(0, 1, 2));
  // One non-finite coordinate excludes the whole position. If the finite zeros in y and z of
  // vertices 0 and 2 counted, the minimum would be (1, 0, 0).
  EXPECT_EQ(body.boundsMin, scene::Vec3(1, 2, 3));
  EXPECT_EQ(body.boundsMax, scene::Vec3(1, 2, 3));
}

TEST(PLYBinaryBodyTest, ShortBodies) {
  const auto header = xyzHeader(3, {"element face 1", "property list uchar int vertex_indices"});
  const auto records = LittleEndian().put<float>({0, 0, 0, 1, 0, 0, 2, 0, 0}).text();
  // Cut inside the third record: the two complete records, no faces.
  const auto cut = parsePLY(header + records.substr(0, 30));
  // 30 bytes are two records of 12 and half of a third, so the count follows the data and not the
  // declared 3.
  EXPECT_EQ(cut.body.vertexCount, 2);
  EXPECT_THAT(cut.body.faceIndices, IsEmpty());
  // A face cut short is dropped.
  const auto face = LittleEndian().put<std::uint8_t>(3).put<std::int32_t>({0, 1, 2}).text();
  // The face takes 1 + 3 * 4 = 13 bytes; with 12 the last index lacks its final byte.
  EXPECT_THAT(parsePLY(header + records + face.substr(0, 12)).body.faceIndices, IsEmpty());
  // The same face in full is accepted, so the empty result above is due to the cut alone.
  EXPECT_THAT(parsePLY(header + records + face).body.faceIndices, ElementsAre(0, 1, 2));
  // The header alone.
  EXPECT_EQ(parsePLY(header).body.vertexCount, 0);
}

TEST(PLYBinaryBodyTest, DeclaredCountsAreOnlyHints) {
  const auto one = LittleEndian().put<float>({1, 2, 3}).text();
  // 2^63 - 1 vertices of 12 bytes overflow 64-bit arithmetic, so sizes cannot be computed or
  // reserved from the declared count. The 12 bytes present give one vertex.
  const auto huge = parsePLY(
      xyzHeader(std::numeric_limits<std::int64_t>::max(),
                {"element face 4611686018427387904", "property list uchar int vertex_indices"}) +
      one);
  EXPECT_EQ(huge.body.vertexCount, 1);
  EXPECT_THAT(huge.body.faceIndices, IsEmpty());

  // Records of no bytes (no property of a known type): no vertex data at all.
  for (const char* property : {"property list uchar", "property int64 x"}) {
    // A record of zero bytes would fit into the data without limit, so the bytes left cannot bound
    // the loop as they do above. The list line lacks its item type and name, and int64 is not a
    // type the parser knows.
    const auto zero =
        parsePLY(std::string("ply\nformat binary_little_endian 1.0\n") +
                 "element vertex 1000000000000000000\n" + property + "\nend_header\n" + one);
    EXPECT_EQ(zero.body.vertexCount, 0) << property;
  }
  const auto empty = parsePLY(
      "ply\nformat binary_little_endian 1.0\nelement vertex 1000000000000000000\nend_header\n");
  EXPECT_EQ(empty.body.vertexCount, 0);

  // A list count of 2^32 - 1 runs past the data: reading ends there, earlier faces stay.
  const auto absurd =
      parsePLY(xyzHeader(3, {"element face 3", "property list uint int vertex_indices"}) +
               LittleEndian().put<float>({0, 0, 0, 1, 0, 0, 2, 0, 0}).text() +
               LittleEndian().put<std::uint32_t>(3).put<std::int32_t>({0, 1, 2}).text() +
               LittleEndian().put<std::uint32_t>(0xFFFFFFFFu).put<std::int32_t>({0, 1, 2}).text());
  // The absurd count would need about 16 GiB of indices, and as a signed 32-bit number it would be
  // -1. The 0 1 2 written after it must not turn up as a second triangle.
  EXPECT_THAT(absurd.body.faceIndices, ElementsAre(0, 1, 2));
}

// The ring list gives the vertex records different lengths, 17, 13 and 15 bytes, so each start is
// known only after walking the record before it. The edges take 2 * 8 bytes and the wedge 2 + 3 *
// 4 = 14; an error in any of these sizes would move the faces.
TEST(PLYBinaryBodyTest, OtherElementsAndPropertiesAreSkippedByTheirSize) {
  // A vertex list, an edge element (fixed records) and a wedge element (lists) before the
  // faces, and face properties on both sides of the index list.
  const auto file =
      "ply\nformat binary_little_endian 1.0\n"
      "element vertex 3\nproperty float x\nproperty list uchar short ring\nproperty float y\n"
      "property float z\n"
      "element edge 2\nproperty int vertex1\nproperty int vertex2\n"
      "element wedge 1\nproperty list ushort float coordinates\n"
      "element face 2\nproperty uchar flags\nproperty list uchar int vertex_indices\n"
      "property list uchar float texcoord\nproperty double quality\n"
      "end_header\n" +
      LittleEndian()
          .put<float>(0)
          .put<std::uint8_t>(2)
          .put<std::int16_t>({9, 9})
          .put<float>({0, 0})
          .put<float>(1)
          .put<std::uint8_t>(0)
          .put<float>({0, 0})
          .put<float>(1)
          .put<std::uint8_t>(1)
          .put<std::int16_t>(9)
          .put<float>({1, 0})
          .put<std::int32_t>({0, 1, 1, 2})
          .put<std::uint16_t>(3)
          .put<float>({5, 5, 5})
          .put<std::uint8_t>(7)
          .put<std::uint8_t>(3)
          .put<std::int32_t>({0, 1, 2})
          .put<std::uint8_t>(2)
          .put<float>({0.5f, 0.5f})
          .put<double>(1)
          .put<std::uint8_t>(7)
          .put<std::uint8_t>(3)
          .put<std::int32_t>({2, 1, 0})
          .put<std::uint8_t>(0)
          .put<double>(1)
          .text();
  const auto parsed = parsePLY(file);
  const auto& body = parsed.body;
  ASSERT_EQ(body.vertexCount, 3);
  // These values are right only if the rings of both earlier vertices and of this one were stepped
  // over by their own counts.
  EXPECT_EQ((std::array{body.vertex(2).x, body.vertex(2).y}), (std::array{1.f, 1.f}));
  // The second triangle is found only after skipping 1 + 2 * 4 + 8 = 17 bytes of texcoord and
  // quality behind the first index list.
  EXPECT_THAT(body.faceIndices, ElementsAre(0, 1, 2, 2, 1, 0));
}

TEST(PLYBinaryBodyTest, UnknownWidthsEndTheReading) {
  // A type outside the table in the faces: the vertices before it are kept.
  const auto faces =
      parsePLY(xyzHeader(3, {"element face 1", "property int64 stamp",
                             "property list uchar int vertex_indices"}) +
               sevenVertices().substr(0, 36) + LittleEndian().put<std::int64_t>(1).text());
  // Without a width for stamp, the place of the list behind it cannot be worked out, so the face
  // element gives nothing.
  EXPECT_EQ(faces.body.vertexCount, 3);
  EXPECT_THAT(faces.body.faceIndices, IsEmpty());
}

TEST(PLYBinaryBodyTest, LargeBodiesReadLikeSmallOnes) {
  // Enough records to be decoded in slices on the pool.
  constexpr int kCount = 300000;
  LittleEndian out;
  // x rises and y falls with i, so the extremes lie in the first and last records. The bounds come
  // out right only if the results of all slices are merged.
  for (int i = 0; i < kCount; ++i) {
    out.put<float>({static_cast<float>(i), static_cast<float>(-i), 0.5f});
    // The cast keeps i modulo 256, which the red check at the end repeats.
    out.put<std::uint8_t>({static_cast<std::uint8_t>(i), 0, 255});
  }
  const auto parsed = parsePLY(
      xyzHeader(kCount, {"property uchar red", "property uchar green", "property uchar blue"}) +
      out.text());
  const auto& body = parsed.body;
  ASSERT_EQ(body.vertexCount, kCount);
  EXPECT_EQ(body.boundsMin, scene::Vec3(0, -(kCount - 1), 0.5f));
  EXPECT_EQ(body.boundsMax, scene::Vec3(kCount - 1, 0, 0.5f));
  // The last record shows that the slices were put back in file order: 299999 % 256 = 223, so red
  // is 223 / 255.
  const auto v = body.vertex(kCount - 1);
  EXPECT_EQ(v.x, static_cast<float>(kCount - 1));
  EXPECT_FLOAT_EQ(v.r, static_cast<float>((kCount - 1) % 256) / 255.0f);
  // This file has colours but no normals, and its per-vertex flags stay empty.
  EXPECT_TRUE(body.vertexFlags.empty());
}

}  // namespace
}  // namespace vf
