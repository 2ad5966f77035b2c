// The thumbnailer host: its command line, its input, and what it writes or reports for each
// outcome of a request, with fake format providers.

#include "extensions/thumbnail/thumbnailer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/viewer/thumbnail_provider.h"
#include "extensions/thumbnail/thumbnail_provider.h"
#include "platform/base/error.h"
#include "platform/concurrency/serial_queue.h"
#include "platform/image/bitmap_context.h"
#include "platform/image/decoder.h"
#include "platform/io/read_file.h"
#include "tests/core/viewer/mesh_fixtures.h"

namespace vf::thumbnail {
namespace {

std::optional<ThumbnailerOptions> parse(std::vector<std::string_view> args) {
  return parseThumbnailerArguments(args);
}

TEST(ThumbnailerArguments, SizeIsOptionalAndClamped) {
  // Without -s the size is 256. A given number is brought into the range 1 to 2048 and not
  // refused: 0 and -5 become 1, and 99999 becomes 2048.
  const struct {
    std::vector<std::string_view> args;
    int size;
  } cases[] = {
      {{"in.stl", "out.png"}, 256},
      {{"-s", "128", "in.stl", "out.png"}, 128},
      {{"-s", "1024", "in.stl", "out.png"}, 1024},
      {{"-s", "0", "in.stl", "out.png"}, 1},
      {{"-s", "-5", "in.stl", "out.png"}, 1},
      {{"-s", "99999", "in.stl", "out.png"}, 2048},
  };
  for (const auto& c : cases) {
    const auto options = parse(c.args);
    ASSERT_TRUE(options) << c.args.size();
    EXPECT_EQ(options->size, c.size);
    EXPECT_EQ(options->input, "in.stl");
    EXPECT_EQ(options->output, "out.png");
  }
}

TEST(ThumbnailerArguments, MalformedLinesAreRefused) {
  // With "-s" before only two paths, "in.stl" stands where the number belongs. "12px" and "1.5"
  // start with digits but are not whole numbers to their end. An option after the paths is
  // refused, and so is an empty input path.
  const std::vector<std::vector<std::string_view>> cases = {
      {},
      {"in.stl"},
      {"in.stl", "out.png", "extra"},
      {"-s", "in.stl", "out.png"},
      {"-s", "12px", "in.stl", "out.png"},
      {"-s", "1.5", "in.stl", "out.png"},
      {"-x", "in.stl", "out.png"},
      {"in.stl", "out.png", "-s", "64"},
      {"", "out.png"},
  };
  for (const auto& args : cases)
    EXPECT_FALSE(parse(args)) << args.size();
}

TEST(ThumbnailerInput, PathsAndFileURIsNameTheSameFile) {
  // A plain path is taken as it is, while a URI is percent-decoded, so %20 becomes the space. The
  // sftp address still parses, only not as a file URL; %zz has no hex digits and gives no URL at
  // all. The runs below expect a different message for each of the two.
  EXPECT_EQ(thumbnailerInputURL("/tmp/a b.stl"), Url::fromLocalPath("/tmp/a b.stl"));
  EXPECT_EQ(thumbnailerInputURL("file:///tmp/a%20b.stl")->path(), "/tmp/a b.stl");
  EXPECT_TRUE(thumbnailerInputURL("file:///tmp/a%20b.stl")->isFileURL());
  EXPECT_FALSE(thumbnailerInputURL("sftp://host/a.stl")->isFileURL());
  EXPECT_FALSE(thumbnailerInputURL("file:///tmp/a%zz.stl"));
}

// A format provider that paints the canvas one colour, fails, answers nothing or never ends.
class FakeFormat final : public vf::ThumbnailProvider {
 public:
  enum class Behaviour { paint, fail, nothing, hang };
  explicit FakeFormat(Behaviour behaviour) : behaviour_(behaviour) {}
  std::optional<image::Image> renderedThumbnailImage(const Url&, Size, double) const override {
    return std::nullopt;
  }
  std::optional<quicklook::ThumbnailReply> thumbnailReply(
      const quicklook::ThumbnailRequest& request) const override {
    switch (behaviour_) {
      case Behaviour::fail:
        throw io::FileReadError(io::FileReadError::Kind::notRegularFile, request.fileURL.path());
      case Behaviour::nothing:
        return std::nullopt;
      // Never returns, so a request with this behaviour ends only with its process; the death test
      // therefore runs it in a child.
      case Behaviour::hang:
        for (;;)
          std::this_thread::sleep_for(std::chrono::seconds(1));
      case Behaviour::paint:
        break;
    }
    // Copied into the drawing function, which is called after this method has returned and must
    // not depend on the request still being there.
    const Size size = request.maximumSize;
    return quicklook::ThumbnailReply{
        size, [size](image::BitmapContext& context) {
          context.fillRect({0, 0, size.width, size.height}, Color::rgb(1, 0, 0));
          return true;
        }};
  }

