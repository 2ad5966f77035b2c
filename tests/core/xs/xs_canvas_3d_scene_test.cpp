// The scene of a 3D XS canvas: its nodes and their order, where elements stand, embedded
// models read from their resource members, and what ends the build.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "core/xs/xs_scene_builder.h"
#include "platform/json/decoding.h"
#include "platform/zip/zip_error.h"
#include "tests/core/viewer/mesh_fixtures.h"
#include "tests/core/xs/xs_package_writer.h"
#include "tests/core/xs/xs_scene_fixtures.h"
#include "tests/core/xs/xs_test_json.h"

namespace vf {
namespace {

using namespace xs_testing;
using K = XSDisplayTypeName;

// Three vertices and no face element, which makes this a valid PLY that can only be shown as
// points. It also serves as data that does not parse as STL.
constexpr const char* kPLYPoints =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
    "property float z\nend_header\n0 0 0\n1 0 0\n0 1 0\n";

XSCanvasDescriptor descriptor(const std::string& json) {
  return decodeXSCanvasDescriptor(std::as_bytes(std::span(json.data(), json.size())));
}

// Keeps the input order, since the tests look up scene nodes by index.
std::vector<XSAnyDisplay> elements(const std::vector<std::string>& json) {
  std::vector<XSAnyDisplay> out;
  for (const auto& element : json)
    out.push_back(decodeElement(element));
  return out;
}

// std::to_string writes plain decimals such as "150.000000", which are valid JSON numbers.
// Coordinates are canvas coordinates, not scene ones.
std::string text3D(std::string_view id, double x, double y, double z) {
  std::string json = fullElement(K::text3d, id);
  json = withMember(json, "x", std::to_string(x));
  json = withMember(json, "y", std::to_string(y));
  return withMember(json, "z", std::to_string(z));
}

// The position is fixed at (150, 100, 5), the middle of the block that build() uses, so a model
// placed by position alone ends up at scene (0, 0, 5). The matrix is passed as raw JSON, while the
// reference is quoted here.
std::string model3D(std::string_view id, std::string_view matrix, std::string_view ref,
                    bool pointCloud = false) {
  std::string json = withMember(fullElement(K::model3d, id), "matrix", matrix);
  json = withMember(json, "x", "150");
  json = withMember(json, "y", "100");
  json = withMember(json, "z", "5");
  json = withMember(json, "modelDataRef", "\"" + std::string(ref) + "\"");
  return withMember(json, "isPointCloudModel", pointCloud ? "true" : "false");
}

std::string stlBytes() {
  return testing::binarySTL(testing::boxTriangles({0, 0, 0}, {1, 1, 1}));
}

// Uses one block for all tests that call it: origin (0, 0, 0), 300 × 200 and 10 high. The expected
// scene positions below follow from these numbers.
std::shared_ptr<scene::Scene> build(XSPackage& package, const std::vector<std::string>& json) {
  return XSSceneBuilder::make3DCanvasScene(descriptor(canvas3DJSON("c", 0, 0, 0, 300, 200, 10)),
                                           elements(json), package, XCSColorScene());
}

// Seven elements go in and three get nodes. The hidden text, the blank text, the flat RECT and the
// element of unknown type are left out without ending the build.
TEST(XSCanvas3DSceneTest, NodesInOrderAndElementsAboutTheBlockCentre) {
  XSPackage package = XSPackageWriter().member("m.json", modelResourceJSON(stlBytes(), "")).open();
  const auto scene =
      build(package,
            {text3D("centre-of-block", 150, 100, 10), text3D("corner", 0, 0, 0),
             withMember(text3D("hidden", 0, 0, 0), "visible", "false"),
             withMember(text3D("blank", 0, 0, 0), "text", "\"   \""), fullElement(K::rect, "flat"),
             R"({"id":"u","type":"SPLINE"})", model3D("model-one", "[]", "m.json")});
  const auto& root = *scene->rootNode();
  const auto names = childNames(root);
  // Guards the range below, which reads six names. Ids are cut to eight characters in node names,
  // so "centre-of-block" becomes "centre-o".
  ASSERT_GE(names.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6),
            (std::vector<std::string>{"materialCube", "baseGrid", "text3d_centre-o",
                                      "text3d_corner", "model3d_model-on", "cameraFocalPoint"}));
  EXPECT_EQ(names.size(), 6u + 3u + 1u);  // three lights and the camera follow

