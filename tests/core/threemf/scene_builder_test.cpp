// The whole 3MF load, from package bytes (or a file) to the scene, its colour controller and
// its file information.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "core/threemf/geometry_preparation.h"
#include "core/threemf/package/model_error.h"
#include "core/threemf/system_colors.h"
#include "core/threemf/threemf_model_file_type.h"
#include "core/threemf/threemf_scene_builder.h"
#include "core/viewer/scene_error.h"
#include "platform/io/read_file.h"
#include "platform/scene/material.h"
#include "tests/core/threemf/project_fixtures.h"
#include "tests/support/temp_folder.h"

namespace vf {
namespace {

using threemf::testing::bambuProjectPackage;
using threemf::testing::plainCubePackage;
using threemf::testing::prusaProjectPackage;

// Initialised with the other globals before main runs, so the variable is set before a test can
// load anything. The value "yes" must not switch the diagnostics on.
const bool kDiagnosticsAskedWrongly = [] {
  return setenv("THREEMF_DEBUG_TRANSFORMS", "yes", 1) == 0;
}();

// The outcome of one load: either a result or an error is set, never both, and the printed lines
// are there in both cases.
struct Load {
  std::optional<SceneLoadResult> result;
  std::exception_ptr error;
  std::vector<std::string> lines;  // what the load printed
};

// Runs a whole load from package bytes and records what it returned, threw and printed.
Load load(const threemf::testing::PackageWriter& package, ColorMode mode = ColorMode::objectColor) {
  Load outcome;
  ::testing::internal::CaptureStdout();
  // An exception must not leave this function while the output is being captured: the capture
  // would stay open, and the next one to start would abort the test program.
  try {
    outcome.result = ThreeMFSceneBuilder::loadScene(package.shared(), mode, ThreeMFColors());
  } catch (...) {
    outcome.error = std::current_exception();
  }
  std::istringstream printed(::testing::internal::GetCapturedStdout());
  for (std::string line; std::getline(printed, line);)
    outcome.lines.push_back(line);
  return outcome;
}

// The printed lines without the plate-data child's, which may come at any point, each cut
// before its measured value.
std::vector<std::string> loaderLines(const Load& outcome) {
  std::vector<std::string> lines;
  for (const std::string& line : outcome.lines) {
    // The plate data is read alongside the rest of the load, so the place of its line is not fixed
    // and would make comparisons fail at random.
    if (line.rfind("loadPlateRenderData: ", 0) == 0) continue;
    // "loadScene: seconds=0.01" becomes "loadScene". A line without a measured value, such as the
    // one that counts the jobs, is kept whole because the search then returns npos.
    lines.push_back(line.substr(0, line.find(": seconds=")));
  }
  return lines;
}

// The model's nodes hang under the first child of the root. The reference points into the result's
// scene, so the Load has to outlive it.
const scene::Node& containerOf(const SceneLoadResult& result) {
  return *result.scene->rootNode()->childNodes().at(0);
}

Color firstDiffuse(const scene::Geometry& geometry) {
  return *geometry.materials.at(0)->diffuse.color();
}

TEST(ThreeMFSceneBuilder, PlainFileGivesOneNodePerComponentLitAndNormalised) {
  const Load outcome = load(plainCubePackage());
  ASSERT_TRUE(outcome.result) << localizedDescription(outcome.error);
  const SceneLoadResult& result = *outcome.result;

  const auto& root = result.scene->rootNode()->childNodes();
  ASSERT_EQ(root.size(), 4u) << "the container and three lights";
  for (std::size_t i = 1; i < 4; ++i)
    EXPECT_TRUE(root[i]->light());
  const scene::Node& container = containerOf(result);
  ASSERT_EQ(container.childNodes().size(), 1u) << "no plates without slicer metadata";
  // The container scales the longest side to 1.5, so a 10 mm cube gets 0.15. The node below keeps
  // its position in the file's own units.
  EXPECT_FLOAT_EQ(container.scale().x, 1.5f / 10);
  const auto& node = *container.childNodes()[0];
  EXPECT_EQ(node.position(), scene::Vec3(5, 0, 0));

  ASSERT_EQ(result.colorController->entries.size(), 1u);
  const SceneColorEntry& entry = result.colorController->entries[0];
  EXPECT_EQ(entry.node.lock().get(), &node);
  // Object colour is the default mode of the helper, so the node starts with that geometry.
  EXPECT_EQ(node.geometry(), entry.objectColorGeometry);
  // Object colour: the base material the object names; full colour adds the triangles' own.
  ASSERT_EQ(entry.objectColorGeometry->elements().size(), 1u);
  // The orange is written #FF8800, and 0x88 is 136.
  EXPECT_EQ(firstDiffuse(*entry.objectColorGeometry), Color::rgb(1, 136 / 255.0, 0));
  // One element for the red triangle, one for the blue, and one for the ten that keep the object's
  // material. The red one comes first.
  ASSERT_EQ(entry.fullColorGeometry->elements().size(), 3u);
  EXPECT_EQ(firstDiffuse(*entry.fullColorGeometry), Color::rgb(1, 0, 0));
  EXPECT_EQ(entry.fullColorGeometry->elements()[2]->primitiveCount(), 10);

  ASSERT_TRUE(result.fileInfo);
  // Everything else is left at its default, so the comparison also fails if a plain file gains a
  // printer, filaments or a print time.
  ThreeMFFileInfo onlyTheCount;
  onlyTheCount.objectCount = 1;
  EXPECT_EQ(*result.fileInfo->asThreeMF(), onlyTheCount);
  EXPECT_FALSE(result.capabilities);
  EXPECT_EQ(loaderLines(outcome),
            (std::vector<std::string>{"geometryPrep starting 1 jobs", "prepareComponents",
                                      "sceneNodeBuild", "loadScene"}));
}

// Both geometries are made whatever the mode, and the mode just picks the one that the node shows
// first.
TEST(ThreeMFSceneBuilder, ColourModeChoosesTheFirstGeometryShown) {
  for (const ColorMode mode : {ColorMode::objectColor, ColorMode::fullColor}) {
    const Load outcome = load(plainCubePackage(), mode);
    ASSERT_TRUE(outcome.result);
    const SceneColorEntry& entry = outcome.result->colorController->entries.at(0);
    EXPECT_EQ(entry.node.lock()->geometry(),
              mode == ColorMode::fullColor ? entry.fullColorGeometry : entry.objectColorGeometry);
    EXPECT_NE(entry.objectColorGeometry, entry.fullColorGeometry);
  }
}

TEST(ThreeMFSceneBuilder, TwoItemsOfOneObjectGiveTwoNodeSets) {
  using namespace threemf::testing;
  // Object 1 has two components and is placed by two build items, which gives 2 × 2 = 4 nodes.
  PackageWriter package;
  package.model(modelXML(
      R"(<object id="1"><components><component objectid="2"/><component objectid="3" transform=")" +
          translation(0, 0, 20) + R"("/></components></object>)" + meshObjectXML(2, cubeMeshXML()) +
          meshObjectXML(3, cubeMeshXML()),
      R"(<item objectid="1"/><item objectid="1" transform=")" + translation(30, 0, 0) + R"("/>)"));
  const Load outcome = load(package);
  ASSERT_TRUE(outcome.result) << localizedDescription(outcome.error);
  EXPECT_EQ(containerOf(*outcome.result).childNodes().size(), 4u);
  // The count is 2, as many as the build items. The resources hold three objects and the scene
  // four nodes.
  EXPECT_EQ(outcome.result->fileInfo->asThreeMF()->objectCount, 2);
  // The last node is the second component under the second item: 30 along x comes from the item
  // and 20 along z from the component.
  EXPECT_EQ(containerOf(*outcome.result).childNodes()[3]->position(), scene::Vec3(30, 0, 20));
  // Every node shows the one mesh buffer of its object.
  const auto& entries = outcome.result->colorController->entries;
  // Entries 0 and 2 are object 2 under the first and the second item. Comparing one's object
  // colour with the other's full colour shows that the buffer is shared across the modes too.
  EXPECT_EQ(entries[0].objectColorGeometry->sources()[0],
            entries[2].fullColorGeometry->sources()[0]);
}

