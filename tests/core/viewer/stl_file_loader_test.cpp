/*
 * Writes small STL files into a temporary folder, loads them on the calling thread and inspects
 * the resulting tree, counts or error. The root's first child is the model, which carries the
 * normalising scale and pivot and has one child per solid, and the lights follow it. Several tests
 * rely on that order by taking child 0. Broken input has two outcomes: a file that can be read but
 * yields no triangles gives a SceneError, and one that cannot be read gives an AssetError.
 */
#include "core/viewer/stl_file_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

#include "core/viewer/scene_error.h"
#include "platform/asset/asset_error.h"
#include "tests/core/viewer/mesh_fixtures.h"

namespace vf {
namespace {

using testing::TempFolder;

// The translation a pivot matrix holds.
scene::Vec3 translationOf(const scene::Mat4& pivot) {
  return scene::Vec3(pivot[3]);
}

// Calls the synchronous function directly, so exceptions reach the test without passing through a
// future.
SceneLoadResult load(const Url& url, ColorMode mode = ColorMode::fullColor,
                     const ModelColors& colors = ThreeMFColors()) {
  return STLFileLoader().loadSceneNow(url, mode, colors);
}

// Counts of -1 match no real file, so information of another kind makes the caller's comparison
// fail.
STLFileInfo countsOf(const SceneLoadResult& result) {
  EXPECT_TRUE(result.fileInfo.has_value());
  EXPECT_EQ(result.fileInfo->infoCase(), ModelFileInfo::Case::stl);
  return result.fileInfo && result.fileInfo->asSTL() ? *result.fileInfo->asSTL()
                                                     : STLFileInfo{-1, -1};
}

// Six faces of two triangles make 12 triangles and 36 vertices. The side of 20 and the centre at
// (10, 10, 10) give the scale 1.5 / 20 and the pivot expected below.
const auto kCube = testing::boxTriangles({0, 0, 0}, {20, 20, 20});

TEST(STLFileLoaderTest, BinaryCubeBecomesANormalisedLitScene) {
  TempFolder folder;
  const auto result = load(folder.write("cube.stl", testing::binarySTL(kCube)));
  EXPECT_EQ(countsOf(result), (STLFileInfo{12, 36}));
  EXPECT_TRUE(result.colorController->entries.empty());
  EXPECT_FALSE(result.capabilities.has_value());

  const auto& root = result.scene->rootNode()->childNodes();
  ASSERT_EQ(root.size(), 4u);  // the model, then the three lights
  const auto& model = *root[0];
  EXPECT_TRUE(model.name().empty());
  EXPECT_FLOAT_EQ(model.scale().x, 1.5f / 20);
  EXPECT_EQ(translationOf(model.pivot()), scene::Vec3(10, 10, 10));
  for (std::size_t i = 1; i < 4; ++i)
    EXPECT_NE(root[i]->light(), nullptr);

  ASSERT_EQ(model.childNodes().size(), 1u);
  const auto& geometry = *model.childNodes()[0]->geometry();
  // Positions first, then normals. Viewer scenes carry both.
  ASSERT_EQ(geometry.sources().size(), 2u);
  EXPECT_EQ(geometry.sources()[0]->semantic(), scene::Semantic::vertex);
  EXPECT_EQ(geometry.sources()[1]->semantic(), scene::Semantic::normal);
  ASSERT_EQ(geometry.elements().size(), 1u);
  EXPECT_EQ(geometry.elements()[0]->primitiveType(), scene::PrimitiveType::triangles);
  ASSERT_EQ(geometry.materials.size(), 1u);
  const auto& material = *geometry.materials[0];
  EXPECT_EQ(material.lightingModel, scene::LightingModel::blinn);
  EXPECT_EQ(*material.diffuse.color(), Color::rgb(0.76, 0.81, 0.88));
  EXPECT_EQ(*material.specular.color(), Color::rgb(0.2, 0.24, 0.3));
  EXPECT_EQ(material.shininess, 0.18);
  EXPECT_TRUE(material.isDoubleSided);
}

TEST(STLFileLoaderTest, VariantsOfTheFormat) {
  // Two complete solids in one text. Each has 12 triangles, so the totals double to 24 and 72, and
  // each becomes a node of its own.
  auto twoSolids = testing::asciiSTL(kCube, "first") +
                   testing::asciiSTL(testing::boxTriangles({30, 0, 0}, {31, 1, 1}), "second");
  struct Case {
    const char* what;
    std::string bytes;
    STLFileInfo counts;
    std::size_t objects;
  };
  // The word "solid" at the start is not proof of ASCII, since a binary header may hold it too.
  // Where the declared count and the data disagree, the data decides: 12 declared but 5 present
  // gives 5 triangles and 15 vertices. The 7 extra bytes are too few for another 50-byte record
  // and are ignored.
  const Case cases[] = {
      {"binary whose header starts with \"solid\"",
       testing::binarySTL(kCube, "solid cube"),
       {12, 36},
       1},
      {"ASCII, CRLF, upper case, exponents",
       testing::asciiSTL(kCube, "cube", "\r\n", true),
       {12, 36},
       1},
      {"ASCII with two solids", twoSolids, {24, 72}, 2},
      {"binary declaring more than it holds", testing::binarySTL(kCube, "x", 12, 5), {5, 15}, 1},
      {"binary with trailing bytes", testing::binarySTL(kCube) + std::string(7, '\0'), {12, 36}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    // The upper-case extension is deliberate: it must be accepted like the lower-case one.
    const auto result = load(folder.write("model.STL", c.bytes));
    EXPECT_EQ(countsOf(result), c.counts);
    EXPECT_EQ(result.scene->rootNode()->childNodes()[0]->childNodes().size(), c.objects);
  }
}

TEST(STLFileLoaderTest, NothingToDrawFailsWithNoRenderableGeometry) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string random(3000, '\0');
  // Fixed arithmetic in place of a random generator, so each run reads the same 3000 bytes.
  for (std::size_t i = 0; i < random.size(); ++i)
    random[i] = static_cast<char>((i * 7919 + 13) % 251);
  // A count of 0xFFFFFFFF at 50 bytes a triangle would mean over 200 GB, so memory must not be
  // reserved on the strength of the header.
  const Case cases[] = {
      {"empty file", ""},
      {"binary with no triangles", testing::binarySTL({})},
      {"count 0xFFFFFFFF and no data", testing::binarySTL({}, "x", 0xFFFFFFFFu)},
      {"random bytes", random},
      {"ASCII solid without facets", "solid empty\nendsolid empty\n"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const auto url = folder.write("bad.stl", c.bytes);
    // Caught by hand because the error's case is checked as well as its type. An exception of
    // another type escapes and fails the test.
    try {
      load(url);
      ADD_FAILURE() << c.what << " loaded";
    } catch (const SceneError& error) {
      EXPECT_EQ(error.errorCase(), SceneError::Case::noRenderableGeometry) << c.what;
    }
  }
}

TEST(STLFileLoaderTest, NonFiniteCoordinatesNeverReachTheScene) {
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  auto triangles = kCube;
  // The finite corners of both added triangles lie within the cube's bounds, so the expected scale
  // and pivot are the same as for the cube alone.
  triangles.push_back({glm::vec3(nan, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)});
  triangles.push_back({glm::vec3(0, 0, inf), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)});
  TempFolder folder;
  const auto result = load(folder.write("nan.stl", testing::binarySTL(triangles)));
  const auto& model = *result.scene->rootNode()->childNodes()[0];
  EXPECT_FLOAT_EQ(model.scale().x, 1.5f / 20);  // normalised to the finite cube
  EXPECT_EQ(translationOf(model.pivot()), scene::Vec3(10, 10, 10));
  const auto& vertices = *model.childNodes()[0]->geometry()->source(scene::Semantic::vertex);
  // Checks the stored vertices as well, because a correct bounding box alone would not show that
  // the bad values are gone.
  for (std::int64_t i = 0; i < vertices.vectorCount(); ++i) {
    const auto v = vertices.vector(i);
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << i;
  }
}

// A solid's name normally becomes its node's name. Reserved ones are left blank, since a search by
// name could otherwise find the user's solid: plateFillNode, for one, is what makePlateFillNode
// calls its node.
TEST(STLFileLoaderTest, ReservedNamesAreNotPassedThrough) {
  for (const char* name :
       {"plateFillNode", "wireframe", "cameraFocalPoint", "baseGrid", "DXFPoint"}) {
    TempFolder folder;
    const auto result = load(folder.write("named.stl", testing::asciiSTL(kCube, name)));
    EXPECT_TRUE(result.scene->rootNode()->childNodes()[0]->childNodes()[0]->name().empty()) << name;
  }
  TempFolder folder;
  const auto result = load(folder.write("named.stl", testing::asciiSTL(kCube, "bracket")));
  EXPECT_EQ(result.scene->rootNode()->childNodes()[0]->childNodes()[0]->name(), "bracket");
}

// The loader gives STL models one fixed material, so neither the mode nor the color set may alter
// the counts, the placement or the diffuse color.
TEST(STLFileLoaderTest, ColourModeAndSetChangeNothing) {
  TempFolder folder;
  const auto url = folder.write("cube.stl", testing::binarySTL(kCube));
  const auto a = load(url, ColorMode::fullColor, ThreeMFColors());
  const auto b = load(url, ColorMode::objectColor, DXFColors());
  EXPECT_EQ(countsOf(a), countsOf(b));
  const auto& modelA = *a.scene->rootNode()->childNodes()[0];
  const auto& modelB = *b.scene->rootNode()->childNodes()[0];
  EXPECT_EQ(modelA.localTransform(), modelB.localTransform());
  EXPECT_EQ(*modelA.childNodes()[0]->geometry()->firstMaterial()->diffuse.color(),
            *modelB.childNodes()[0]->geometry()->firstMaterial()->diffuse.color());
}

TEST(STLFileLoaderTest, UnreadableFilesFailWithTheirReadError) {
  TempFolder folder;
  const auto fifo = folder.path() / "pipe.stl";
  // Opening a pipe for reading normally waits until someone writes to it. The loader has to notice
  // the file type first, or this test would hang instead of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(folder.path() / "folder.stl");
  struct Case {
    Url url;
    const char* message;
  };
  // The messages are compared in full, with typographic quotes and the file's name without its
  // folder. The pipe and the folder share one wording.
  const Case cases[] = {
      {Url::fromLocalPath(folder.path() / "missing.stl"),
       "The file \u201cmissing.stl\u201d couldn\u2019t be opened because there is no such file."},
      {Url::fromLocalPath(fifo),
       "The file \u201cpipe.stl\u201d couldn\u2019t be opened because it isn\u2019t a regular "
       "file."},
      {Url::fromLocalPath(folder.path() / "folder.stl"),
       "The file \u201cfolder.stl\u201d couldn\u2019t be opened because it isn\u2019t a regular "
       "file."},
  };
  for (const auto& c : cases) {
    try {
      load(c.url);
      ADD_FAILURE() << c.url.path() << " loaded";
    } catch (const asset::AssetError& error) {
      EXPECT_EQ(error.kind(), asset::AssetError::Kind::unreadableFile) << c.url.path();
      EXPECT_EQ(error.localizedDescription(), c.message);
    }
  }
  // A remote address is turned down as a SceneError, not as a read error.
  EXPECT_THROW(load(*Url::parse("https://example.com/cube.stl")), SceneError);
}

}  // namespace
}  // namespace vf
