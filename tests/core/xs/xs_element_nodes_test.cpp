// The nodes of flat XS elements: paths with their transform and placeholder, bitmaps, circles,
// boxes, lines and text.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "core/xs/xs_scene_builder.h"
#include "platform/scene/material.h"
#include "platform/zip/zip_error.h"
#include "tests/core/xs/xs_package_writer.h"
#include "tests/core/xs/xs_scene_fixtures.h"
#include "tests/core/xs/xs_test_json.h"

namespace vf {
namespace {

using namespace xs_testing;
using K = XSDisplayTypeName;

const Color kRed = Color::rgb(1, 0, 0);

// For points that went through a rotation, where sine and cosine leave rounding errors. Points
// that are only shifted and negated are compared exactly elsewhere in these tests.
void expectNear(const scene::Vec3& actual, const scene::Vec3& expected) {
  EXPECT_LT(glm::distance(actual, expected), 1e-4f)
      << actual.x << ", " << actual.y << ", " << actual.z;
}

// Returns a copy, because the element that owns the record is gone when the function returns. The
// JSON must decode as a PATH; for any other kind there is no record to dereference.
XSDisplayPath path(std::string_view json) {
  return *decodeElement(json).path();
}

TEST(XSElementNodesTest, APathIsDrawnThroughItsTransform) {
  LaserSceneBudget budget;
  XSPackage package = XSPackageWriter().open();
  // The end point (10, 0) turned by 90 degrees with y pointing down is (0, 10), the offset makes
  // it (5, 15), and negating y for the scene gives (5, -15). The x and y of 99 must leave no
  // trace: a path with data is placed by its offsets.
  const auto node = XSSceneBuilder::makePathNode(
      path(pathJSON("p", "M0 0 L10 0",
                    R"("x":99,"y":99,"offsetX":5,"offsetY":5,"angle":90,"scale":{"x":1,"y":1})")),
      package, kRed, budget);
  ASSERT_NE(node, nullptr);
  // A drawn path is a parent whose geometry sits in its children, while a placeholder carries its
  // geometry itself. The checks on childNodes() below tell the two apart by this.
  ASSERT_EQ(node->childNodes().size(), 1u);
  const auto points = vertices(*node->childNodes()[0]);
  ASSERT_EQ(points.size(), 2u);
  expectNear(points[0], {5, -5, 0});
  expectNear(points[1], {5, -15, 0});
}

TEST(XSElementNodesTest, APathWithoutDataIsItsTranslucentBoxOrNothing) {
  LaserSceneBudget budget;
  XSPackage package =
      XSPackageWriter().vector("PATH", 0, R"({"entries":{"known":"M0 0 L1 1 L2 0"}})").open();
  const std::string box = R"("x":2,"y":3,"width":10,"height":5)";
  const auto placeholder =
      XSSceneBuilder::makePathNode(path(pathJSON("p", "", box)), package, kRed, budget);
  ASSERT_NE(placeholder, nullptr);
  // The placeholder uses x, y, width and height: x runs from 2 to 12 and y from -3 to -8. The
  // first corner is repeated at the end to close the outline.
  EXPECT_EQ(
      vertices(*placeholder),
      (std::vector<scene::Vec3>{{2, -3, 0}, {12, -3, 0}, {12, -8, 0}, {2, -8, 0}, {2, -3, 0}}));
  EXPECT_EQ(placeholder->geometry()->materials[0]->diffuse.color()->alpha, 0.4);

  // A hash no vector file holds draws like a path without data; one that is held is drawn.
  const std::string missingRef = box + R"(,"vectorRef":{"vectorHash":"nope","bucketType":"PATH"})";
  const auto missing =
      XSSceneBuilder::makePathNode(path(pathJSON("p", "", missingRef)), package, kRed, budget);
  ASSERT_NE(missing, nullptr);
  // No children means the box was drawn, not a path.
  EXPECT_TRUE(missing->childNodes().empty());
  const std::string knownRef = R"("vectorRef":{"vectorHash":"known","bucketType":"PATH"})";
  const auto known =
      XSSceneBuilder::makePathNode(path(pathJSON("p", "", knownRef)), package, kRed, budget);
  ASSERT_NE(known, nullptr);
  EXPECT_EQ(known->childNodes().size(), 1u);
  // A damaged vector file is not an error either.
  XSPackage damaged = XSPackageWriter().vector("PATH", 0, "{").open();
  // The file's content "{" is not valid JSON, yet the path still gets its box instead of an
  // exception.
  EXPECT_NE(
      XSSceneBuilder::makePathNode(path(pathJSON("p", "", missingRef)), damaged, kRed, budget),
      nullptr);

  // With a width of 0 there is no box to show, and null is the answer for nothing to draw, so
  // callers must check the result.
  EXPECT_EQ(XSSceneBuilder::makePathNode(path(pathJSON("p", "", R"("width":0,"height":5)")),
                                         package, kRed, budget),
            nullptr);
  // Only lone movetos: sub-paths exist, so no placeholder, and none can be drawn.
  EXPECT_EQ(
      XSSceneBuilder::makePathNode(path(pathJSON("p", "M1 1 M2 2", box)), package, kRed, budget),
      nullptr);
}

TEST(XSElementNodesTest, ABitmapShowsItsPictureFromItsOffsets) {
  const std::string json =
      R"({"id":"b","type":"BITMAP","x":70,"y":70,"width":40,"height":20,"offsetX":10,)"
      R"("offsetY":10,"angle":30,"resourcePath":"images/a.png"})";
  const XSDisplayBitmap bitmap = *decodeElement(json).bitmap();
  // The picture is 4 by 2 pixels and the element 40 by 20, so the checks below can tell pixel size
  // from element size.
  XSPackage package = XSPackageWriter().member("images/a.png", pngBytes(4, 2)).open();
  const auto node = XSSceneBuilder::makeBitmapNode(bitmap, package, kRed);
  ASSERT_NE(node, nullptr);
  // The position is the offset with y negated; x and y of 70 are not used. The small z lifts the
  // picture off the plate.
  EXPECT_EQ(node->position(), scene::Vec3(10, -10, 0.05f));
  // The angle changes sign because y does: a turn of 30 degrees with y down is -30 degrees with y
  // up.
  EXPECT_NEAR(node->eulerAngles().z, -30 * M_PI / 180, 1e-6);
  ASSERT_EQ(node->childNodes().size(), 1u);
  const auto& plane = *node->childNodes()[0];
  // The plane is centred on its own origin, so it is moved by half its size, (40 / 2, -20 / 2).
  // That puts the parent's origin at the picture's top left corner, and the rotation turns around
  // that corner.
  EXPECT_EQ(plane.position(), scene::Vec3(20, -10, 0));
  const auto box = plane.geometry()->boundingBox();
  EXPECT_EQ(box.max.x - box.min.x, 40);
  EXPECT_EQ(box.max.y - box.min.y, 20);
  const auto& material = *plane.geometry()->materials[0];
  ASSERT_NE(material.diffuse.image(), nullptr);
  EXPECT_EQ((*material.diffuse.image())->width, 4);
  EXPECT_TRUE(material.isDoubleSided);
  EXPECT_EQ(material.lightingModel, scene::LightingModel::constant);
}

TEST(XSElementNodesTest, ABitmapWithoutAPictureIsItsTranslucentBox) {
  const XSDisplayBitmap bitmap =
      *decodeElement(
           R"({"id":"b","type":"BITMAP","x":1,"y":2,"width":4,"height":3,"resourcePath":"i.png"})")
           .bitmap();
  // Four corners without a repeated first one, unlike the path's closed outline. x 1, y 2, width 4
  // and height 3 span (1, -2) to (5, -5), so the placeholder goes by x and y where the picture
  // goes by its offsets.
  const std::vector<scene::Vec3> box{{1, -2, 0}, {5, -2, 0}, {5, -5, 0}, {1, -5, 0}};
  struct Row {
    const char* name;
    XSPackageWriter package;
  };
  const Row rows[] = {
      {"absent", XSPackageWriter()},
      {"no picture", XSPackageWriter().member("i.png", "not a picture")},
      // Over the pixel limits (the header alone announces it).
      {"too many pixels", XSPackageWriter().member("i.png", pngBytes(300, 300))},
  };
  // The limits passed below are exceeded by the third row on both counts: a side of 300 against
  // 256, and 90,000 pixels against 65,536.
  for (const Row& row : rows) {
    XSPackage package = row.package.open();
    const auto node =
        XSSceneBuilder::makeBitmapNode(bitmap, package, kRed, image::DecodeLimits{256, 65536});
    ASSERT_NE(node, nullptr) << row.name;
    // Not named like the plate's fill, which the scene view repaints in the plate colour.
    EXPECT_EQ(node->name(), "bitmapPlaceholder") << row.name;
    EXPECT_EQ(node->position(), scene::Vec3(0, 0, 0.05f)) << row.name;  // above the plate
    EXPECT_EQ(vertices(*node), box) << row.name;
    EXPECT_EQ(node->geometry()->materials[0]->diffuse.color()->alpha, 0.4) << row.name;
  }
  // A member over the bitmap cap also leaves the placeholder.
  XSPackageLimits limits;
  // A PNG's signature alone takes 8 bytes, so even this 2 by 2 picture is over the cap.
  limits.maxBitmapBytes = 8;
  XSPackage capped = XSPackageWriter().member("i.png", pngBytes(2, 2)).open(limits);
  EXPECT_EQ(XSSceneBuilder::makeBitmapNode(bitmap, capped, kRed)->name(), "bitmapPlaceholder");
}

TEST(XSElementNodesTest, CirclesBoxesAndLines) {
  // Position and size are replaced so that the numbers are easy to follow: centre (10, -5), radii
  // 10 and 5.
  const auto ellipse = XSSceneBuilder::makeEllipseNode(
      *decodeElement(
           withMember(withMember(withMember(withMember(fullElement(K::circle), "x", "0"), "y", "0"),
                                 "width", "20"),
                      "height", "10"))
           .circle(),
      kRed);
  ASSERT_NE(ellipse, nullptr);
  const auto points = vertices(*ellipse);
  // 64 segments need 65 points, because the last repeats the first to close the curve. Point 0
  // lies at the right end, (20, -5), and point 16, a quarter of the way round, at the top, (10,
  // 0).
  ASSERT_EQ(points.size(), 65u);
  expectNear(points.front(), {20, -5, 0});
  expectNear(points.back(), {20, -5, 0});
  expectNear(points[16], {10, 0, 0});

  // Stars and regular polygons are drawn as their box, like rectangles.
  const std::vector<scene::Vec3> box{
      {1, -2, 0}, {31, -2, 0}, {31, -42, 0}, {1, -42, 0}, {1, -2, 0}};  // closed
  // The full element has x 1, y 2, width 30 and height 40, hence the far corner (31, -42).
  for (const K kind : {K::rect, K::star, K::regularPolygon}) {
    const XSAnyDisplay element = decodeElement(fullElement(kind));
    // Each accessor yields null for the other kinds, so trying them in turn finds the one record;
    // all three convert to the shared box type the builder takes.
    const XSDisplayBox* record = element.rect();
    if (!record) record = element.star();
    if (!record) record = element.regularPolygon();
    ASSERT_NE(record, nullptr);
    const auto node = XSSceneBuilder::makeBoxOutlineNode(*record, kRed);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(vertices(*node), box);
  }

  const auto line =
      XSSceneBuilder::makeLineSegmentNode(*decodeElement(fullElement(K::line)).line(), kRed);
  ASSERT_NE(line, nullptr);
  // The end point is relative to the element's position: its y of 4 is added to the element's 2
  // and gives -6 in the scene, not -4.
  EXPECT_EQ(vertices(*line), (std::vector<scene::Vec3>{{1, -2, 0}, {4, -6, 0}}));
}

TEST(XSElementNodesTest, TextIsCentredAcrossItsWidthAndHangsFromItsCapHeight) {
  LaserSceneBudget budget;
  const std::string withFont = fullElement(K::text);  // width 30, offsets (5, 6), capHeight 700
  const auto node = XSSceneBuilder::makeTextNode(
      *decodeElement(withMember(withFont, "angle", "90")).text(), kRed, budget);
  ASSERT_NE(node, nullptr);
  // Text is placed by its offsets as bitmaps are, but at z 0.1, above their 0.05, so it is not
  // hidden by a picture on the same spot.
  EXPECT_EQ(node->position(), scene::Vec3(5, -6, 0.1f));
  EXPECT_NEAR(node->eulerAngles().z, -M_PI / 2, 1e-6);
  const auto& textNode = *node->childNodes()[0];
  const auto box = textNode.geometry()->boundingBox();
  // Equal gaps left and right, corrected for glyphs that do not start at 0. With a text 20 wide
  // starting at 1, the shift is (30 - 20) / 2 - 1 = 4, so it covers 5 to 25 of the 30.
  EXPECT_NEAR(textNode.position().x, (30 - (box.max.x - box.min.x)) / 2 - box.min.x, 1e-4);
  // 25.4 / 72 turns points into millimetres, so a cap height of 700 is about 246.94, and the top
  // of the text's box lands at that height above the parent's origin.
  EXPECT_NEAR(textNode.position().y, 700 * 25.4 / 72 - box.max.y, 1e-3);

  const auto withoutFont = XSSceneBuilder::makeTextNode(
      *decodeElement(withMember(withFont, "fontData", "")).text(), kRed, budget);
  ASSERT_NE(withoutFont, nullptr);
  const auto& plain = *withoutFont->childNodes()[0];
  // Without font data there is no cap height to go by, and the shift is simply the top of the
  // text's own box.
  EXPECT_EQ(plain.position().y, plain.geometry()->boundingBox().max.y);

  // The replacement is a JSON string holding only a space, a newline, a tab and a space; text with
  // no visible character gives no node.
  EXPECT_EQ(XSSceneBuilder::makeTextNode(
                *decodeElement(withMember(withFont, "text", "\" \\n\\t \"")).text(), kRed, budget),
            nullptr);
}

TEST(XSElementNodesTest, UpperCaseTextIsDrawnUpperCased) {
  LaserSceneBudget budget;
  const std::string lower = withMember(fullElement(K::text), "text", "\"abc\"");
  const std::string upper = withMember(fullElement(K::text), "text", "\"ABC\"");
  std::string style(kStyle);
  // 19 is the length of the replaced text, "isUppercase":false with its quotes. If the shared
  // style were written differently, find would return npos and replace would throw.
  style.replace(style.find("\"isUppercase\":false"), 19, "\"isUppercase\":true");
  const auto shouted = XSSceneBuilder::makeTextNode(
      *decodeElement(withMember(lower, "style", style)).text(), kRed, budget);
  const auto reference = XSSceneBuilder::makeTextNode(*decodeElement(upper).text(), kRed, budget);
  ASSERT_NE(shouted, nullptr);
  ASSERT_NE(reference, nullptr);
  const auto a = shouted->childNodes()[0]->geometry()->boundingBox();
  const auto b = reference->childNodes()[0]->geometry()->boundingBox();
  // Equal widths show that "abc" was laid out with the glyphs of "ABC"; position and style do not
  // enter into it.
  EXPECT_EQ(a.max.x - a.min.x, b.max.x - b.min.x);
}

}  // namespace
}  // namespace vf