TEST(ThreeMFSceneBuilder, FailsWithoutRenderableGeometryAfterTheStageTimings) {
  using namespace threemf::testing;
  // The single triangle names vertex 3 of a mesh that has vertices 0 to 2, so nothing drawable is
  // left. The mesh still counts as one job.
  const Load outcome = load(PackageWriter().model(
      modelXML(meshObjectXML(1, meshXML({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 3}})),
               R"(<item objectid="1"/>)")));
  ASSERT_TRUE(outcome.error);
  // The rethrow gives access to the fields of the error. An error of another type is not caught
  // here and fails the test.
  try {
    std::rethrow_exception(outcome.error);
  } catch (const SceneError& error) {
    EXPECT_EQ(error.errorCase(), SceneError::Case::noRenderableGeometry);
    EXPECT_EQ(error.errorDescription(), "This file contains no renderable mesh geometry.");
  }
  EXPECT_EQ(loaderLines(outcome),
            (std::vector<std::string>{"geometryPrep starting 1 jobs", "prepareComponents",
                                      "sceneNodeBuild", "loadScene"}));

  // Without build items there is no mesh to prepare, so the line with the number of jobs does not
  // appear, while the stage timings still do.
  const Load noItems = load(PackageWriter().model(modelXML(meshObjectXML(1, cubeMeshXML()), "")));
  EXPECT_TRUE(noItems.error);
  EXPECT_EQ(loaderLines(noItems),
            (std::vector<std::string>{"prepareComponents", "sceneNodeBuild", "loadScene"}));
}

