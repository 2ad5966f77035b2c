/*
 * Builds small XCS documents from fixture elements, decodes them, and checks the scene nodes that
 * makeXCSElementNode makes of them. decodedElement takes a fixture through decodeXCSDocument,
 * nodeOf hands the result to the node maker with a fresh budget, and pointsOf reads vertices back
 * for expectNear. Expected y values are the negatives of the document's, because y grows downwards
 * there and upwards in the scene. The budget tests at the end pass one XCSSceneBudget to several
 * calls, so there the order of the calls decides what is still drawn.
 */
#include "core/xcs/xcs_element_nodes.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/xcs/diagnostics.h"
#include "core/xcs/document_record.h"
#include "platform/scene/material.h"
#include "tests/core/xcs/scene_fixtures.h"

namespace vf {
namespace {

namespace fx = testing::xcs;

// The one element of a one-canvas document made of `element`.
xcs::AnyDisplayElement decodedElement(const fx::JsonObject& element) {
  // Has to exist before decoding starts, so that the decoder's lines are at hand in the catch
  // block below.
  xcs::DiagnosticLineCapture lines;
  try {
    const auto document = decodeXCSDocument(fx::document({fx::canvas("c", "C", {element})}).json());
    // Copied out, since the document ends with this scope. at() throws if decoding gave no canvas
    // or no element, and the handler below does not catch that.
    return document.canvas.at(0).displays.at(0);
  } catch (const XCSParseError&) {
    // ADD_FAILURE does not stop the test; it adds the decoder's reasons to the report before the
    // exception goes on.
    for (const auto& line : lines.lines())
      ADD_FAILURE() << line;
    throw;
  }
}

// Reads the node's own geometry: child nodes are not visited and the node's position is not added.
// Path tests therefore pass a child node, while shape tests pass the node itself.
std::vector<scene::Vec3> pointsOf(const scene::Node& node) {
  std::vector<scene::Vec3> points;
  const auto source = node.geometry()->source(scene::Semantic::vertex);
  for (std::int64_t i = 0; i < source->vectorCount(); ++i)
    points.push_back(scene::Vec3(source->vector(i)));
  return points;
}

// The tolerance is absolute and per axis. Exact comparison would fail for turned points, as the
// cosine of 90 degrees does not come out as exactly 0 in floating point.
void expectNear(const scene::Vec3& actual, const scene::Vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4);
  EXPECT_NEAR(actual.y, expected.y, 1e-4);
  EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

// Each call starts with a full default budget, so earlier elements cannot use up what this one
// needs. The result is null for an element that draws nothing, which callers have to check before
// using it.
std::shared_ptr<scene::Node> nodeOf(const fx::JsonObject& element) {
  XCSSceneBudget budget;
  xcs::DiagnosticLineCapture quiet;
  return makeXCSElementNode(decodedElement(element), budget);
}

TEST(XCSElementNodesTest, PathsArePlacedByAngleScaleAndOffset) {
  auto rotated =
      fx::element("PATH", "p").set("angle", "90").set("offsetX", "5").set("offsetY", "5");
  const auto node = nodeOf(rotated);
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->childNodes().size(), 1u);
  const auto& line = *node->childNodes()[0];
  const auto points = pointsOf(line);
  ASSERT_EQ(points.size(), 2u);
  // The fixture's path runs from (0,0) to (10,0). Turned by 90 degrees it ends at (0,10), the
  // offset moves the two points to (5,5) and (5,15), and the flip of y gives (5,-5) and (5,-15).
  expectNear(points[0], {5, -5, 0});
  expectNear(points[1], {5, -15, 0});
  // The height above the plate is in the node's position, which is why the vertices themselves
  // have z 0.
  EXPECT_FLOAT_EQ(line.position().z, 0.1f);

