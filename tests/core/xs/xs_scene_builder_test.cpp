// The XS scene assembly: which canvases load, what damage leaves out and logs, the plate row
// and its camera, and which elements become nodes.

#include <gtest/gtest.h>

#include "core/xs/xs_reader.h"
#include "core/xs/xs_scene_builder.h"
#include "platform/scene/camera.h"
#include "platform/zip/zip_error.h"
#include "tests/core/xs/xs_package_writer.h"
#include "tests/core/xs/xs_scene_fixtures.h"
#include "tests/core/xs/xs_test_json.h"

namespace vf {
namespace {

using namespace xs_testing;
using K = XSDisplayTypeName;

// Builds the project directly instead of parsing one, so a package in these tests needs no
// project.json. The order of the canvases is the order they load in.
XSProjectDTO project(const std::vector<std::string>& canvases, std::string deviceId = "P2") {
  XSProjectDTO result;
  result.projectName = "Demo";
  result.activeDeviceId = std::move(deviceId);
  result.version = "1.0";
  result.modules.canvases = canvases;
  return result;
}

// With no device given, the machine has to be derived from the project's activeDeviceId.
std::shared_ptr<scene::Scene> build(XSPackage& package, const XSProjectDTO& dto,
                                    const std::optional<XSDeviceDTO>& device = std::nullopt) {
  return XSSceneBuilder::makeScene(package, dto, device, XCSColorScene());
}

// Looks only at direct children of the root. The pointer is owned by the scene and is valid only
// while the scene lives.
const scene::Node* cameraNode(const scene::Scene& scene) {
  for (const auto& child : scene.rootNode()->childNodes())
    if (child->camera()) return child.get();
  return nullptr;
}

std::vector<std::string> sceneLines(const std::function<void()>& work) {
  return categoryLines("XSSceneBuilder", work);
}

TEST(XSSceneBuilderTest, AProjectWithoutCanvasesHasOnlyTheTopDownCamera) {
  XSPackage package = XSPackageWriter().project(projectJSON({})).open();
  std::shared_ptr<scene::Scene> scene;
  const auto lines = sceneLines([&] { scene = build(package, project({})); });
  EXPECT_EQ(lines, std::vector<std::string>{"debug: makeScene: Demo canvases=0"});
  ASSERT_EQ(scene->rootNode()->childNodes().size(), 2u);  // the camera and its ambient light
  const auto* camera = cameraNode(*scene);
  ASSERT_NE(camera, nullptr);
  // With nothing to frame, the camera takes the distance and scale of an extent of 1: height 2 is
  // twice that, the same factor as for the plates in the next test.
  EXPECT_EQ(camera->position(), scene::Vec3(0, 0, 2));
  EXPECT_EQ(camera->camera()->orthographicScale, 1.0);
}

TEST(XSSceneBuilderTest, PlatesStandInARowOfTheirWorkAreas) {
  XSDeviceDTO device;
  device.extId = "P2";
  device.extName = "xTool P2";
  device.processing.emplace();
  // Processing modes are keyed by canvas id. This entry gives the first canvas its mode and the
  // 625 by 500 area; "b" has no entry, so it logs mode=nil and gets 600 by 300. The id has twelve
  // characters to show that the log keeps only the first eight.
  device.processing->append("aaaaaaaaaaaa",
                            XSDeviceDTO::XSCanvasProcessing{std::string("LASER_CYLINDER")});
  // The "{1}" before the name is dropped: the log below shows 'First'.
  XSPackage package = XSPackageWriter()
                          .canvas("aaaaaaaaaaaa", canvasJSON("aaaaaaaaaaaa", "{1}First", {}))
                          .canvas("b", canvasJSON("b", "Second", {}, R"("hidden":true)"))
                          .open();
  std::shared_ptr<scene::Scene> scene;
  const auto lines = sceneLines([&] {
    // The project names device "x", yet the log reports P2: a device that is passed in takes
    // precedence over the project's id.
    scene = build(package, project({"aaaaaaaaaaaa", "b"}, "x"), device);
  });
  // Both canvases are loaded before either is drawn, so the two size lines come ahead of the first
  // Canvas[0] line.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "debug: makeScene: Demo canvases=2",
                       "debug: Canvas aaaaaaaa mode=LASER_CYLINDER extId=P2 size=(625.0, 500.0)",
                       "debug: Canvas b mode=nil extId=P2 size=(600.0, 300.0)",
                       "debug: Canvas[0] 'First' workArea=625.000000\u00D7500.000000 elements=0",
                       "debug: Canvas[0] rendered=0 skipped=0",
                       "debug: Canvas[1] 'Second' workArea=600.000000\u00D7300.000000 elements=0",
                       "debug: Canvas[1] rendered=0 skipped=0"}));

  const auto& root = *scene->rootNode();
  ASSERT_EQ(root.childNodes().size(), 4u);  // two canvases (the hidden one too), camera, light
  const auto& first = *root.childNodes()[0];
  const auto& second = *root.childNodes()[1];
  EXPECT_EQ(first.name(), "");
  EXPECT_EQ(childNames(first),
            (std::vector<std::string>{"plateFillNode", "plateOutlineNode", "plateLabelNode"}));
  EXPECT_EQ(first.position(), scene::Vec3(0, 0, 0));
  // The second plate starts at the first one's width plus a gap of 20: 625 + 20 = 645.
  EXPECT_EQ(second.position(), scene::Vec3(645, 0, 0));
  // Plates extend downwards from their origin, so y runs from 0 to -500.
  EXPECT_EQ(vertices(*first.childNode("plateFillNode", false)),
            (std::vector<scene::Vec3>{{0, 0, 0}, {625, 0, 0}, {625, -500, 0}, {0, -500, 0}}));

  // Bounds x 0 to 1245, y -500 to 12 (the labels).
  const auto* camera = cameraNode(*scene);
  ASSERT_NE(camera, nullptr);
  // The camera is centred on the bounds: x is 1245 / 2 = 622.5 and y is (-500 + 12) / 2 = -244.
  // Its height is twice the larger side, here the width of 645 + 600 = 1245.
  EXPECT_EQ(camera->position(), scene::Vec3(622.5f, -244, 2 * 1245));
}

