/*
 * Checks PNG output by reading it back through decodeImage, once from the bytes encodePNG returns
 * and once from the file writePNG leaves on disk. Pixels must survive the round trip in straight
 * form, even when the source was premultiplied. Failures must arrive as ImageWriteError, and the
 * entry count of a fresh temporary folder shows whether a write left anything extra behind.
 */
#include "platform/image/png_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/image/decoder.h"
#include "tests/platform/image/test_images.h"
#include "tests/support/temp_folder.h"

namespace vf::image {
namespace {

namespace fs = std::filesystem;
using testing::pixelAt;
using testing::Rgba;
using vf::testing::TempFolder;

std::vector<std::byte> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators take the bytes as they are, whitespace included. The extra parentheses
  // around the first one keep the line from being parsed as a function declaration.
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes. A file that can't be opened also ends up here as an empty result.
  if (!chars.empty()) std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}

TEST(EncodePNG, RoundTripsStraightAndPremultipliedPictures) {
  auto picture = testing::gradientImage(17, 9);
  // The transparent pixel is made black as well, so comparing the full buffers doesn't depend on
  // what becomes of colour under zero alpha.
  picture.pixel(2, 2)[3] = 0;
  picture.pixel(2, 2)[0] = 0;
  picture.pixel(2, 2)[1] = 0;
  picture.pixel(2, 2)[2] = 0;
  const auto decoded = decodeImage(encodePNG(picture));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pixels, picture.pixels);

  // Premultiplied half-transparent grey comes back straight.
  Image premultiplied = testing::solidImage(2, 2, {64, 64, 64, 128});
  premultiplied.premultiplied = true;
  const auto straight = decodeImage(encodePNG(premultiplied));
  ASSERT_TRUE(straight);
  EXPECT_FALSE(straight->premultiplied);
  // Dividing the alpha back out gives 64 × 255 / 128 = 127.5, which rounds to 128.
  EXPECT_EQ(pixelAt(*straight, 1, 1), (Rgba{128, 128, 128, 128}));
}

TEST(EncodePNG, RefusesPicturesItCannotEncode) {
  Image mismatched = testing::solidImage(4, 4, {1, 2, 3, 4});
  // A 4 × 4 picture needs 64 bytes; with 63 the size no longer matches the dimensions.
  mismatched.pixels.pop_back();
  Image negative;
  negative.width = -2;
  negative.height = 3;
  for (const Image* image : {&mismatched, &negative}) {
    EXPECT_THROW(encodePNG(*image), ImageWriteError);
  }
  EXPECT_THROW(encodePNG(Image{}), ImageWriteError);
}

TEST(WritePNG, ReplacesTheTargetWholeAndLeavesNoTemporaryFile) {
  TempFolder folder;
  const auto target = folder.path() / "thumb.png";
  { std::ofstream(target) << "old contents"; }
  // The block above has closed its stream, so the old contents are on disk before the replacement
  // starts.
  writePNG(testing::solidImage(3, 2, {9, 8, 7, 255}), target);
  const auto decoded = decodeImage(readFile(target));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 3);
  EXPECT_EQ(pixelAt(*decoded, 2, 1), (Rgba{9, 8, 7, 255}));
  // Only thumb.png may remain; a leftover temporary file would make it two.
  EXPECT_EQ(folder.entryCount(), 1u);
}

TEST(WritePNG, FailuresNameThePathAndLeaveNothingBehind) {
  TempFolder folder;
  fs::create_directory(folder.path() / "existing-folder");
  const fs::path targets[] = {
      folder.path() / "missing" / "thumb.png",  // no such folder
      folder.path() / "existing-folder",        // a folder in the way
      folder.path() / "",                       // no file name
  };
  for (const auto& target : targets) {
    try {
      writePNG(testing::solidImage(1, 1, {0, 0, 0, 255}), target);
      // Reached only if writePNG didn't throw. An exception of another type isn't caught here and
      // fails the test as well.
      ADD_FAILURE() << "wrote " << target;
    } catch (const ImageWriteError& error) {
      EXPECT_NE(error.message().find(target.string()), std::string::npos) << error.message();
    }
    // The one entry is existing-folder, created above: the failed write must neither remove it nor
    // add a file beside it.
    EXPECT_EQ(folder.entryCount(), 1u) << target;
  }
}

}  // namespace
}  // namespace vf::image