 private:
  Behaviour behaviour_;
};

class ThumbnailerRun : public ::testing::Test {
 protected:
  // The lookup gives the same format for whatever extension it is asked about, so a refusal of
  // "/m/a.png" comes from the dispatch and not from here. The format is declared before the
  // provider and outlives it, as the lookup refers to it.
  int run(FakeFormat::Behaviour behaviour, const std::string& input, int size = 48) {
    const FakeFormat format(behaviour);
    const ThumbnailProvider provider([&](std::string_view) { return &format; }, queue_);
    return runThumbnailer({size, input, output_.string()}, provider);
  }

  testing::TempFolder folder_;
  // Built from folder_, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  std::filesystem::path output_ = folder_.path() / "out.png";
  concurrency::SerialQueue queue_{"test-thumbnailer", 1};
};

TEST_F(ThumbnailerRun, AReplyIsDrawnIntoASquareCanvasAndWrittenAsPNG) {
  EXPECT_EQ(run(FakeFormat::Behaviour::paint, "/m/a.stl", 48), kThumbnailWritten);
  const auto bytes = io::readRegularFile(output_, 1 << 20);
  const auto picture = image::decodeImage(bytes);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 48);
  EXPECT_EQ(picture->height, 48);
  // The centre of the 48-pixel canvas: red at full strength in the first channel and no green in
  // the second, as the fake painted it.
  EXPECT_EQ(picture->pixel(24, 24)[0], 255);
  EXPECT_EQ(picture->pixel(24, 24)[1], 0);
}

TEST_F(ThumbnailerRun, FailuresWriteOneLineAndNoFile) {
  // These failures share one exit code, so the message has to tell them apart: the provider
  // throws, it has nothing, the extension is unknown, the URL is not local, or it is not a URL.
  const struct {
    FakeFormat::Behaviour behaviour;
    const char* input;
    const char* message;
  } cases[] = {
      {FakeFormat::Behaviour::fail, "/m/a.stl", "vistaform-thumbnailer: The file"},
      {FakeFormat::Behaviour::nothing, "/m/a.ply",
       "vistaform-thumbnailer: no thumbnail for /m/a.ply"},
      {FakeFormat::Behaviour::paint, "/m/a.png",
       "vistaform-thumbnailer: no thumbnail for /m/a.png"},
      {FakeFormat::Behaviour::paint, "sftp://host/a.stl",
       "vistaform-thumbnailer: not a local file"},
      {FakeFormat::Behaviour::paint, "file:///a%zz.stl", "vistaform-thumbnailer: not a valid URL"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(c.behaviour, c.input), kThumbnailFailed) << c.input;
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this asks for the
    // message as a prefix.
    EXPECT_EQ(printed.rfind(c.message, 0), 0u) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_FALSE(std::filesystem::exists(output_)) << c.input;
  }
}

TEST_F(ThumbnailerRun, AnUnwritableOutputIsAFailure) {
  // The folder "missing" is not created, so the request itself is good and only the output path
  // can fail.
  output_ = folder_.path() / "missing" / "out.png";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run(FakeFormat::Behaviour::paint, "/m/a.stl"), kThumbnailFailed);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("vistaform-thumbnailer: "),
            std::string::npos);
}

using ThumbnailerWatchdogDeathTest = ThumbnailerRun;

TEST_F(ThumbnailerWatchdogDeathTest, AHangingRequestEndsTheProcessWithoutOutput) {
  // The fixture has already made a queue, which may own threads. This style starts the test
  // program anew for the child instead of only forking, so the child does not inherit locks held
  // by threads it lacks.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const FakeFormat format(FakeFormat::Behaviour::hang);
        const ThumbnailProvider provider([&](std::string_view) { return &format; }, queue_);
        runThumbnailer({48, "/m/a.stl", output_.string()}, provider, std::chrono::seconds(1));
      },
      ::testing::ExitedWithCode(kThumbnailTimedOut), "gave up after the time limit");
  EXPECT_FALSE(std::filesystem::exists(output_));
}

}  // namespace
}  // namespace vf::thumbnail