TEST(ThreeMFSceneBuilder, PassesTheModelErrorOnAfterEndingTheLoad) {
  threemf::testing::PackageWriter notAPackage;
  notAPackage.members().clear();
  auto bytes = std::make_shared<const std::vector<std::byte>>(4, std::byte{'x'});
  ::testing::internal::CaptureStdout();
  EXPECT_THROW(ThreeMFSceneBuilder::loadScene(bytes, ColorMode::objectColor, ThreeMFColors()),
               threemf::ModelError);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  // The total is printed although the load failed. The component stage is not, because reading the
  // package failed before it began.
  EXPECT_NE(printed.find("loadScene: seconds="), std::string::npos) << printed;
  EXPECT_EQ(printed.find("prepareComponents"), std::string::npos) << printed;
}

TEST(ThreeMFSceneBuilder, LoadsFilesThroughTheFileType) {
  const testing::TempFolder folder;
  const auto path = folder.writeFile("cube.3mf", plainCubePackage().bytes());
  const auto loader = ThreeMFModelFileType().loader;
  ASSERT_TRUE(loader);
  ::testing::internal::CaptureStdout();
  // Waiting for the result here keeps everything this load prints inside the capture.
  SceneLoadResult result =
      loader->loadScene(Url::fromLocalPath(path), ColorMode::fullColor, ThreeMFColors()).get();
  EXPECT_THROW(loader->loadSceneNow(Url::fromLocalPath(folder.path() / "missing.3mf"),
                                    ColorMode::fullColor, ThreeMFColors()),
               io::FileReadError);
  // A folder is a path that exists but cannot be read as a file. It has to give the same kind of
  // error as a path where nothing exists.
  EXPECT_THROW(loader->loadSceneNow(Url::fromLocalPath(folder.path()), ColorMode::fullColor,
                                    ThreeMFColors()),
               io::FileReadError);
  // Every load reports its timing, the two that could not read their file too.
  const std::string printed = ::testing::internal::GetCapturedStdout();
  // Counts the timing lines, starting each new search one character behind the last hit so that
  // the same line is not found again.
  std::size_t timings = 0;
  for (std::size_t at = printed.find("loadScene: seconds="); at != std::string::npos;
       at = printed.find("loadScene: seconds=", at + 1)) {
    ++timings;
  }
  EXPECT_EQ(timings, 3u) << printed;
  EXPECT_EQ(result.colorController->entries.size(), 1u);
}