TEST(XSSceneBuilderTest, WithoutADeviceTheProjectNamesTheMachine) {
  XSPackage package = XSPackageWriter().canvas("c", canvasJSON("c", "C", {})).open();
  const auto scene = build(package, project({"c"}, "unknown machine"));
  const auto fill = scene->rootNode()->childNodes()[0]->childNode("plateFillNode", false);
  // Vertex 2 is the corner opposite the origin, so this one point gives the whole work area: 319
  // by 319.
  EXPECT_EQ(vertices(*fill)[2], scene::Vec3(319, -319, 0));
}

TEST(XSSceneBuilderTest, DamagedCanvasesAndChunksAreLoggedAndLeftOut) {
  XSPackageWriter writer;
  // The index list mixes a good chunk, one that is absent (7), one whose only element lacks a type
  // (1), a negative index and a repeat. "bad" fails on its descriptor, where hidden is a string
  // instead of a boolean.
  writer.canvas("ok", canvasJSON("ok", "Ok", {0, 7, 1, -1, 0}))
      .chunk("ok", 0, chunkJSON("ok", 0, {fullElement(K::rect, "r0")}))
      .chunk("ok", 1, R"({"canvasId":"ok","chunkIndex":1,"displays":[{"id":"x"}]})")
      .canvas("bad", R"({"id":"bad","hidden":"yes"})")
      .canvas("unreadable", canvasJSON("unreadable", "U", {0}))
      .chunk("unreadable", 0, chunkJSON("unreadable", 0, {fullElement(K::rect)}));
  // The descriptor of this canvas is intact; only its chunk fails the checksum.
  writer.last(xs_members::displayChunk("unreadable", 0)).declaredCrc = 0x12345678;
  XSPackage package = writer.open();

  std::shared_ptr<scene::Scene> scene;
  const auto lines = sceneLines([&] {
    scene = build(package, project({"missing", "ok", "bad", "unreadable"}));
  });
  // One opening line, one for "missing", four for "ok", one each for "bad" and "unreadable", and
  // two for drawing. The assertion stops the test before the indexing below could run past the
  // end.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[1],
            "error: Canvas missing load failed: The operation couldn\u2019t be completed. "
            "(XSReaderError.missingFile(\"canvases/missing.json\"))");
  // A missing or undecodable chunk costs only its own elements, and loading goes on with the next
  // index.
  EXPECT_EQ(lines[2], "error: Canvas ok chunk 7 missing");
  EXPECT_TRUE(lines[3].starts_with("error: Canvas ok chunk 1 decode failed: ")) << lines[3];
  // A negative index names a member no package holds.
  EXPECT_EQ(lines[4], "error: Canvas ok chunk -1 missing");
  EXPECT_EQ(lines[5], "debug: Canvas ok mode=nil extId=P2 size=(600.0, 300.0)");
  EXPECT_TRUE(lines[6].starts_with("error: Canvas bad descriptor decode failed: ")) << lines[6];
  // A read error, unlike a missing chunk, drops the whole canvas, so its name never appears among
  // the drawn ones.
  EXPECT_TRUE(lines[7].starts_with("error: Canvas unreadable load failed: ")) << lines[7];
  // Chunk 0 listed twice is drawn twice.
  EXPECT_EQ(lines[8], "debug: Canvas[0] 'Ok' workArea=600.000000\u00D7300.000000 elements=2");
  EXPECT_EQ(lines[9], "debug: Canvas[0] rendered=2 skipped=0");
  // One plate, the camera and the light. "ok" is second in the project but is logged as Canvas[0],
  // since numbering counts the canvases that loaded.
  EXPECT_EQ(scene->rootNode()->childNodes().size(), 3u);
}