  EXPECT_EQ(root.childNodes()[2]->position(), scene::Vec3(0, 0, 10));
  // Scene x is x - 150 and scene y is 100 - y, because canvas y runs downwards; z is kept. The
  // canvas corner (0, 0, 0) therefore lands at (-150, 100, 0), and (150, 100, 10) at (0, 0, 10).
  EXPECT_EQ(root.childNodes()[3]->position(), scene::Vec3(-150, 100, 0));
  EXPECT_EQ(root.childNodes()[4]->position(), scene::Vec3(0, 0, 5));
  // The camera aims at half the block's height, 10 / 2 = 5.
  EXPECT_EQ(root.childNodes()[5]->position(), scene::Vec3(0, 0, 5));
  EXPECT_NE(root.childNodes().back()->camera(), nullptr);

  // The 3D text is centred on its container in the plane.
  const auto& text = *root.childNodes()[2]->childNodes()[0];
  const auto box = text.geometry()->boundingBox();
  // The glyph geometry need not be centred on its own origin, so the node is shifted by the
  // negated middle of its bounding box.
  EXPECT_NEAR(text.position().x, -(box.min.x + box.max.x) / 2, 1e-4);
  EXPECT_NEAR(text.position().y, -(box.min.y + box.max.y) / 2, 1e-4);
}

// The matrix is read column by column, with the translation in its last four numbers. The model's
// y axis becomes scene z and its z axis becomes negative scene y, turning a y-up model upright in
// the z-up scene.
TEST(XSCanvas3DSceneTest, AModelMatrixSwapsItsAxesIntoTheScene) {
  XSPackage package = XSPackageWriter().member("m.json", modelResourceJSON(stlBytes(), "")).open();
  const auto scene =
      build(package, {model3D("m", "[1,0,0,0, 0,1,0,0, 0,0,1,0, 150,5,100,1]", "m.json"),
                      model3D("twelve", "[1,0,0,0, 0,1,0,0, 0,0,1,0]", "m.json")});
  const auto& root = *scene->rootNode();
  const scene::Mat4 transform = root.childNodes()[2]->transform();
  // The last column comes from the translation (150, 5, 100): x is 150 - 150 = 0, the height 5
  // moves to z, and 100 becomes 100 - 100 = 0 in y.
  const scene::Mat4 expected{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 5, 1}};
  for (int column = 0; column < 4; ++column)
    EXPECT_LT(glm::distance(transform[column], expected[column]), 1e-5f) << column;
  // Twelve numbers place the model by its position only.
  EXPECT_EQ(root.childNodes()[3]->name(), "model3d_twelve");
  // A matrix that does not have 16 numbers is ignored rather than rejected, and the element's own
  // x, y and z apply.
  EXPECT_EQ(root.childNodes()[3]->position(), scene::Vec3(0, 0, 5));
}