TEST(ThreeMFSceneBuilder, MultiPlateProjectLaysOutPlatesAndColoursPartsByFilament) {
  const Load full = load(bambuProjectPackage(), ColorMode::fullColor);
  ASSERT_TRUE(full.result) << localizedDescription(full.error);
  const scene::Node& container = containerOf(*full.result);
  // Four component nodes (object 2 has two parts), then the plates.
  ASSERT_EQ(container.childNodes().size(), 5u);
  // The plates are added after the component nodes, so their group has the index 4.
  const auto& plates = container.childNodes()[4];
  std::vector<std::string> names;
  for (const auto& child : plates->childNodes())
    names.push_back(child->name());
  EXPECT_EQ(names, (std::vector<std::string>{"plateFillNode", "plateOutlineNode", "plateLabelNode",
                                             "plateLabelNode", "plateFillNode", "plateOutlineNode",
                                             "plateLabelNode", "plateFillNode", "plateOutlineNode",
                                             "plateLabelNode"}))
      << "plate 1 has a name label and a number; plates 2 and 3 only their numbers";

  // Part 1 takes its object's extruder 1, part 2 its own extruder 2, object 4 extruder 3;
  // object 6 has none and stays teal.
  const auto& entries = full.result->colorController->entries;
  // Entries follow the components: parts 1 and 2 of object 2, then object 4, then object 6. The
  // indexes below depend on that order.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(firstDiffuse(*entries[0].fullColorGeometry), Color::rgb(1, 0, 0));
  EXPECT_EQ(firstDiffuse(*entries[1].fullColorGeometry), Color::rgb(0, 1, 0));
  EXPECT_EQ(firstDiffuse(*entries[2].fullColorGeometry), Color::rgb(0, 0, 1));
  // The expected teal goes through the same 8-bit key as the loaded colours, so both sides are
  // rounded alike and can be compared for equality.
  const threemf::RGBAKey teal = threemf::rgbaKey(threemf::kSystemTeal);
  EXPECT_EQ(firstDiffuse(*entries[3].fullColorGeometry),
            Color::rgb(teal.r / 255.0, teal.g / 255.0, teal.b / 255.0));
  // The project defines no materials, so in object colour each part is teal and the filament
  // colours appear in full colour alone.
  for (const SceneColorEntry& entry : entries) {
    EXPECT_EQ(firstDiffuse(*entry.objectColorGeometry),
              Color::rgb(teal.r / 255.0, teal.g / 255.0, teal.b / 255.0));
  }

  // Plates 1, 2 and 3 fill a 2 × 2 grid from the top left: each object's footprint centre lands
  // on its plate's cell. Cubes stand on their corner, so the centre is half a side inward.
  const float pitch = 256 * 1.2f;
  const auto at = [&](std::size_t i) { return container.childNodes()[i]->position(); };
  // The first cube starts at the left edge of object 2, and half of the 20 wide span is 10. Along
  // y the span is the larger cube's 10, so the centre is 5 away.
  EXPECT_NEAR(at(0).x + 10, -pitch / 2, 1e-3) << "object 2 spans 94 to 114 before the move";
  EXPECT_NEAR(at(0).y + 5, pitch / 2, 1e-3);
  EXPECT_NEAR(at(1).x - at(0).x, 12, 1e-3) << "its parts keep their places";
  EXPECT_NEAR(at(2).x + 10, pitch / 2, 1e-3) << "object 4, plate 2";
  EXPECT_NEAR(at(2).y + 10, pitch / 2, 1e-3);
  EXPECT_NEAR(at(3).x + 2.5f, -pitch / 2, 1e-3) << "object 6, plate 3";
  EXPECT_NEAR(at(3).y + 2.5f, -pitch / 2, 1e-3);

  ThreeMFFileInfo expected;
  expected.objectCount = 3;
  expected.printerName = "Bambu Lab X1 Carbon";
  expected.plateType = "Textured PEI Plate";
  expected.layerHeight = 0.2;
  expected.buildPlateWidth = 256;
  expected.buildPlateHeight = 256;
  // The sums over the two sliced plates in the fixture: 300 s, 5 m and 15 g.
  expected.estimatedPrintSeconds = 300;
  expected.filamentUsedM = 5;
  expected.filamentUsedG = 15;
  expected.filamentColors = {"#FF0000", "#00FF00", "#0000FF"};
  expected.filamentNames = {"Bambu PLA Basic", "Bambu PETG HF", "Generic PLA"};
  EXPECT_EQ(*full.result->fileInfo->asThreeMF(), expected);
}

TEST(ThreeMFSceneBuilder, PrusaSlicerProjectHasObjectColoursAndASummaryButNoPlates) {
  const Load full = load(prusaProjectPackage(), ColorMode::fullColor);
  ASSERT_TRUE(full.result) << localizedDescription(full.error);
  EXPECT_EQ(containerOf(*full.result).childNodes().size(), 2u);
  const auto& entries = full.result->colorController->entries;
  // #DB5182 is the second filament colour. The extruder 1 named by the object's volume does not
  // replace the object's own choice.
  EXPECT_EQ(firstDiffuse(*entries.at(0).fullColorGeometry),
            Color::rgb(0xDB / 255.0, 0x51 / 255.0, 0x82 / 255.0))
      << "object 1 prints with extruder 2";
  EXPECT_EQ(firstDiffuse(*entries.at(1).fullColorGeometry),
            Color::rgb(0xFF / 255.0, 0x80 / 255.0, 0))
      << "object 2 names no extruder and prints with extruder 1";
  const ThreeMFFileInfo& info = *full.result->fileInfo->asThreeMF();
  EXPECT_EQ(info.printerName, "MK4S");
  // The fixture gives 0.15 first and 0.2 later, so this checks that the later line wins.
  EXPECT_EQ(info.layerHeight, 0.2);
  EXPECT_EQ(info.buildPlateWidth, 250);
  EXPECT_EQ(info.buildPlateHeight, 210);
  // The configuration says nothing about the plate type or the print time, so both stay unset and
  // are not filled with an empty text or a zero.
  EXPECT_FALSE(info.plateType);
  EXPECT_FALSE(info.estimatedPrintSeconds);
  EXPECT_EQ(info.filamentColors, (std::vector<std::string>{"#FF8000", "#DB5182"}));
}

TEST(ThreeMFSceneBuilder, TransformDiagnosticsAreOffUnlessTheVariableIsExactlyOne) {
  // Set before the program's first load; the flag is read once, at its first use.
  const Load outcome = load(bambuProjectPackage());
  ASSERT_TRUE(outcome.result);
  for (const std::string& line : outcome.lines)
    EXPECT_EQ(line.find("[3mf-debug]"), std::string::npos) << line;
  // The node count is the same as without the variable set, so the ignored value does not change
  // the scene either.
  EXPECT_EQ(containerOf(*outcome.result).childNodes().size(), 5u);
}

}  // namespace
}  // namespace vf
