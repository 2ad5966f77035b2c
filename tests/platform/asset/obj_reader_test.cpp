#include "platform/asset/obj_reader.h"

#include "platform/asset/detail/obj_statements.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "tests/platform/asset/asset_test_util.h"

namespace vf::asset {
namespace {

using test::normalsOf;
using test::positionsOf;
using test::texcoordsOf;
using test::triangleCount;
using test::triangleIndices;

const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

TEST(OBJReader, QuadBecomesTwoTrianglesOverFourVertices) {
  const MeshAsset asset = readOBJ(square + "f 1 2 3 4\n");
  ASSERT_EQ(asset.objects.size(), 1u);
  const Mesh& mesh = *asset.objects[0].mesh;
  EXPECT_EQ(mesh.vertexCount(), 4u);
  ASSERT_EQ(mesh.submeshes().size(), 1u);
  EXPECT_EQ(mesh.submeshes()[0].geometryType(), GeometryType::triangles);
  EXPECT_EQ(mesh.submeshes()[0].indexType(), IndexType::uint8);
  // Both diagonals are equally long: split along 2-4, vertices numbered by first use.
  EXPECT_EQ(triangleIndices(mesh), (std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2}));
  EXPECT_EQ(positionsOf(mesh)[3], glm::vec3(1, 1, 0));
  EXPECT_TRUE(asset.warnings.empty());
}

TEST(OBJReader, AttributesArePresentOnlyWhenEveryCornerHasThem) {
  const std::string attributes = square + "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\n";
  struct Case {
    const char* what;
    std::string faces;
    bool normals;
    bool texcoords;
  };
  const Case cases[] = {
      {"positions only", "f 1 2 3\n", false, false},
      {"normals on every corner", "f 1//1 2//1 3//1\n", true, false},
      {"texture coordinates on every corner", "f 1/1 2/2 3/3\n", false, true},
      {"both", "f 1/1/1 2/2/1 3/3/1\n", true, true},
      {"one face lacks normals", "f 1/1/1 2/2/1 3/3/1\nf 1/1 3/3 4/1\n", false, true},
      {"one corner lacks them", "f 1/1/1 2/2/1 3\n", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MeshAsset asset = readOBJ(attributes + c.faces);
    const Mesh& mesh = *asset.objects.at(0).mesh;
    EXPECT_EQ(mesh.vertexAttributeData(vertexAttributeNormal, VertexFormat::float3).has_value(),
              c.normals);
    EXPECT_EQ(mesh.vertexAttributeData(vertexAttributeTexcoord, VertexFormat::float2).has_value(),
              c.texcoords);
  }
}

TEST(OBJReader, CarriesTextureCoordinatesAndNormals) {
  const MeshAsset asset =
      readOBJ(square + "vt 0.25 0.5\nvt 0.75 0.5\nvt 0.75 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1\n");
  const Mesh& mesh = *asset.objects[0].mesh;
  EXPECT_EQ(texcoordsOf(mesh),
            (std::vector<glm::vec2>{{0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 1.0f}}));
  EXPECT_EQ(normalsOf(mesh), (std::vector<glm::vec3>(3, {0, 0, 1})));
}

TEST(OBJReader, OneVertexPerDistinctCorner) {
  // A cube of 8 positions and 6 normals: each corner position meets three normals.
  const std::string cube =
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 0 0 1\nv 1 0 1\nv 0 1 1\nv 1 1 1\n"
      "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 0 1 0\nvn -1 0 0\nvn 1 0 0\n"
      "f 1//1 3//1 4//1 2//1\nf 5//2 6//2 8//2 7//2\nf 1//3 2//3 6//3 5//3\n"
      "f 3//4 7//4 8//4 4//4\nf 1//5 5//5 7//5 3//5\nf 2//6 4//6 8//6 6//6\n";
  const MeshAsset normalAsset = readOBJ(cube);
  const Mesh& withNormals = *normalAsset.objects[0].mesh;
  EXPECT_EQ(withNormals.vertexCount(), 24u);
  EXPECT_EQ(triangleIndices(withNormals).size(), 36u);

  std::string positionsOnly = cube;
  for (std::size_t at; (at = positionsOnly.find("//")) != std::string::npos;) {
    positionsOnly.erase(at, 3);
  }
  const MeshAsset sharedAsset = readOBJ(positionsOnly);
  const Mesh& shared = *sharedAsset.objects[0].mesh;
  EXPECT_EQ(shared.vertexCount(), 8u);
  EXPECT_FALSE(shared.vertexAttributeData(vertexAttributeNormal, VertexFormat::float3));
}

TEST(OBJReader, ResolvesRelativeIndicesAgainstTheListSoFar) {
  const MeshAsset asset = readOBJ("v 9 9 9\n" + square + "f -3 -2 -1\nv 5 5 5\nf -4 -3 -1\n");
  const Mesh& mesh = *asset.objects[0].mesh;
  const auto positions = positionsOf(mesh);
  const auto indices = triangleIndices(mesh);
  ASSERT_EQ(indices.size(), 6u);
  std::vector<glm::vec3> corners;
  for (auto i : indices)
    corners.push_back(positions[i]);
  EXPECT_EQ(corners, (std::vector<glm::vec3>{
                         {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {5, 5, 5}}));
}

TEST(OBJReader, RelativeIndicesReachAcrossTheTextsParts) {
  // A few megabytes are read in parts on several threads; each face names the three vertices
  // before it, and the last line has no line end.
  std::string text;
  int triangles = 0;
  for (int i = 0; text.size() < (std::size_t{3} << 20); ++i) {
    text += "v " + std::to_string(i) + " 0 0\r\n";
    if (i % 3 == 2) {
      text += "f -3 -2 -1\r\n";
      ++triangles;
    }
  }
  text += "v 0 1 0\nv 1 1 0\nv 2 1 0\nf -1 -2 -3";
  const MeshAsset asset = readOBJ(text);
  const Mesh& mesh = *asset.objects.at(0).mesh;
  const auto positions = positionsOf(mesh);
  const auto indices = triangleIndices(mesh);
  ASSERT_EQ(indices.size(), 3u * (triangles + 1));
  for (int t = 0; t < triangles; ++t) {
    for (int k = 0; k < 3; ++k)
      ASSERT_EQ(positions[indices[3 * t + k]].x, static_cast<float>(3 * t + k)) << t;
  }
  EXPECT_EQ(positions[indices.back()], glm::vec3(0, 1, 0));
  EXPECT_TRUE(asset.warnings.empty());
}

TEST(OBJReader, FacesInEveryPartSeeOnlyTheLinesBeforeThem) {
  // Megabytes of text, so read in parts: faces naming vertices the file defines only later
  // are left out, as are faces on an overflowing vertex, whichever part they are in.
  std::string text;
  int kept = 0, forward = 0, overflowing = 0;
  for (int i = 0; text.size() < (std::size_t{3} << 20); ++i) {
    text += (i % 5000 == 4999 ? "v 1e400 " : "v " + std::to_string(i) + " ") + "0 0\n";
    if (i % 5000 == 4999) {
      text += "f -1 -2 -3\n";
      ++overflowing;
    } else if (i % 3 == 2) {
      text += "f -3 -2 -1\n";
      ++(i % 5000 <= 1 ? overflowing : kept);  // the last three may take in the overflow
    }
    if (i % 4000 == 100) {
      text += "f " + std::to_string(i + 2) + " 1 2\n";  // one past the last vertex so far
      ++forward;
    }
  }
  ASSERT_GT(detail::parseOBJStatements(text).size(), 2u);
  const MeshAsset asset = readOBJ(text);
  EXPECT_EQ(triangleCount(asset), static_cast<std::size_t>(kept));
  EXPECT_EQ(asset.warnings,
            (std::vector<std::string>{
                std::to_string(forward) +
                    " OBJ faces refer to vertices, texture coordinates or normals the file does "
                    "not have and were left out.",
                std::to_string(overflowing) +
                    " OBJ faces have non-finite coordinates and were left out."}));
}

TEST(OBJReader, FacesWithIndicesOutsideTheirListsAreLeftOut) {
  const std::string attributes = square + "vt 0 0\nvn 0 0 1\n";
  struct Case {
    const char* what;
    std::string face;
  };
  const Case cases[] = {
      {"vertex past the end", "f 1 2 99\n"},
      {"relative index before the start", "f -100 1 2\n"},
      {"vertex index 0", "f 0 1 2\n"},
      {"texture coordinate past the end", "f 1/2 2/1 3/1\n"},
      {"normal before the start", "f 1//-2 2//1 3//1\n"},
      {"quad with one bad corner", "f 1 2 3 5\n"},
      {"index beyond 32 bits", "f 1 2 99999999999\n"},
      {"vertex index of text", "f a b c\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The bad face sits between two good ones, which both stay.
    const MeshAsset asset = readOBJ(attributes + "f 1 2 3\n" + c.face + "f 1 3 4\n");
    EXPECT_EQ(triangleCount(asset), 2u);
    EXPECT_EQ(asset.warnings.size(), 1u);
  }
}

TEST(OBJReader, NonFiniteCoordinates) {
  // 1e400 overflows a float; the face using it is left out, the others stay.
  const MeshAsset asset = readOBJ(square +
                                  "v 1e400 0 0\nvn 1e400 0 0\nvt 1e400 0\n"
                                  "f 1 2 5\nf 1 2 3\nf 1//1 3//1 4//1\nf 1/1 3/1 4/1\n");
  EXPECT_EQ(triangleCount(asset), 3u);
  EXPECT_EQ(asset.warnings.size(), 1u);
  // A corner with an unusable normal or texture coordinate just lacks it.
  const Mesh& mesh = *asset.objects[0].mesh;
  EXPECT_FALSE(mesh.vertexAttributeData(vertexAttributeNormal, VertexFormat::float3));
  EXPECT_FALSE(mesh.vertexAttributeData(vertexAttributeTexcoord, VertexFormat::float2));
  for (const auto& p : positionsOf(mesh))
    EXPECT_TRUE(std::isfinite(p.x));
}

TEST(OBJReader, NoFacesGiveNoObjects) {
  for (const char* text : {"", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", "# nothing\n\n", "o empty\ng x\n",
                           "v 0 0 0\nv 1 0 0\nf 1 2\n", "\x01\x02garbage\xff\n"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(readOBJ(std::string_view(text)).objects.empty());
  }
}

TEST(OBJReader, ShapesBecomeNamedObjects) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"two objects", square + "o a\nf 1 2 3\no b\nf 1 3 4\n", {"a", "b"}},
      {"faces before any name", square + "f 1 2 3\no b\nf 1 3 4\n", {"", "b"}},
      {"a group right after an object names the shape",
       square + "o a\ng a_part\nf 1 2 3\n",
       {"a_part"}},
      {"several group names are joined", square + "g left  wing\nf 1 2 3\n", {"left wing"}},
      {"an object name keeps its spaces, not the line end",
       square + "o my part \r\nf 1 2 3\n",
       {"my part"}},
      {"empty shapes leave nothing", square + "o a\no b\nf 1 2 3\no c\n", {"b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MeshAsset asset = readOBJ(c.text);
    std::vector<std::string> names;
    for (const auto& object : asset.objects)
      names.push_back(object.name);
    EXPECT_EQ(names, c.names);
  }
}

TEST(OBJReader, OneSubmeshPerMaterialInOrderOfFirstUse) {
  const MeshAsset asset = readOBJ(square +
                                  "mtllib missing.mtl\nf 1 2 3\nusemtl red\nf 1 3 4\n"
                                  "usemtl blue\nf 2 3 4\nusemtl red\nf 1 2 4\n");
  const auto& submeshes = asset.objects.at(0).mesh->submeshes();
  ASSERT_EQ(submeshes.size(), 3u);
  EXPECT_EQ(submeshes[0].materialName(), "");
  EXPECT_EQ(submeshes[1].materialName(), "red");
  EXPECT_EQ(submeshes[1].indexCount(), 6u);
  EXPECT_EQ(submeshes[2].materialName(), "blue");
  EXPECT_EQ(submeshes[2].indexCount(), 3u);
}

TEST(OBJReader, NeverOpensMaterialLibraries) {
  // A FIFO nobody writes to would block an open forever; /dev/zero would never end.
  const auto folder =
      std::filesystem::temp_directory_path() / ("vf_obj_mtllib_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto fifo = folder / "materials.mtl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string text = "mtllib /dev/zero\nmtllib " + fifo.string() +
                           "\nmtllib materials.mtl\nusemtl red\n" + square + "f 1 2 3\n";
  const MeshAsset asset = readOBJ(text);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(triangleCount(asset), 1u);
}

TEST(OBJReader, LineEndingsAndComments) {
  const MeshAsset asset = readOBJ(
      "# exported\r\nv 0 0 0\r\nv 1 0 0 # trailing\r\nv 0 1 0\rv 1 1 0\r\n\r\n  f 1 2 3\r\nf 2 4 "
      "3");
  EXPECT_EQ(triangleCount(asset), 2u);
}

double polygonArea(const std::vector<glm::vec3>& positions,
                   const std::vector<std::uint32_t>& indices) {
  double area = 0;
  for (std::size_t i = 0; i < indices.size(); i += 3) {
    const glm::vec3 a = positions[indices[i]], b = positions[indices[i + 1]],
                    c = positions[indices[i + 2]];
    area += 0.5 * glm::length(glm::cross(b - a, c - a));
  }
  return area;
}

TEST(OBJReader, ConcavePolygonsAreTriangulatedInsideTheirOutline) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t triangles;  // at most: a corner on a straight run may join no triangle
    double area;
  };
  const Case cases[] = {
      // An L of area 3 whose fan from the first corner would cover the notch; (1 1) lies on
      // the diagonal from (2 0) to (0 2), so three triangles can fill it.
      {"L-shaped hexagon", "v 0 2 0\nv 0 0 0\nv 2 0 0\nv 2 1 0\nv 1 1 0\nv 1 2 0\nf 1 2 3 4 5 6\n",
       4, 3.0},
      // The shorter diagonal of this dart runs outside it.
      {"dart-shaped quad", "v 0 0 0\nv 2 1 0\nv 4 0 0\nv 2 10 0\nf 1 2 3 4\n", 2, 18.0},
      {"L standing in the xz plane, clockwise",
       "v 0 0 2\nv 1 0 2\nv 1 0 1\nv 2 0 1\nv 2 0 0\nv 0 0 0\nf 1 2 3 4 5 6\n", 4, 3.0},
      {"convex pentagon", "v 0 0 0\nv 2 0 0\nv 3 1 0\nv 1 2 0\nv -1 1 0\nf 1 2 3 4 5\n", 3, 5.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MeshAsset asset = readOBJ(c.text);
    const Mesh& mesh = *asset.objects.at(0).mesh;
    const auto indices = triangleIndices(mesh);
    EXPECT_LE(indices.size(), 3 * c.triangles);
    EXPECT_NEAR(polygonArea(positionsOf(mesh), indices), c.area, 1e-5);
  }
}

std::string circleFace(int corners, bool star) {
  std::string text;
  for (int i = 0; i < corners; ++i) {
    const double angle = 2 * std::numbers::pi * i / corners;
    const double radius = star && i % 2 ? 0.5 : 1.0;
    text += "v " + test::numberText(static_cast<float>(radius * std::cos(angle))) + " " +
            test::numberText(static_cast<float>(radius * std::sin(angle))) + " 0\n";
  }
  text += "f";
  for (int i = 1; i <= corners; ++i)
    text += " " + std::to_string(i);
  return text + "\n";
}

TEST(OBJReader, HugePolygonsFinish) {
  // One face of 200,000 corners: quadratic triangulation would take minutes.
  for (bool star : {false, true}) {
    SCOPED_TRACE(star ? "concave star" : "convex circle");
    const MeshAsset asset = readOBJ(circleFace(200000, star));
    EXPECT_EQ(triangleCount(asset), 199998u);
  }
}

TEST(OBJReader, TrianglesEarnTriangulationBudgetForLaterPolygons) {
  // A concave star of 6000 corners needs 36 M steps of work, more than the budget a file of
  // its size starts with; the corners of 100,000 triangles before it earn the rest, so it is
  // filled inside its outline instead of becoming a fan that covers its notches.
  constexpr int corners = 6000;
  std::string star = circleFace(corners, true);
  star.replace(star.find("\nf ") + 1, std::string::npos, "f");
  for (int i = corners; i >= 1; --i)
    star += " -" + std::to_string(i);
  star += "\n";
  // Radii alternate between 1 and 0.5: each of the n wedges between neighbours has the area
  // 0.5 * 1 * 0.5 * sin(2 pi / n).
  const double starArea = 0.25 * corners * std::sin(2 * std::numbers::pi / corners);
  std::string triangles = "o triangles\nv 5 5 0\nv 6 5 0\nv 5 6 0\n";
  for (int i = 0; i < 100000; ++i)
    triangles += "f 1 2 3\n";
  for (const bool earned : {false, true}) {
    SCOPED_TRACE(earned ? "after triangles" : "alone");
    const MeshAsset asset = readOBJ((earned ? triangles : std::string()) + "o star\n" + star);
    const Mesh& mesh = *asset.objects.back().mesh;
    const double area = polygonArea(positionsOf(mesh), triangleIndices(mesh));
    if (earned) {
      EXPECT_NEAR(area, starArea, 1e-3);
    } else {
      EXPECT_GT(area, starArea + 0.1);
    }
  }
}

}  // namespace
}  // namespace vf::asset
