/*
 * Builds small documents in memory, decodes them, passes them to makeScene and compares both the
 * resulting node tree and the lines printed on standard output. The tests go through build(),
 * which returns the scene and the lines together, except for the title test, which calls
 * displayTitle directly. Child indexes and log texts are compared exactly, so a change to node
 * order or to a message's wording shows up here. Flat canvases become plates side by side, while a
 * canvas whose extendInfo type is "3d" takes over the whole scene.
 */
#include "core/xcs/xcs_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/viewer/model_colors.h"
#include "core/xcs/document_record.h"
#include "core/xcs/xcs_element_nodes.h"
#include "tests/core/xcs/scene_fixtures.h"
#include "tests/support/text_lines.h"

namespace vf {
namespace {

namespace fx = testing::xcs;

// The text stays in a local because the byte span only points into it and must remain valid while
// the decoder reads.
xcs::DocumentDTO decoded(const fx::JsonObject& document) {
  const std::string json = document.json();
  return decodeXCSDocument(std::as_bytes(std::span(json.data(), json.size())));
}

using vf::testing::linesOf;

struct Built {
  std::shared_ptr<scene::Scene> scene;
  std::vector<std::string> lines;
};

// Decoding happens before the capture starts, so the returned lines come from makeScene alone.
// GoogleTest allows one stdout capture at a time, and reading the captured text also ends it,
// which lets a test build again later.
Built build(const fx::JsonObject& document) {
  const xcs::DocumentDTO decodedDocument = decoded(document);
  ::testing::internal::CaptureStdout();
  auto scene = makeScene(decodedDocument, XCSColorScene());
  return {std::move(scene), linesOf(::testing::internal::GetCapturedStdout())};
}

// Lists direct children only, in child order. Unnamed nodes appear as empty strings, so the result
// also gives the count and the positions.
std::vector<std::string> namesOf(const scene::Node& node) {
  std::vector<std::string> names;
  for (const auto& child : node.childNodes())
    names.push_back(child->name());
  return names;
}

// Compares each component on its own with an absolute tolerance, for positions that come out of
// float arithmetic.
void expectNear(const scene::Vec3& actual, const scene::Vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4);
  EXPECT_NEAR(actual.y, expected.y, 1e-4);
  EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

TEST(XCSSceneTest, EmptyDocumentHasOnlyTheCameraAndItsLight) {
  const Built built = build(fx::document({}));
  EXPECT_EQ(built.lines, (std::vector<std::string>{"[XCS] makeScene: extId=P2S canvases=0",
                                                   "[XCS] No canvases — returning empty scene"}));
  const auto& children = built.scene->rootNode()->childNodes();
  // The sizes are asserted rather than expected, because the lines below index into the children
  // and must not run on a shorter list.
  ASSERT_EQ(children.size(), 2u);
  ASSERT_NE(children[0]->camera(), nullptr);
  EXPECT_NE(children[1]->light(), nullptr);
  EXPECT_FLOAT_EQ(children[0]->position().z, 2.0f);  // span 1
}

// Ten elements go in and eight are drawn. The canvas then has 11 children: three plate nodes
// followed by one unnamed node per drawn element, in document order.
TEST(XCSSceneTest, FlatCanvasDrawsEveryKindInOrderAndSkipsHiddenAnd3DElements) {
  const char* kinds[] = {"PATH",   "TEXT", "BITMAP",          "RECT",
                         "CIRCLE", "STAR", "REGULAR_POLYGON", "LINE"};
  std::vector<fx::JsonObject> elements;
  for (const char* kind : kinds)
    elements.push_back(fx::element(kind, std::string(kind) + "-0001-aaaa"));
  // Both extra elements still count in the "elements=10" line and are reported as skipped. Ids are
  // cut to eight characters in the log, so "hidden-path" prints as "hidden-p" while "t3" prints
  // whole.
  elements.push_back(fx::element("PATH", "hidden-path").set("visible", "false"));
  elements.push_back(fx::element("TEXT_3D", "t3"));
  const Built built = build(fx::document({fx::canvas("cv1", "{1}  Top", elements)}));

  const auto& root = *built.scene->rootNode();
  ASSERT_EQ(root.childNodes().size(), 3u);  // canvas, camera, ambient light
  const auto& canvas = *root.childNodes()[0];
  EXPECT_EQ(canvas.name(), "");
  EXPECT_EQ(namesOf(canvas),
            (std::vector<std::string>{"plateFillNode", "plateOutlineNode", "plateLabelNode", "", "",
                                      "", "", "", "", "", ""}));
  EXPECT_NE(root.childNodes()[1]->camera(), nullptr);
  EXPECT_NE(root.childNodes()[2]->light(), nullptr);

  const std::vector<std::string> expected = {
      "[XCS] makeScene: extId=P2S canvases=1",
      "[XCS] Canvas[0] 'Top' mode=LASER_PLANE workArea=600.0×300.0 elements=10",
      "[XCS]   pathNode: angle=0.0 skew=(0.0,0.0) offsetX=0.0 offsetY=0.0 dPath.len=10 subpaths=1",
      "[XCS]   + element 'PATH' id=PATH-000 → node children=1",
      "[XCS]   + element 'TEXT' id=TEXT-000 → node children=1",
      "[XCS]   + element 'BITMAP' id=BITMAP-0 → node children=1",
      "[XCS]   + element 'RECT' id=RECT-000 → node children=0",
      "[XCS]   + element 'CIRCLE' id=CIRCLE-0 → node children=0",
      "[XCS]   + element 'STAR' id=STAR-000 → node children=0",
      "[XCS]   + element 'REGULAR_POLYGON' id=REGULAR_ → node children=0",
      "[XCS]   + element 'LINE' id=LINE-000 → node children=0",
      "[XCS]   - element 'path(id: \"hidden-p…\")' id=hidden-p → nil (skipped)",
      "[XCS]   - element 'text3d(id: \"t3\")' id=t3 → nil (skipped)",
      "[XCS] layout bounds x=[0.0..600.0] y=[-300.0..12.0] center=SIMD3<Float>(300.0, -144.0, "
      "0.0) span=600.0",
  };
  // The bounds line can be checked by hand: the centre is ((0 + 600) / 2, (-300 + 12) / 2) = (300,
  // -144), and the span is the larger side, 600 against 312. Plates extend downwards from y 0,
  // hence the negative y.
  EXPECT_EQ(built.lines, expected);
}

TEST(XCSSceneTest, PlatesStandInARowAtTheirWorkAreas) {
  auto document = fx::document({fx::canvas("a", "{1}", {}), fx::canvas("b", "", {})});
  // Canvas "b" is listed twice with different modes. The later entry wins, which the FREE_PLANE
  // work area of 500 × 250 below confirms.
  document.set("device", R"({"id":"d","data":{"dataType":"Map","value":[)"
                         R"(["a",{"mode":"LASER_PLANE"}],["b",{"mode":"LASER_PLANE"}],)"
                         R"(["b",{"mode":"FREE_PLANE"}]]}})");
  const Built built = build(document);
  const auto& root = *built.scene->rootNode();
  ASSERT_EQ(root.childNodes().size(), 4u);
  // The first plate is 600 wide and a gap of 20 follows, so the second starts at x 620. With its
  // own width of 500 the row ends at 1120, the upper x bound in the layout line.
  EXPECT_EQ(root.childNodes()[1]->position(), scene::Vec3(620, 0, 0));
  EXPECT_EQ(built.lines[1],
            "[XCS] Canvas[0] 'Canvas' mode=LASER_PLANE workArea=600.0×300.0 elements=0");
  // An empty title stays empty, whereas "{1}" on the line before becomes "Canvas" because nothing
  // is left after its prefix.
  EXPECT_EQ(built.lines[2], "[XCS] Canvas[1] '' mode=FREE_PLANE workArea=500.0×250.0 elements=0");
  EXPECT_EQ(built.lines[3],
            "[XCS] layout bounds x=[0.0..1120.0] y=[-300.0..12.0] center=SIMD3<Float>(560.0, "
            "-144.0, 0.0) span=1120.0");
  // A canvas without elements still has its plate, outline and label.
  EXPECT_EQ(namesOf(*root.childNodes()[1]),
            (std::vector<std::string>{"plateFillNode", "plateOutlineNode", "plateLabelNode"}));
}

// An empty device map leaves the canvas without a mode. It is logged as "nil" and gets the same
// 600 × 300 work area as LASER_PLANE.
TEST(XCSSceneTest, CanvasWithoutModeFallsBack) {
  auto document = fx::document({fx::canvas("a", "A", {})});
  document.set("device", R"({"id":"d","data":{"dataType":"Map","value":[]}})");
  const Built built = build(document);
  EXPECT_EQ(built.lines[1], "[XCS] Canvas[0] 'A' mode=nil workArea=600.0×300.0 elements=0");
}

TEST(XCSSceneTest, CanvasLinesShowAtMost200CharactersOfTheMode) {
  // Canvases sharing an id share its mode: printed whole, one long mode would be printed once
  // per canvas, far more text than the file holds.
  const std::string mode(10'000, 'M');
  // At 200 characters each, 50 canvases print 10,000 characters of mode text; uncut they would
  // print 500,000.
  std::vector<fx::JsonObject> canvases(50, fx::canvas("a", "A", {}));
  auto document = fx::document(canvases);
  document.set("device", R"({"id":"d","data":{"dataType":"Map","value":[["a",{"mode":")" + mode +
                             R"("}]]}})");
  const Built built = build(document);
  // The 52 lines are the opening line, one for each of the 50 canvases, and the layout bounds.
  // Canvas i - 1 is therefore found at line i in the loop.
  ASSERT_EQ(built.lines.size(), 52u);
  for (std::size_t i = 1; i <= 50; ++i) {
    EXPECT_EQ(built.lines[i], "[XCS] Canvas[" + std::to_string(i - 1) + "] 'A' mode=" +
                                  mode.substr(0, 200) + " workArea=600.0×300.0 elements=0");
  }
}

