/*
 * Loads small OBJ files written to a temporary folder and checks the scene, the counts and the
 * materials that come out. Most tests share a four-vertex square and append their own face lines,
 * so face indices refer to that square. The cases cover bad indices, material libraries that must
 * be ignored, object names, and the crease angle at which generated normals split an edge. The
 * last test loads the same file through the thumbnail path to show where the two differ.
 */
#include "core/viewer/obj_file_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/viewer/scene_error.h"
#include "core/viewer/stl_file_loader.h"
#include "tests/core/viewer/mesh_fixtures.h"

namespace vf {
namespace {

using testing::TempFolder;

SceneLoadResult load(const Url& url, std::optional<Url> folder = std::nullopt) {
  return OBJFileLoader(std::move(folder)).loadSceneNow(url, ColorMode::fullColor, ThreeMFColors());
}

// OBJ results report their counts in the same structure as STL, read through asSTL, although their
// case is obj. If asSTL has nothing to give, both counts are -1, which no loaded model has, so the
// caller's comparison fails as well.
STLFileInfo countsOf(const SceneLoadResult& result) {
  EXPECT_TRUE(result.fileInfo.has_value());
  EXPECT_EQ(result.fileInfo->infoCase(), ModelFileInfo::Case::obj);
  return result.fileInfo && result.fileInfo->asSTL() ? *result.fileInfo->asSTL()
                                                     : STLFileInfo{-1, -1};
}

// The path goes from the root to the model node and then to its first object. The reference points
// into the scene held by the result, so the result must be kept in a variable while it is used.
const scene::Node& firstObject(const SceneLoadResult& result) {
  return *result.scene->rootNode()->childNodes().at(0)->childNodes().at(0);
}

// Vertices only, without a face. A relative index counts back from the end of this list, so -1 is
// the fourth vertex and -4 the first.
constexpr std::string_view kSquare = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

TEST(OBJFileLoaderTest, QuadsAreTriangulatedAndNormalsGenerated) {
  TempFolder folder;
  const auto result = load(folder.write("quad.obj", std::string(kSquare) + "f 1 2 3 4\n"));
  EXPECT_EQ(countsOf(result).triangleCount, 2);
  EXPECT_TRUE(result.colorController->entries.empty());
  EXPECT_FALSE(result.capabilities.has_value());
  const auto& geometry = *firstObject(result).geometry();
  ASSERT_NE(geometry.source(scene::Semantic::normal), nullptr);
  const auto normal = geometry.source(scene::Semantic::normal)->vector(0);
  // The sign is left open: the square lies flat in z = 0, so a unit normal must have a z of 1 or
  // -1.
  EXPECT_NEAR(std::abs(normal.z), 1.0f, 1e-5f);
  EXPECT_EQ(geometry.source(scene::Semantic::texcoord), nullptr);
}

TEST(OBJFileLoaderTest, TextureCoordinatesAndGivenNormalsAreCarried) {
  TempFolder folder;
  const auto result = load(folder.write(
      "uv.obj", std::string(kSquare) + "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1\n"));
  const auto& geometry = *firstObject(result).geometry();
  // The order of the sources is part of the check: positions, normals, then texture coordinates as
  // two 4-byte components.
  ASSERT_EQ(geometry.sources().size(), 3u);
  EXPECT_EQ(geometry.sources()[0]->semantic(), scene::Semantic::vertex);
  EXPECT_EQ(geometry.sources()[1]->semantic(), scene::Semantic::normal);
  const auto& uv = *geometry.sources()[2];
  EXPECT_EQ(uv.semantic(), scene::Semantic::texcoord);
  EXPECT_EQ(uv.componentsPerVector(), 2);
  EXPECT_EQ(uv.bytesPerComponent(), 4);
  // The file has four vertices but its one face uses three, and only those are counted.
  EXPECT_EQ(countsOf(result), (STLFileInfo{1, 3}));
}

TEST(OBJFileLoaderTest, NamedMaterialsNeverReachTheScene) {
  TempFolder folder;
  folder.write("colours.mtl", "newmtl red\nKd 1 0 0\nmap_Kd red.png\n");
  // One library exists and one does not, and each face names a different material. The result must
  // be the same default colour in both cases, whether or not the loader knows the folder. Reading
  // the library would turn the first face red.
  const auto text = "mtllib colours.mtl\nmtllib missing.mtl\n" + std::string(kSquare) +
                    "usemtl red\nf 1 2 3\nusemtl blue\nf 1 3 4\n";
  const auto url = folder.write("coloured.obj", text);
  const auto withoutFolder = load(url);
  const auto withFolder = load(url, Url::fromLocalPath(folder.path()));
  for (const auto* result : {&withoutFolder, &withFolder}) {
    const auto& geometry = *firstObject(*result).geometry();
    ASSERT_FALSE(geometry.materials.empty());
    // Materials are paired with elements by position, so the lists must have equal length.
    EXPECT_EQ(geometry.materials.size(), geometry.elements().size());
    for (const auto& material : geometry.materials) {
      EXPECT_EQ(*material->diffuse.color(), Color::rgb(0.76, 0.81, 0.88));
      EXPECT_EQ(material->lightingModel, scene::LightingModel::blinn);
    }
    EXPECT_EQ(countsOf(*result).triangleCount, 2);
  }
  EXPECT_EQ(countsOf(withoutFolder), countsOf(withFolder));
}

// Library lines naming a device or a FIFO must not stall the load: they are never opened.
TEST(OBJFileLoaderTest, LibraryLinesAreNeverOpened) {
  TempFolder folder;
  // Opening a FIFO for reading waits until something writes to it, and /dev/zero has no end, so a
  // loader that opened either one would hang here instead of failing an expectation.
  ASSERT_EQ(::mkfifo((folder.path() / "pipe.mtl").c_str(), 0600), 0);
  const auto url =
      folder.write("hostile.obj", "mtllib /dev/zero\nmtllib pipe.mtl\nmtllib ../../etc/passwd\n" +
                                      std::string(kSquare) + "f 1 2 3\n");
  EXPECT_EQ(countsOf(load(url)).triangleCount, 1);
}

TEST(OBJFileLoaderTest, FaceIndices) {
  struct Case {
    const char* what;
    std::string faces;
    std::int64_t triangles;  // -1: nothing to draw
  };
  // With four vertices, -3 -2 -1 means vertices 2, 3 and 4, while -100 would land before the
  // first. A bad index costs only its own face: the valid face beside it still counts as one
  // triangle. When no face is left, loading throws SceneError.
  const Case cases[] = {
      {"negative (relative) indices", "f -3 -2 -1\n", 1},
      {"an index past the last vertex drops its face", "f 1 2 99\nf 1 2 3\n", 1},
      {"a relative index before the first vertex drops its face", "f -100 1 2\nf 1 3 4\n", 1},
      {"index 0 is no vertex", "f 0 1 2\nf 2 3 4\n", 1},
      {"only bad faces leave nothing to draw", "f 1 2 99\nf -100 1 2\n", -1},
      {"vertices without faces", "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const auto url = folder.write("faces.obj", std::string(kSquare) + c.faces);
    if (c.triangles < 0) {
      EXPECT_THROW(load(url), SceneError);
    } else {
      EXPECT_EQ(countsOf(load(url)).triangleCount, c.triangles);
    }
  }
}

TEST(OBJFileLoaderTest, ObjectsBecomeNamedNodes) {
  TempFolder folder;
  // The vertices come before the first object line, and all three objects index that one list, so
  // numbering does not restart with a new object.
  const auto url = folder.write(
      "two.obj", std::string(kSquare) + "o a\nf 1 2 3\no b\nf 1 3 4\no wireframe\nf 2 3 4\n");
  const auto result = load(url);
  const auto& objects = result.scene->rootNode()->childNodes().at(0)->childNodes();
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0]->name(), "a");
  EXPECT_EQ(objects[1]->name(), "b");
  EXPECT_TRUE(objects[2]->name().empty());  // a reserved name is not passed through
  EXPECT_EQ(countsOf(result).triangleCount, 3);
}

// Two faces meeting at 60 degrees (normals with a dot product of 0.5): the viewer's crease
// threshold of pi/4 keeps the edge sharp, the thumbnail's threshold of 0 smooths across it.
TEST(OBJFileLoaderTest, CreaseThresholdDiffersFromTheThumbnailPath) {
  TempFolder folder;
  // The second face runs along the shared edge in the opposite direction, 2 to 1, so both faces
  // have consistent winding. All corners use the same texture coordinate, which rules out a split
  // caused by differing coordinates and leaves the normals as the only reason.
  const auto url = folder.write(
      "hinge.obj",
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 -0.5 0.8660254\nvt 0 0\nf 1/1 2/1 3/1\nf 2/1 1/1 4/1\n");
  const auto viewer = load(url);
  const auto& viewerGeometry = *firstObject(viewer).geometry();
  EXPECT_NE(viewerGeometry.source(scene::Semantic::texcoord), nullptr);
  // The angle of 60 degrees is about 1.05 radians, above pi/4 at about 0.79. The two vertices on
  // the shared edge are therefore doubled: 4 + 2 = 6.
  EXPECT_EQ(countsOf(viewer).vertexCount, 6);  // the shared edge split

  const auto [scene, model] = makeSTLScene(url);
  std::int64_t vertices = 0, triangles = 0;
  countGeometry(*scene->rootNode(), vertices, triangles);
  EXPECT_EQ(vertices, 4);  // smoothed across the edge
  EXPECT_EQ(triangles, 2);
  // The thumbnail path leaves out texture coordinates although the file has them, while the
  // viewer's geometry above keeps them.
  EXPECT_EQ(model->childNodes().at(0)->geometry()->source(scene::Semantic::texcoord), nullptr);
}

}  // namespace
}  // namespace vf
