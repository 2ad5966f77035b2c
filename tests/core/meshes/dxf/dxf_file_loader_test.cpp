/*
 * Runs the DXF loader and the thumbnail provider end to end on small drawings written to a
 * temporary folder. A drawing starts as a group list, becomes text through dxfText and is read
 * back through its URL; the file information cases skip the disk and parse the text directly.
 * Loading and thumbnailing are held to the same outcome for the same file: a malformed or binary
 * drawing gives both the same message, while an empty one loads and simply has no thumbnail.
 * Rendering is judged by counting line-coloured pixels in bands where the outline must or must not
 * run.
 */
#include "core/meshes/dxf/dxf_file_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/meshes/dxf/dxf_parser.h"
#include "core/meshes/dxf/dxf_thumbnail_provider.h"
#include "platform/image/bitmap_context.h"
#include "tests/core/meshes/dxf/dxf_fixtures.h"

namespace vf {
namespace {

using testing::dxfText;
using testing::entitiesSection;
using testing::Groups;

// Spans 100 by 12.5, the extents the tests below expect. Flag 70 = 1 closes it, so the fourth side
// needs no repeated vertex.
const Groups kRectangle = {{"0", "LWPOLYLINE"}, {"70", "1"},   {"10", "0"},   {"20", "0"},
                           {"10", "100"},       {"20", "0"},   {"10", "100"}, {"20", "12.5"},
                           {"10", "0"},         {"20", "12.5"}};

// A failed load leaves here as an exception, which failureText relies on.
SceneLoadResult load(const Url& url) {
  return DXFFileLoader().loadScene(url, ColorMode::fullColor, DXFColors()).get();
}

// Returns a marker text when nothing is thrown, so a missing failure shows up as a mismatch with
// the expected message. An exception that is not an Error passes through and fails the test.
std::string failureText(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.localizedDescription();
  }
  return "no failure";
}

TEST(DXFFileLoaderTest, LoadsTheDrawingWithItsInformation) {
  testing::TempFolder folder;
  // The point at (50, 5) lies inside the rectangle: it raises the entity count to 2 but leaves the
  // extents at 100 by 12.5.
  const auto url = folder.write(
      "plate.dxf",
      dxfText(testing::concat({testing::headerWithUnits("4"),
                               entitiesSection(testing::concat(
                                   {kRectangle, {{"0", "POINT"}, {"10", "50"}, {"20", "5"}}}))})));
  const auto result = load(url);
  ASSERT_TRUE(result.scene);
  EXPECT_EQ(result.scene->rootNode()->childNode("DXFGeometry", false) != nullptr, true);
  ASSERT_TRUE(result.colorController);
  EXPECT_TRUE(result.colorController->entries.empty());
  EXPECT_FALSE(result.capabilities.has_value());
  ASSERT_TRUE(result.fileInfo && result.fileInfo->asDXF());
  EXPECT_EQ(*result.fileInfo->asDXF(), (DXFFileInfo{2, DXFUnits::millimeters, 100.0, 12.5}));
  // An in-place colour switch has nothing to change.
  result.colorController->applyColorMode(ColorMode::objectColor);
  EXPECT_TRUE(result.colorController->entries.empty());
}

TEST(DXFFileLoaderTest, FileInformation) {
  struct Case {
    const char* name;
    Groups groups;
    DXFFileInfo info;
  };
  // Without entities the extents are missing, not zero. Unit code 0 is a value of its own,
  // distinct from a drawing that names no unit. The texts span x from -1 to 3 and y from 0 to 2,
  // hence 4 by 2: their insertion points count, their height does not.
  const Case cases[] = {
      {"no entities", entitiesSection({}), {0, std::nullopt, std::nullopt, std::nullopt}},
      {"unitless",
       testing::concat({testing::headerWithUnits("0"), entitiesSection(kRectangle)}),
       {1, DXFUnits::unitless, 100.0, 12.5}},
      {"texts only still have extents",
       entitiesSection({{"0", "TEXT"},
                        {"10", "-1"},
                        {"20", "0"},
                        {"1", "A"},
                        {"0", "TEXT"},
                        {"10", "3"},
                        {"20", "2"},
                        {"1", "B"}}),
       {2, std::nullopt, 4.0, 2.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(makeDXFFileInfo(DXFParser().parse(dxfText(c.groups))), c.info);
  }
}

TEST(DXFFileLoaderTest, AnEmptyDrawingLoadsWithoutAThumbnail) {
  testing::TempFolder folder;
  const auto url = folder.write("empty.dxf", dxfText(entitiesSection({})));
  const auto result = load(url);
  EXPECT_TRUE(result.scene->rootNode()->childNodes().empty());
  EXPECT_EQ(result.fileInfo->asDXF()->entityCount, 0);
  const DXFThumbnailProvider provider;
  // Nothing to draw is reported as no value, not as an exception, by both entry points.
  EXPECT_FALSE(provider.renderedThumbnailImage(url, {64, 64}, 1).has_value());
  EXPECT_FALSE(provider.thumbnailReply({url, {64, 64}, 1}).has_value());
}

TEST(DXFFileLoaderTest, BinaryAndMalformedDrawingsFailLoadAndThumbnail) {
  testing::TempFolder folder;
  // The length is given because the text ends in a NUL, where a plain C string would stop: 18
  // letters and blanks, CR, LF, 0x1A and NUL make 22.
  const auto binary = folder.write("binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22));
  // The x stands on the third line, where a code is due.
  const auto malformed = folder.write("bad.dxf", "0\nSECTION\nx\nENTITIES\n");
  const DXFThumbnailProvider provider;
  // Both pairs deduce const char* for the message, so they fit one list although the literals
  // differ in length.
  for (const auto& [url, text] :
       {std::pair{binary, "Binary DXF is not supported by this preview."},
        std::pair{malformed, "DXF file had malformed group code/value pairs."}}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(failureText([&] { load(url); }), text);
    EXPECT_EQ(failureText([&] { provider.thumbnailReply({url, {64, 64}, 1}); }), text);
  }
}

// Pixels clearly of the line colour: blue well above red and green.
int bluePixels(const image::Image& picture, int x0, int y0, int x1, int y1) {
  int count = 0;
  // The upper bounds are exclusive: 15 to 25 covers ten columns.
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const auto p = picture.pixel(x, y);
      // The margins over red and green keep greys out: with equal channels the differences are 0,
      // so a grey canvas adds nothing to the count. Nearly transparent edge pixels drop out by
      // their alpha.
      if (p[3] > 60 && p[2] > p[0] + 40 && p[2] > p[1] + 20) ++count;
    }
  }
  return count;
}

// A square outline from (0, 0) to (side, side).
std::string squareDrawing(const std::string& side) {
  // The side is pasted in as written, so an exponent such as 1e308 reaches the parser unchanged.
  return dxfText(entitiesSection({{"0", "LWPOLYLINE"},
                                  {"70", "1"},
                                  {"10", "0"},
                                  {"20", "0"},
                                  {"10", side},
                                  {"20", "0"},
                                  {"10", side},
                                  {"20", side},
                                  {"10", "0"},
                                  {"20", side}}));
}

TEST(DXFThumbnailProviderTest, RendersTheDrawingFromItsCamera) {
  testing::TempFolder folder;
  // The orthographic camera shows 1.4 times the side, so the outline runs at about 1/7 of the
  // picture in from each side, whatever the size (up to the largest doubles).
  for (const char* side : {"100", "1e20", "1e308"}) {
    SCOPED_TRACE(side);
    const auto url = folder.write("square.dxf", squareDrawing(side));
    // 70 points at scale 2 give 140 pixels for 1.4 sides, so a side takes 100 pixels and the
    // margin is 20. At 1e308, doubling a coordinate would already overflow a double.
    const auto picture = DXFThumbnailProvider().renderedThumbnailImage(url, {70, 70}, 2);
    ASSERT_TRUE(picture.has_value());
    ASSERT_EQ(picture->width, 140);
    ASSERT_EQ(picture->height, 140);
    EXPECT_EQ(picture->pixel(0, 0)[3], 0);
    EXPECT_EQ(picture->pixel(70, 70)[3], 0);                 // the square is hollow
    // The band is wider than the line to allow for its thickness and smoothing. About 100 of its
    // rows are crossed, so more than 40 leaves ample room.
    EXPECT_GT(bluePixels(*picture, 15, 15, 25, 125), 40);    // left edge near x = 20
    EXPECT_GT(bluePixels(*picture, 115, 15, 125, 125), 40);  // right edge near x = 120
    EXPECT_EQ(bluePixels(*picture, 30, 30, 110, 110), 0);
  }
  const auto url = folder.write("square.dxf", squareDrawing("100"));

  // The reply paints it onto the light grey thumbnail canvas.
  const auto reply = DXFThumbnailProvider().thumbnailReply({url, {70, 70}, 2});
  ASSERT_TRUE(reply.has_value());
  // The canvas must match size times scale, 70 x 2, for the same pixel bands to apply.
  image::BitmapContext canvas(140, 140);
  EXPECT_TRUE(reply->drawingBlock(canvas));
  EXPECT_GT(bluePixels(canvas.image(), 15, 15, 25, 125), 40);
}

}  // namespace
}  // namespace vf
