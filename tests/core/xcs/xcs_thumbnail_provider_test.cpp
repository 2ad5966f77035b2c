/*
 * Writes XCS documents to a temporary folder, has the provider render them, and judges the
 * pictures by size and by counting or sampling pixels against colour thresholds. The remaining
 * tests cover degenerate sizes, documents without canvases and unreadable input. Each test keeps a
 * line capture alive while the provider runs, so that scene diagnostics stay out of the test
 * output.
 */
#include "core/xcs/xcs_thumbnail_provider.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/xcs/diagnostics.h"
#include "core/xcs/document_record.h"
#include "platform/image/png_writer.h"
#include "platform/io/read_file.h"
#include "tests/core/xcs/scene_fixtures.h"
#include "tests/support/temp_folder.h"

namespace vf {
namespace {

namespace fx = testing::xcs;
using testing::TempFolder;

// A P2S plate (600 × 300) with a red layer of close horizontal lines across its middle.
std::string hatchedProject() {
  std::string hatch;
  for (int y = 100; y <= 200; y += 2)
    hatch += "M100 " + std::to_string(y) + " L500 " + std::to_string(y) + " ";
  auto path = fx::element("PATH", "hatch").setText("dPath", hatch).setText("layerTag", "#ff0000");
  return fx::document({fx::canvas("cv1", "Top", {path})}).json();
}

// Keeps the "[XCS]" lines of the calling thread off the test output.
using Quiet = xcs::DiagnosticLineCapture;

TEST(XCSThumbnailProviderTest, RendersThePlateAndTheLayerColours) {
  TempFolder folder;
  const auto url = folder.write("hatch.xcs", hatchedProject());
  Quiet quiet;
  const auto picture = XCSThumbnailProvider().renderedThumbnailImage(url, {256, 256}, 1);
  ASSERT_TRUE(picture.has_value());
  ASSERT_EQ(picture->width, 256);
  ASSERT_EQ(picture->height, 256);
  // Setting the variable to a file path saves the picture for a look by eye. It is written before
  // the colour checks, so it is there even when they fail.
  if (const char* dump = std::getenv("VF_XCS_THUMBNAIL_DUMP")) image::writePNG(*picture, dump);

  // The plate fills the middle band of the square picture, opaque.
  int plate = 0, red = 0, transparent = 0;
  for (int y = 0; y < picture->height; ++y) {
    for (int x = 0; x < picture->width; ++x) {
      const std::uint8_t* p = picture->pixel(x, y);
      // Alpha from 10 to 250 is counted nowhere, which leaves blended edge pixels out. The plate
      // test needs high green and blue and the red test needs low ones, so no pixel counts as
      // both.
      if (p[3] < 10) ++transparent;
      // The plate's #E6E9ED, brightened by the top-down camera's ambient light (constant
      // materials take the ambient light on top of their colour).
      if (p[3] > 250 && p[0] >= 0xE6 && p[1] >= 0xE9 && p[2] >= 0xED) {
        ++plate;
      }
      if (p[3] > 250 && p[0] > 200 && p[1] < 80 && p[2] < 80) ++red;
    }
  }
  // 256 * 40 is 40 full rows. At twice as wide as it is high, the plate can cover at most about
  // half of the square, so both the plate and the transparent area have room to exceed this.
  EXPECT_GT(plate, 256 * 40) << "plate colour";
  EXPECT_GT(red, 500) << "red layer lines";
  EXPECT_GT(transparent, 256 * 40) << "above and below the plate";
  // Column 40 is 88 pixels left of the middle, at least 206 units at this scale. The lines reach
  // only 200 units left of the middle, so bare plate shows here.
  const std::uint8_t* plateLeft = picture->pixel(40, 128);  // no lines there
  EXPECT_GE(plateLeft[0], 0xE6);
  EXPECT_EQ(plateLeft[3], 255);
  const std::uint8_t* hatch = picture->pixel(128, 128);
  EXPECT_GT(hatch[0], 200);
  EXPECT_LT(hatch[1], 80);
}

TEST(XCSThumbnailProviderTest, PixelSizesAndReply) {
  TempFolder folder;
  const auto url = folder.write("hatch.xcs", hatchedProject());
  Quiet quiet;
  const XCSThumbnailProvider provider;
  // A zero size is raised to one pixel each way instead of failing or giving no picture.
  const auto tiny = provider.renderedThumbnailImage(url, {0, 0}, 1);
  ASSERT_TRUE(tiny.has_value());
  EXPECT_EQ(tiny->width, 1);
  EXPECT_EQ(tiny->height, 1);
  const auto reply = provider.thumbnailReply({url, {256, 256}, 2});
  ASSERT_TRUE(reply.has_value());
  // The reply's context keeps the requested 256 and is not multiplied by the scale of 2.
  EXPECT_EQ(reply->contextSize.width, 256);
}

// A document that decodes but has no canvases is not an error: both calls return an empty
// optional.
TEST(XCSThumbnailProviderTest, NoCanvasesGiveNoPicture) {
  TempFolder folder;
  const auto url = folder.write("empty.xcs", fx::document({}).json());
  Quiet quiet;
  EXPECT_FALSE(XCSThumbnailProvider().renderedThumbnailImage(url, {64, 64}, 1).has_value());
  EXPECT_FALSE(XCSThumbnailProvider().thumbnailReply({url, {64, 64}, 1}).has_value());
}

// Parse and read failures reach the caller as their own exception types and are not turned into an
// empty result. "missing.xcs" is only named, so opening it is what fails.
TEST(XCSThumbnailProviderTest, ErrorsPassThrough) {
  TempFolder folder;
  Quiet quiet;
  EXPECT_THROW(XCSThumbnailProvider().renderedThumbnailImage(folder.write("bad.xcs", "not json"),
                                                             {64, 64}, 1),
               XCSParseError);
  EXPECT_THROW(XCSThumbnailProvider().renderedThumbnailImage(
                   Url::fromLocalPath(folder.path() / "missing.xcs"), {64, 64}, 1),
               io::FileReadError);
}

}  // namespace
}  // namespace vf