// A ".PLY" file name, in upper case here, or the point cloud flag selects the PLY reader;
// otherwise the data is read as STL. "flagged" and "notstl" share one resource and differ only in
// the flag, so the first gets a node and the second does not.
TEST(XSCanvas3DSceneTest, ModelResourcesAreReadAsPLYOrSTL) {
  XSPackage package = XSPackageWriter()
                          .member("ply.json", modelResourceJSON(kPLYPoints, "Scan.PLY"))
                          .member("plain.json", modelResourceJSON(kPLYPoints, "", ""))
                          .member("stl.json", modelResourceJSON(stlBytes(), "part.stl"))
                          .member("empty.json", R"({"mimeType":"x"})")
                          .member("nodata.json", R"({"modelSerializedData":{"data":"!!"}})")
                          .open();
  const auto scene = build(
      package, {model3D("ply", "[]", "ply.json"), model3D("flagged", "[]", "plain.json", true),
                model3D("stl", "[]", "stl.json"), model3D("notstl", "[]", "plain.json"),
                model3D("absent", "[]", "nothing.json"), model3D("empty", "[]", "empty.json"),
                model3D("nodata", "[]", "nodata.json"),
                withMember(model3D("noref", "[]", "x"), "modelDataRef", "")});
  const auto names = childNames(*scene->rootNode());
  // The first two names are the block and the grid. The focal point follows directly after three
  // models, which shows that the other five elements were dropped without an exception.
  EXPECT_EQ(std::vector<std::string>(names.begin() + 2, names.begin() + 6),
            (std::vector<std::string>{"model3d_ply", "model3d_flagged", "model3d_stl",
                                      "cameraFocalPoint"}));
  // A PLY without faces is a point cloud.
  const auto& cloud = *scene->rootNode()->childNodes()[2]->childNodes()[0];
  ASSERT_NE(cloud.geometry(), nullptr);
  EXPECT_EQ(cloud.geometry()->elements()[0]->primitiveType(), scene::PrimitiveType::point);
}

// In contrast to a missing member or unusable model data, which only lose their element, a damaged
// member or a resource of the wrong JSON shape throws out of the whole build.
TEST(XSCanvas3DSceneTest, AResourceThatCannotBeReadOrDecodedEndsTheBuild) {
  XSPackageWriter writer;
  writer.member("bad.json", modelResourceJSON(stlBytes(), ""))
      .member("other.json", R"({"modelSerializedData":{"filename":"a.stl"}})");
  // The declared checksum no longer matches the content, so reading this member fails. It has to
  // be changed before open() writes the package.
  writer.last("bad.json").declaredCrc = 0x12345678;
  XSPackage unreadable = writer.open();
  EXPECT_THROW(build(unreadable, {model3D("m", "[]", "bad.json")}), zip::ZipError);
  XSPackage undecodable = writer.open();
  // "bad.json" is still damaged in this package, yet the error is a decoding one: a member is
  // checked when an element refers to it, not when the package is opened.
  EXPECT_THROW(build(undecodable, {model3D("m", "[]", "other.json")}), json::DecodingError);
  XSPackage notJSON = XSPackageWriter().member("m.json", "solid cube").open();
  EXPECT_THROW(build(notJSON, {model3D("m", "[]", "m.json")}), json::DecodingError);
}

// The canvas is marked "3d" but describes no block. Its text element is valid and visible and
// still gets no node.
TEST(XSCanvas3DSceneTest, WithoutAConsumableOnlyACameraRemains) {
  XSPackage package = XSPackageWriter().open();
  const auto scene = XSSceneBuilder::make3DCanvasScene(
      descriptor(canvasJSON("c", "3D", {0}, R"("extendInfo":{"type":"3d"})")),
      elements({text3D("t", 0, 0, 0)}), package, XCSColorScene());
  ASSERT_EQ(scene->rootNode()->childNodes().size(), 1u);
  EXPECT_NE(scene->rootNode()->childNodes()[0]->camera(), nullptr);
}

// The build must finish quickly for a block of 1e9 × 1e9. The grid node is kept without lines, so
// a lookup by name still finds it. The false argument limits that lookup to direct children of the
// root.
TEST(XSCanvas3DSceneTest, AHugeBlockGetsNoGridInsteadOfMillionsOfLines) {
  XSPackage package = XSPackageWriter().open();
  const auto scene = XSSceneBuilder::make3DCanvasScene(
      descriptor(canvas3DJSON("c", 0, 0, 0, 1e9, 1e9, 10)), {}, package, XCSColorScene());
  const auto grid = scene->rootNode()->childNode("baseGrid", false);
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(grid->childNodes().empty());
  EXPECT_EQ(grid->geometry(), nullptr);
}

}  // namespace
}  // namespace vf