// A closed "{…}" prefix is dropped and the rest is trimmed, so "{3}\tA B\t" gives "A B" with its
// inner space kept. A missing title, or one with nothing left after the prefix, becomes "Canvas".
// An unclosed brace is ordinary text, and an empty title is shown as it is.
TEST(XCSSceneTest, DisplayTitles) {
  struct Case {
    std::optional<std::string> title;
    std::string shown;
  };
  const Case cases[] = {
      {std::nullopt, "Canvas"},
      {"{1}  Top", "Top"},
      {"{2}   ", "Canvas"},
      {"{draft", "{draft"},
      {"", ""},
      {"Plain", "Plain"},
      {"{3}\tA B\t", "A B"},
  };
  for (const auto& c : cases) {
    xcs::CanvasDTO canvas;
    canvas.title = c.title;
    EXPECT_EQ(displayTitle(canvas), c.shown) << c.title.value_or("(none)");
  }
}

// The flat canvas comes first in the document and still contributes nothing. Of the five elements
// on the 3D canvas, the hidden one, the one with blank text and the flat PATH get no node.
TEST(XCSSceneTest, ThreeDCanvasIsTheWholeScene) {
  auto flat = fx::canvas("flat", "Flat", {fx::element("PATH", "p1")});
  auto threeD = fx::canvas(
      "solid", "Solid",
      {fx::element("TEXT_3D", "abcd"), fx::element("MODEL_3D", "model-0123456789-abcdef"),
       fx::element("TEXT_3D", "hidden").set("visible", "false"),
       fx::element("TEXT_3D", "blank").setText("text", "   "), fx::element("PATH", "p2")});
  threeD.set("extendInfo", fx::extendInfo3D());
  const Built built = build(fx::document({flat, threeD}));
  // The 3D route prints neither canvas nor layout lines, so the opening line stands alone.
  EXPECT_EQ(built.lines, (std::vector<std::string>{"[XCS] makeScene: extId=P2S canvases=2"}));

  const auto& root = *built.scene->rootNode();
  const auto names = namesOf(root);
  // Five named nodes come first, and the camera is last at index 8. Element nodes are named by
  // kind plus the first eight characters of the id, so "model-0123456789-abcdef" ends in
  // "model-01".
  ASSERT_EQ(names.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
            (std::vector<std::string>{"materialCube", "baseGrid", "text3d_abcd", "model3d_model-01",
                                      "cameraFocalPoint"}));
  EXPECT_NE(root.childNodes()[5]->light(), nullptr);
  EXPECT_NE(root.childNodes()[7]->light(), nullptr);
  EXPECT_NE(root.childNodes()[8]->camera(), nullptr);

  // Text at canvas (160, 120, 5) on a 300 × 200 block at (10, 20): the top of the block's centre.
  expectNear(root.childNodes()[2]->position(), {0, 0, 5});
  const auto& textNode = *root.childNodes()[2]->childNodes()[0];
  const auto box = textNode.geometry()->boundingBox();
  EXPECT_NEAR(textNode.position().z + box.min.z, 0.0, 1e-5);  // rises from z 0 by its depth
  EXPECT_NEAR(box.max.z - box.min.z, 2.0, 1e-5);
  EXPECT_NE(root.childNodes()[3]->childNodes()[0]->geometry(), nullptr);
  // The focal point lies at half the block's height: the top is at z 5, so the middle is at 2.5.
  expectNear(root.childNodes()[4]->position(), {0, 0, 2.5});
}

