#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "core/meshes/ply/detail/ascii_body.h"
#include "core/meshes/ply/ply_parser.h"
#include "tests/core/meshes/ply/ply_test_files.h"

namespace vf {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::parsePLY;
using testing::plyHeader;

const std::string kSevenVertices = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n";

std::vector<std::int32_t> facesOf(std::string_view faceLines, int faceCount) {
  const auto file =
      plyHeader({"format ascii 1.0", "element vertex 7", "property float x", "property float y",
                 "property float z", "element face " + std::to_string(faceCount),
                 "property list uchar int vertex_indices"}) +
      kSevenVertices + std::string(faceLines);
  return parsePLY(file).body.faceIndices;
}

TEST(PLYASCIIBodyTest, FaceLines) {
  struct Row {
    const char* line;
    std::vector<std::int32_t> triangles;
  };
  const Row rows[] = {
      {"4 0 1 2 3", {0, 1, 2, 0, 2, 3}},  // a quad becomes a fan
      {"4 0 1 2 x", {0, 1, 2}},           // reading stops at the first token that is no index
      {"2 0 1", {}},                      // fewer than three indices
      {"3 0 1 7", {}},                    // index 7 names no vertex
      {"3 0 1 -1", {}},
      {"3 0 1", {}},               // fewer tokens than the count declares
      {"3 0 1 2 9 9", {0, 1, 2}},  // extra tokens are ignored
      {"+3 0 +1 2", {0, 1, 2}},
      {"3 0 1 2.0", {}},  // not a whole number: two indices only
      {"5 6 5 4 3 2", {6, 5, 4, 6, 4, 3, 6, 3, 2}},
      {"99999999999999999999 0 1 2", {}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(facesOf(std::string(row.line) + "\n", 1), row.triangles) << row.line;
  }
  // A line that yields nothing still counts as one of the declared faces.
  EXPECT_THAT(facesOf("2 0 1\n3 0 1 2\n3 3 4 5\n", 2), ElementsAre(0, 1, 2));
}

TEST(PLYASCIIBodyTest, VerticesNormalsAndColours) {
  const auto uchar = parsePLY(
      plyHeader({"element vertex 2", "property float x", "property float y", "property float z",
                 "property float nx", "property float ny", "property float nz",
                 "property uchar red", "property uchar green", "property uchar blue"}) +
      "1 2 3 0 1 0 255 128 0\n-1 -2 -3 0 0 -1 0 0 0\n");
  ASSERT_EQ(uchar.body.vertexCount, 2);
  const auto v = uchar.body.vertex(0);
  EXPECT_EQ((std::array{v.x, v.y, v.z, v.nx, v.ny, v.nz}),
            (std::array{1.f, 2.f, 3.f, 0.f, 1.f, 0.f}));
  EXPECT_FLOAT_EQ(v.r, 1.0f);
  EXPECT_FLOAT_EQ(v.g, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(v.b, 0.0f);
  EXPECT_TRUE(v.hasNormal && v.hasColor);
  EXPECT_TRUE(uchar.body.hasNormals && uchar.body.hasColor);
  EXPECT_EQ(uchar.body.boundsMin, scene::Vec3(-1, -2, -3));
  EXPECT_EQ(uchar.body.boundsMax, scene::Vec3(1, 2, 3));
  EXPECT_THAT(uchar.body.faceIndices, IsEmpty());

  const auto floats = parsePLY(
      plyHeader({"element vertex 1", "property float x", "property float y", "property float z",
                 "property float r", "property float g", "property float b"}) +
      "0 0 0 1.0 0.5 0\n");
  const auto f = floats.body.vertex(0);
  EXPECT_EQ((std::array{f.r, f.g, f.b}), (std::array{1.0f, 0.5f, 0.0f}));  // used as written
}

TEST(PLYASCIIBodyTest, PartialNormalsAndLostLines) {
  const auto parsed = parsePLY(
      plyHeader({"element vertex 5", "property float x", "property float y", "property float z",
                 "property float nx", "property float ny", "property float nz"}) +
      "0 0 0 1 0 0\n"
      "1\t0\t0\n"        // tabs do not separate: one token, no vertex, but a vertex line
      "\n  \n"           // blank lines count for nothing
      "2 0 0\n"          // no normal
      "nan 0 0 1 0 0\n"  // not a number
      "3 0 0 0 1 0\r\n");
  const auto& body = parsed.body;
  ASSERT_EQ(body.vertexCount, 3);
  EXPECT_TRUE(body.hasNormals);
  const auto vertices = body.vertices();
  EXPECT_TRUE(vertices[0].hasNormal);
  EXPECT_FALSE(vertices[1].hasNormal);
  EXPECT_EQ((std::array{vertices[1].nx, vertices[1].ny, vertices[1].nz}),
            (std::array{0.f, 0.f, 1.f}));
  EXPECT_EQ(vertices[2].x, 3.0f);
  EXPECT_EQ(body.boundsMax.x, 3.0f);
}

TEST(PLYASCIIBodyTest, NumbersThatAreNotCoordinates) {
  // Out of range, non-finite and malformed tokens lose their line; hexadecimal, signed and
  // tiny numbers are numbers.
  const auto parsed = parsePLY(
      plyHeader({"element vertex 9", "property float x", "property float y", "property float z"}) +
      "inf 0 0\n1e39 0 0\n0 -nan 0\n1,5 0 0\n0x 0 0\n"
      "+1 -2 0x1p3\n1e-50 0 0\n.5 5. -0\n0 0 0 0\n");
  const auto vertices = parsed.body.vertices();
  ASSERT_EQ(vertices.size(), 4u);
  EXPECT_EQ((std::array{vertices[0].x, vertices[0].y, vertices[0].z}),
            (std::array{1.f, -2.f, 8.f}));
  EXPECT_EQ(vertices[1].x, 0.0f);
  EXPECT_EQ(vertices[2].x, 0.5f);
  EXPECT_TRUE(std::isfinite(parsed.body.boundsMin.x) && std::isfinite(parsed.body.boundsMax.x));
}

TEST(PLYASCIIBodyTest, LostVertexLinesKeepFacesOnTheirVertices) {
  const auto parsed = parsePLY(
      plyHeader({"element vertex 4", "property float x", "property float y", "property float z",
                 "element face 2", "property list uchar int vertex_indices"}) +
      "0 0 0\nbroken line\n2 0 0\n3 0 0\n3 0 2 3\n3 0 1 2\n");
  const auto& body = parsed.body;
  ASSERT_EQ(body.vertexCount, 3);
  // File vertices 0, 2 and 3 are vertices 0, 1 and 2; the face on the lost vertex is gone.
  EXPECT_THAT(body.faceIndices, ElementsAre(0, 1, 2));
  EXPECT_EQ(body.vertex(body.faceIndices[2]).x, 3.0f);
}

TEST(PLYASCIIBodyTest, ShortAndUnreadableBodies) {
  const auto header =
      plyHeader({"element vertex 4", "property float x", "property float y", "property float z",
                 "element face 1", "property list uchar int vertex_indices"});
  // Fewer vertex lines than declared: the face line is read as a vertex line.
  const auto shortBody = parsePLY(header + "0 0 0\n1 0 0\n3 0 1 2\n");
  EXPECT_EQ(shortBody.body.vertexCount, 3);
  EXPECT_THAT(shortBody.body.faceIndices, IsEmpty());

  const auto unreadable = parsePLY(header + "a\nb\nc\nd\n3 0 1 2\n");
  EXPECT_EQ(unreadable.body.vertexCount, 0);
  EXPECT_THAT(unreadable.body.faceIndices, IsEmpty());
  EXPECT_FALSE(unreadable.body.hasBounds());
  EXPECT_EQ(unreadable.body.boundsMin.x, std::numeric_limits<float>::infinity());
  EXPECT_EQ(unreadable.body.boundsMax.x, -std::numeric_limits<float>::infinity());
}

TEST(PLYASCIIBodyTest, OtherElementsAndPropertiesKeepTheirPlaces) {
  // An element between vertices and faces, a vertex list, a type outside the table and face
  // properties around the index list: each is passed over by its own tokens.
  const auto parsed = parsePLY(
      plyHeader({"element vertex 3", "property float x", "property list uchar float ring",
                 "property int64 stamp", "property float y", "property float z", "element edge 2",
                 "property int vertex1", "property int vertex2", "element face 1",
                 "property uchar flags", "property list uchar int vertex_indices",
                 "property list uchar float texcoord", "element material 1",
                 "property uchar red"}) +
      "0 2 9 9 77 0 0\n1 0 88 0 0\n1 1 7 99 1 0\n"
      "0 1\n1 2\n"
      "5 3 0 1 2 6 0 0 1 0 1 1\n"
      "255\n");
  const auto& body = parsed.body;
  ASSERT_EQ(body.vertexCount, 3);
  EXPECT_EQ((std::array{body.vertex(1).x, body.vertex(1).y}), (std::array{1.f, 0.f}));
  EXPECT_EQ((std::array{body.vertex(2).x, body.vertex(2).y}), (std::array{1.f, 1.f}));
  EXPECT_THAT(body.faceIndices, ElementsAre(0, 1, 2));
}

TEST(PLYASCIIBodyTest, EncodingsAndLineEnds) {
  const auto header =
      plyHeader({"element vertex 3", "property float x", "property float y", "property float z"});
  // CR-only and mixed line ends, a no-break space around numbers in UTF-8 and in Latin-1.
  EXPECT_EQ(parsePLY(header + "0 0 0\r1 0 0\r\n2 0 0").body.vertexCount, 3);
  EXPECT_EQ(parsePLY(header + "\xC2\xA0"
                              "0 0 0\xC2\xA0\n1 0 0\n2 0 0\n")
                .body.vertexCount,
            3);
  EXPECT_EQ(parsePLY(header + "\xA0"
                              "0 0 0\n1 0 0\x85"
                              "2 0 0\n")
                .body.vertexCount,
            3);
}

TEST(PLYASCIIBodyTest, PiecesOnThePoolReadLikeOneSequence) {
  // Every kind of line the reader meets, many times over, with a lost vertex line, blank lines,
  // all three line ends, an element between vertices and faces and a face on a lost vertex.
  std::string vertices;
  std::string faces;
  constexpr int kVertices = 3000;
  const char* const ends[] = {"\n", "\r\n", "\r"};
  for (int i = 0; i < kVertices; ++i) {
    const char* end = ends[i % 3];
    if (i % 97 == 5) vertices += "  \t " + std::string(end);
    if (i % 101 == 7) {
      vertices += "lost line" + std::string(end);
    } else if (i % 3 == 0) {
      vertices += std::to_string(i) + " " + std::to_string(-i) + " 1 0 0 1 10 20 30" + end;
    } else {
      vertices += std::to_string(i) + ".5 2 " + std::to_string(i % 7) + end;
    }
    faces += "3 " + std::to_string(i) + " " + std::to_string((i + 1) % kVertices) + " " +
             std::to_string((i + 2) % kVertices) + (i % 11 == 0 ? " 9" : "") + end;
  }
  const auto file =
      plyHeader({"element vertex " + std::to_string(kVertices), "property float x",
                 "property float y", "property float z", "property float nx", "property float ny",
                 "property float nz", "property uchar red", "property uchar green",
                 "property uchar blue", "element edge 2", "property int a", "property int b",
                 "element face " + std::to_string(kVertices),
                 "property list uchar int vertex_indices"}) +
      vertices + "0 1\n\n1 2\n" + faces;
  const auto bytes = testing::bytesOf(file);
  const auto header = PLYParser::parseHeader(bytes);
  const std::string_view body(file.data() + header.bodyOffset, file.size() - header.bodyOffset);
  const auto sequential =
      meshes::detail::readASCIIBodySequential(body, meshes::detail::TextEncoding::ascii, header);
  ASSERT_GT(sequential.faceIndices.size(), 1000u);
  ASSERT_FALSE(sequential.vertexFlags.empty());  // some vertices without normals
  for (const std::size_t pieces : {1u, 2u, 7u, 64u, 5000u}) {
    const auto chunked = meshes::detail::readASCIIBodyInChunks(body, header, pieces);
    EXPECT_EQ(chunked.vertices(), sequential.vertices()) << pieces;
    EXPECT_EQ(chunked.faceIndices, sequential.faceIndices) << pieces;
    EXPECT_EQ(chunked.boundsMin, sequential.boundsMin) << pieces;
    EXPECT_EQ(chunked.boundsMax, sequential.boundsMax) << pieces;
    EXPECT_EQ(chunked.hasNormals, sequential.hasNormals) << pieces;
    EXPECT_EQ(chunked.hasColor, sequential.hasColor) << pieces;
  }
}

}  // namespace
}  // namespace vf