TEST(XSSceneBuilderTest, OnlyTheFirstCanvasOfTypeExactly3DMakesA3DScene) {
  // The typed canvas stands between two plain ones, so it has to be found by its type and not by
  // its position.
  const auto packageWith = [](std::string_view type) {
    return XSPackageWriter()
        .canvas("a", canvasJSON("a", "A", {}))
        .canvas("b", canvasJSON("b", "B", {},
                                R"("extendInfo":{"type":")" + std::string(type) +
                                    R"(","consumable":{"sizeX":30,"sizeY":20,"sizeZ":4}})"))
        .canvas("c", canvasJSON("c", "C", {}))
        .open();
  };
  XSPackage lower = packageWith("3d");
  const auto threeD = build(lower, project({"a", "b", "c"}));
  EXPECT_NE(threeD->rootNode()->childNode("materialCube", false), nullptr);
  // The search is recursive here: a 3D scene replaces the plates of all three canvases, including
  // the one listed before it.
  EXPECT_EQ(threeD->rootNode()->childNode("plateFillNode", true), nullptr);

  XSPackage upper = packageWith("3D");
  const auto flat = build(upper, project({"a", "b", "c"}));
  // An upper-case "3D" does not match, and the canvas becomes an ordinary plate in the row.
  EXPECT_EQ(flat->rootNode()->childNode("materialCube", false), nullptr);
  EXPECT_EQ(flat->rootNode()->childNodes().size(), 5u);  // three plates, camera, light
}

TEST(XSSceneBuilderTest, HiddenUnknownAnd3DElementsAreSkippedOnPlates) {
  const std::string hidden = withMember(fullElement(K::rect, "h"), "visible", "false");
  XSPackage package =
      XSPackageWriter()
          .canvas("c", canvasJSON("c", "C", {0}))
          .chunk("c", 0,
                 chunkJSON("c", 0,
                           {fullElement(K::rect, "r"), hidden, R"({"id":"s","type":"SPLINE"})",
                            fullElement(K::text3d, "t"), fullElement(K::line, "l"),
                            withMember(fullElement(K::circle, "bad"), "width", "\"wide\"")}))
          .open();
  std::vector<std::string> lines;
  std::shared_ptr<scene::Scene> scene;
  lines = sceneLines([&] { scene = build(package, project({"c"})); });
  // The four skipped are the hidden rectangle, the unknown type, the 3D text and the circle whose
  // width is a string. A bad member inside an element costs that element alone, while an element
  // without a type fails its whole chunk, as in the damage test above.
  EXPECT_EQ(lines.back(), "debug: Canvas[0] rendered=2 skipped=4");
  const auto& canvas = *scene->rootNode()->childNodes()[0];
  ASSERT_EQ(canvas.childNodes().size(), 5u);  // the plate's three, the rectangle, the line
}

TEST(XSSceneBuilderTest, ElementColoursComeFromTheLayerTag) {
  const Color accent{0.0, 122.0 / 255.0, 1.0, 1.0};
  EXPECT_EQ(XSSceneBuilder::elementColor(""), accent);
  EXPECT_EQ(XSSceneBuilder::elementColor("#ff0000"), Color::rgb(1, 0, 0));
  // Only an empty tag gives the accent colour. Blanks count as a tag that is no colour and give
  // grey.
  EXPECT_EQ(XSSceneBuilder::elementColor("  "), Color::rgb(0.5, 0.5, 0.5));
  EXPECT_EQ(XSSceneBuilder::elementColor("Engrave"), Color::rgb(0.5, 0.5, 0.5));
  // Leading hexadecimal digits are read and the length picks the form: "Cut" is 00C.
  EXPECT_EQ(XSSceneBuilder::elementColor("Cut"), Color::rgb(0, 0, 12.0 / 15.0));
}

TEST(XSSceneBuilderTest, ABitmapThatCannotBeReadEndsTheBuild) {
  XSPackageWriter writer;
  writer.canvas("c", canvasJSON("c", "C", {0}))
      .chunk("c", 0, chunkJSON("c", 0, {fullElement(K::bitmap, "b")}))
      .member("resources/b1.png", pngBytes(2, 2));
  writer.last("resources/b1.png").declaredCrc = 0x12345678;
  XSPackage package = writer.open();
  // The error leaves makeScene itself. An unreadable chunk is logged and costs one canvas, but an
  // unreadable image yields no scene at all, so callers have to handle ZipError.
  EXPECT_THROW(build(package, project({"c"})), zip::ZipError);
}

}  // namespace
}  // namespace vf