  const auto scaled = nodeOf(
      fx::element("PATH", "p").set("scale", R"({"x":2,"y":1})").setText("dPath", "M10 10 L0 0"));
  // The first point (10,10) is scaled to (20,10) before y is flipped.
  expectNear(pointsOf(*scaled->childNodes()[0])[0], {20, -10, 0});
}

// Moves without a segment still count as subpaths, so the first path reports 2 and yet gives no
// node. The empty path reports 0 and adds a second line about it. The whole list is compared, so
// an extra or missing line fails too.
TEST(XCSElementNodesTest, PathsWithoutDrawableSubpaths) {
  xcs::DiagnosticLineCapture lines;
  XCSSceneBudget budget;
  const auto loneMoves = decodedElement(fx::element("PATH", "p").setText("dPath", "M1 1 M2 2"));
  EXPECT_EQ(makeXCSElementNode(loneMoves, budget), nullptr);
  const auto empty = decodedElement(fx::element("PATH", "p").setText("dPath", ""));
  EXPECT_EQ(makeXCSElementNode(empty, budget), nullptr);
  EXPECT_EQ(lines.lines(),
            (std::vector<std::string>{
                "[XCS]   pathNode: angle=0.0 skew=(0.0,0.0) offsetX=0.0 offsetY=0.0 dPath.len=9 "
                "subpaths=2",
                "[XCS]   pathNode: angle=0.0 skew=(0.0,0.0) offsetX=0.0 offsetY=0.0 dPath.len=0 "
                "subpaths=0",
                "[XCS]   pathNode: no subpaths parsed — dPath prefix: "}));
}

TEST(XCSElementNodesTest, ShapesAndLines) {
  const auto circle = nodeOf(fx::element("CIRCLE", "c").set("width", "20").set("height", "10"));
  const auto ring = pointsOf(*circle);
  // 64 segments need 65 points, as the last repeats the first to close the ring. For a size of 20
  // by 10 the centre is (10,-5): point 0 is the right end, point 16 a quarter turn on at the top,
  // and point 64 the start again.
  ASSERT_EQ(ring.size(), 65u);
  expectNear(ring[0], {20, -5, 0});
  expectNear(ring[16], {10, 0, 0});
  expectNear(ring[64], {20, -5, 0});

  const auto line = nodeOf(
      fx::element("LINE", "l").set("x", "1").set("y", "2").set("endPoint", R"({"x":3,"y":4})"));
  const auto ends = pointsOf(*line);
  expectNear(ends[0], {1, -2, 0});
  // endPoint is relative to the element's x and y: (1+3, 2+4) is (4,6), or (4,-6) in the scene.
  expectNear(ends[1], {4, -6, 0});

  // Stars and polygons are expected to have the same corners as a rectangle of their size. Corner
  // 0 is at x and y, and corner 2 lies opposite at (2+4, 3+5), so (6,-8) once y is flipped.
  for (const char* kind : {"RECT", "STAR", "REGULAR_POLYGON"}) {
    SCOPED_TRACE(kind);
    const auto box = nodeOf(
        fx::element(kind, "b").set("x", "2").set("y", "3").set("width", "4").set("height", "5"));
    const auto corners = pointsOf(*box);
    // At least 4 rather than exactly 4, which leaves room for a point that closes the outline.
    ASSERT_GE(corners.size(), 4u);
    expectNear(corners[0], {2, -3, 0});
    expectNear(corners[2], {6, -8, 0});
    EXPECT_FLOAT_EQ(box->position().z, 0.05f);
  }
}

TEST(XCSElementNodesTest, HiddenAndThreeDElementsGiveNothing) {
  for (const char* kind : {"PATH", "TEXT", "BITMAP", "RECT", "CIRCLE", "STAR", "LINE"}) {
    EXPECT_EQ(nodeOf(fx::element(kind, "h").set("visible", "false")), nullptr) << kind;
  }
  EXPECT_EQ(nodeOf(fx::element("TEXT_3D", "t")), nullptr);
  EXPECT_EQ(nodeOf(fx::element("MODEL_3D", "m")), nullptr);
}

TEST(XCSElementNodesTest, ElementColours) {
  // 0xc7 is 199 and 0x15 is 21, each divided by 255, and alpha is 1.
  EXPECT_EQ(
      xcsElementColor(decodedElement(fx::element("RECT", "r").setText("layerTag", "#00c715"))),
      (Color{0, 199.0 / 255, 21.0 / 255, 1}));
  EXPECT_EQ(xcsElementColor(decodedElement(fx::element("RECT", "r").setText("layerTag", ""))),
            kControlAccentColor);
  // A 3D element is accepted here as well and gets the accent colour.
  EXPECT_EQ(xcsElementColor(decodedElement(fx::element("TEXT_3D", "t"))), kControlAccentColor);
}

TEST(XCSElementNodesTest, BitmapShowsItsPictureFromItsOffset) {
  const auto node = nodeOf(fx::element("BITMAP", "b")
                               .set("width", "40")
                               .set("height", "20")
                               .set("offsetX", "10")
                               .set("offsetY", "10"));
  ASSERT_NE(node, nullptr);
  // The offset goes on the outer node, while the plane is a child of it. Half of 40 by 20 is
  // (20,10), so the child's position puts the picture's top left corner on the outer node's
  // origin.
  EXPECT_EQ(node->position(), scene::Vec3(10, -10, 0.05f));
  ASSERT_EQ(node->childNodes().size(), 1u);
  const auto& plane = *node->childNodes()[0];
  EXPECT_EQ(plane.position(), scene::Vec3(20, -10, 0));
  const auto material = plane.geometry()->firstMaterial();
  // The diffuse contents are a variant; holding an image shows that the picture was decoded and no
  // plain colour took its place.
  EXPECT_TRUE(
      std::holds_alternative<std::shared_ptr<const image::Image>>(material->diffuse.contents));
  EXPECT_TRUE(material->isDoubleSided);

  const auto turned = nodeOf(fx::element("BITMAP", "b").set("angle", "90"));
  // The angle turns the outer node, and its sign changes because flipping y reverses the direction
  // of rotation.
  EXPECT_NEAR(turned->eulerAngles().z, -M_PI / 2, 1e-6);
}

TEST(XCSElementNodesTest, BitmapPlaceholderIsItsOwnTranslucentNodeAbovePlate) {
  // Three ways to fail: no comma to split the data URL at, characters outside the base64 alphabet,
  // and proper base64 whose bytes are no picture.
  const char* unusable[] = {"no comma at all", "data:image/png;base64,!!!!",
                            "data:image/png;base64,AAAA"};
  for (const char* data : unusable) {
    SCOPED_TRACE(data);
    const auto node = nodeOf(fx::element("BITMAP", "b")
                                 .setText("base64", data)
                                 .setText("layerTag", "#ff0000")
                                 .set("x", "3")
                                 .set("y", "4")
                                 .set("offsetX", "50"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name(), "bitmapPlaceholder");  // not recoloured as a plate
    EXPECT_FLOAT_EQ(node->position().z, 0.05f);    // not coplanar with the plate
    // The pointer is null when the diffuse contents are something other than a colour, so it is
    // checked before use.
    const auto* fill = node->geometry()->firstMaterial()->diffuse.color();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(*fill, (Color{1, 0, 0, 0.4}));
    // The placeholder's first corner comes from x and y; the offsetX of 50 has no effect on it.
    expectNear(pointsOf(*node)[0], {3, -4, 0});
  }
}

TEST(XCSElementNodesTest, TextIsCentredAcrossItsWidth) {
  const auto plain =
      nodeOf(fx::element("TEXT", "t").set("width", "100").set("offsetX", "7").set("offsetY", "8"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->position(), scene::Vec3(7, -8, 0.1f));
  const auto& text = *plain->childNodes()[0];
  const auto box = text.geometry()->boundingBox();
  ASSERT_TRUE(box.valid);
  // The text's box need not start at 0, so its middle is added to the node's x. The sum has to be
  // half the width of 100.
  EXPECT_NEAR(text.position().x + (box.min.x + box.max.x) / 2, 50, 1e-3);
  EXPECT_NEAR(text.position().y, box.max.y, 1e-5);  // without font data: the box's top

  auto withFont =
      fx::element("TEXT", "t")
          .set("fontData",
               R"({"fontInfo":{"unitsPerEm":1000,"lineHeight":1,"ascent":1,"descent":1,)"
               R"("capHeight":72,"xHeight":1,"lineGap":0},"glyphData":{}})");
  const auto hanging = nodeOf(withFont);
  const auto& hangingText = *hanging->childNodes()[0];
  // With font data the height follows capHeight instead: 72 points are one inch, or 25.4 mm, and
  // the top of the box is taken off that.
  EXPECT_NEAR(hangingText.position().y, 25.4 - hangingText.geometry()->boundingBox().max.y, 1e-4);

  EXPECT_EQ(nodeOf(fx::element("TEXT", "t").setText("text", " \n\t ")), nullptr);
}

TEST(XCSElementNodesTest, UpperCaseTextIsDrawnInUpperCase) {
  const auto lower = nodeOf(fx::element("TEXT", "t").setText("text", "abc"));
  const auto upper = nodeOf(fx::element("TEXT", "t").setText("text", "ABC"));
  auto flagged = fx::element("TEXT", "t").setText("text", "abc");
  // set() replaces the whole style, so it is written out in full. Font and size have to match the
  // fixture's default, or the widths below would differ for reasons other than the letter case.
  flagged.set("style", R"({"fontSize":12,"fontFamily":"DejaVu Sans","fontSubfamily":"Regular",)"
                       R"("fontSource":"system","letterSpacing":0,"leading":1.2,"align":"left",)"
                       R"("isUppercase":true})");
  const auto shouted = nodeOf(flagged);
  const auto width = [](const std::shared_ptr<scene::Node>& n) {
    const auto box = n->childNodes()[0]->geometry()->boundingBox();
    return box.max.x - box.min.x;
  };
  EXPECT_FLOAT_EQ(width(shouted), width(upper));
  EXPECT_NE(width(shouted), width(lower));
}

TEST(XCSSceneBudgetTest, LimitsTextAndPathsWithOneLineEach) {
  xcs::DiagnosticLineCapture lines;
  // Room for 10 text characters and 100 path points. The calls below share it and must stay in
  // this order.
  XCSSceneBudget budget(10, 100);
  const auto longText = decodedElement(fx::element("TEXT", "t").setText("text", "abcdefgh"));
  EXPECT_NE(makeXCSElementNode(longText, budget), nullptr);  // 8 of 10
  EXPECT_NE(makeXCSElementNode(longText, budget), nullptr);  // cut to 2
  EXPECT_EQ(makeXCSElementNode(longText, budget), nullptr);  // none left
  EXPECT_EQ(budget.textCharactersLeft(), 0u);

  // "M0 0 L10 0" gives 2 points; 30 characters of path data could give up to 120.
  const auto shortPath = decodedElement(fx::element("PATH", "p"));
  const auto longPath =
      decodedElement(fx::element("PATH", "p").setText("dPath", "M0 0 L1 1 L2 2 L3 3 L4 4 L5 5 "));
  EXPECT_NE(makeXCSElementNode(shortPath, budget), nullptr);
  // Refused on the upper bound of 4 points per character: 120 is more than the 98 left, although
  // the path has just 6 points. The short path passes with a bound of 40 and is then charged its
  // real 2 points. Refused paths cost nothing, hence 98 at the end.
  EXPECT_EQ(makeXCSElementNode(longPath, budget), nullptr);
  EXPECT_EQ(makeXCSElementNode(longPath, budget), nullptr);
  EXPECT_EQ(budget.pathPointsLeft(), 98u);

  std::vector<std::string> limitLines;
  for (const auto& line : lines.lines()) {
    // The capture also holds the lines about each path, so the limit lines are picked out. Both
    // limits are hit twice above, yet each is reported once.
    if (line.find("limit of") != std::string::npos) limitLines.push_back(line);
  }
  EXPECT_EQ(limitLines,
            (std::vector<std::string>{
                "[XCS] text limit of 10 characters reached — further text is cut",
                "[XCS] path limit of 100 points reached — further paths are left out"}));
}

TEST(XCSSceneBudgetTest, LargeTextCostsMoreCharactersEach) {
  // A glyph's vertices grow about as the square root of its size.
  const std::pair<double, std::size_t> costs[] = {{12, 1},
                                                  {100, 1},
                                                  {101, 2},
                                                  {400, 2},
                                                  {401, 3},
                                                  {1e6, 100},
                                                  {1e308, 200'001},
                                                  {-1e6, 1},
                                                  {std::numeric_limits<double>::infinity(), 1},
                                                  {std::numeric_limits<double>::quiet_NaN(), 1}};
  for (const auto& [size, cost] : costs) {
    SCOPED_TRACE(size);
    // The expected costs follow the square root of size/100, rounded up: 101 gives 2, 401 gives 3,
    // and 1e6 gives 100. The result is capped at 200,001, one more than a full default budget, so
    // such a character can never be paid for. Negative, infinite and NaN sizes cost 1.
    EXPECT_EQ(textCharacterCost(size), cost);
  }

  xcs::DiagnosticLineCapture lines;
  XCSSceneBudget budget(10, 100);
  // Returns characters, not budget units: of the 8 asked for, 10 / 2 = 5 fit, and those use up all
  // 10 units.
  EXPECT_EQ(budget.takeTextCharacters(8, 400), 5u);  // 2 each
  EXPECT_EQ(budget.textCharactersLeft(), 0u);

  // 20,000 characters of "@" at 10^10 points would be over a hundred million vertices: the
  // whole budget draws 20 of them.
  const auto hugeText = [](std::size_t characters) {
    return decodedElement(
        fx::element("TEXT", "t")
            .setText("text", std::string(characters, '@'))
            .set("style",
                 R"({"fontSize":1e10,"fontFamily":"DejaVu Sans","fontSubfamily":"Regular",)"
                 R"("fontSource":"system","letterSpacing":0,"leading":1.2,"align":"left",)"
                 R"("isUppercase":false})"));
  };
  const auto verticesOf = [](const std::shared_ptr<scene::Node>& node) {
    return node->childNodes()[0]->geometry()->source(scene::Semantic::vertex)->vectorCount();
  };
  XCSSceneBudget full;
  // At 1e10 points a character costs the square root of 1e8, which is 10,000, so the default
  // budget of 200,000 pays for 20.
  const auto node = makeXCSElementNode(hugeText(20'000), full);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(full.textCharactersLeft(), 0u);
  XCSSceneBudget fresh;
  // The single character needs a budget of its own, as the first one is spent by now. Equal glyphs
  // have equal vertex counts, so the ratio of the counts is the number of characters drawn.
  EXPECT_EQ(verticesOf(node), 20 * verticesOf(makeXCSElementNode(hugeText(1), fresh)));
}

}  // namespace
}  // namespace vf