// The type is matched case-sensitively: "3D" gives an ordinary plate. The canvas line proves it,
// since the 3D route prints none.
TEST(XCSSceneTest, UpperCase3DNameIsFlat) {
  auto canvas = fx::canvas("a", "A", {});
  canvas.set("extendInfo", R"({"type":"3D"})");
  const Built built = build(fx::document({canvas}));
  EXPECT_EQ(built.lines[1], "[XCS] Canvas[0] 'A' mode=LASER_PLANE workArea=600.0×300.0 elements=0");
}

// Without a consumable there is no block to place elements on, so the text is left out along with
// the grid and the lights.
TEST(XCSSceneTest, ThreeDCanvasWithoutConsumableHasOnlyACamera) {
  auto canvas = fx::canvas("a", "A", {fx::element("TEXT_3D", "t")});
  canvas.set("extendInfo", R"({"type":"3d"})");
  const Built built = build(fx::document({canvas}));
  const auto& children = built.scene->rootNode()->childNodes();
  ASSERT_EQ(children.size(), 1u);
  ASSERT_NE(children[0]->camera(), nullptr);
  // Only the camera's distance from (0, 0, 50) is checked, not the direction it looks from.
  EXPECT_NEAR(glm::length(children[0]->position() - scene::Vec3(0, 0, 50)), 311.77, 0.01);
}

}  // namespace
}  // namespace vf
