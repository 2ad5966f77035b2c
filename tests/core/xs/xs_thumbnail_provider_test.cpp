// XS thumbnails: the cover picture when it decodes, else the scene rendered offscreen, with the
// package closed on every path.

#include <gtest/gtest.h>

#include "core/xs/xs_documents.h"
#include "core/xs/xs_reader.h"
#include "core/xs/xs_thumbnail_provider.h"
#include "platform/zip/zip_error.h"
#include "tests/core/viewer/mesh_fixtures.h"
#include "tests/core/xs/xs_package_writer.h"
#include "tests/core/xs/xs_scene_fixtures.h"
#include "tests/core/xs/xs_test_json.h"

namespace vf {
namespace {

using namespace xs_testing;
using K = XSDisplayTypeName;

// A project with one flat canvas whose single chunk holds a rect and a circle. It has no cover, so
// a thumbnail of it has to come from the scene; tests add a cover or device member on top.
XSPackageWriter flatProject() {
  XSPackageWriter writer;
  writer.project(projectJSON({"c"}))
      .canvas("c", canvasJSON("c", "C", {0}))
      .chunk("c", 0, chunkJSON("c", 0, {fullElement(K::rect), fullElement(K::circle)}));
  return writer;
}

struct Thumbnail {
  std::optional<image::Image> picture;
  std::vector<std::string> lines;
};

// Renders under log capture and checks that the package was closed. An exception passes through
// before that check, so tests that expect a throw check isOpen themselves.
Thumbnail thumbnail(XSPackage& package, Size size, double scale = 1) {
  Thumbnail result;
  result.lines = categoryLines("XSThumbnailProvider", [&] {
    result.picture =
        XSThumbnailProvider::renderedThumbnailImage(package, "p.xs", XCSColorScene(), size, scale);
  });
  EXPECT_FALSE(package.isOpen());
  return result;
}

// The project text is broken JSON, so getting a picture at all shows that the cover is used before
// any project is parsed.
TEST(XSThumbnailProviderTest, ACoverIsReturnedAsDecodedWithoutReadingTheProject) {
  XSPackage package = XSPackageWriter()
                          .project("{ damaged")
                          .member(std::string(xs_members::kCover), pngBytes(1024, 768))
                          .open();
  const Thumbnail result = thumbnail(package, {64, 64});
  ASSERT_TRUE(result.picture.has_value());
  // The cover keeps its own 1024×768 pixels although 64×64 was asked for.
  EXPECT_EQ(result.picture->width, 1024);
  EXPECT_EQ(result.picture->height, 768);
  EXPECT_EQ(result.lines, std::vector<std::string>{"debug: Cover image decoded: 1024\u00D7768"});
}

TEST(XSThumbnailProviderTest, WithoutAUsableCoverTheSceneIsRendered) {
  XSPackageWriter withBadCover = flatProject();
  // The member exists but is no picture; the provider logs the same message as for a missing cover
  // and goes on to render.
  withBadCover.member(std::string(xs_members::kCover), "not a picture");
  for (XSPackageWriter* writer : {&withBadCover}) {
    XSPackage package = writer->open();
    const Thumbnail result = thumbnail(package, {64, 32}, 2);
    ASSERT_TRUE(result.picture.has_value());
    // Pixels are size times scale: 64×32 at scale 2 gives 128×64.
    EXPECT_EQ(result.picture->width, 128);
    EXPECT_EQ(result.picture->height, 64);
    EXPECT_EQ(result.lines, (std::vector<std::string>{
                                "error: No cover image in p.xs \u2014 falling back to scene render",
                                "debug: Camera found: true",
                                "debug: Snapshot complete \u2014 cgImage is non-nil"}));
  }
  // A request of no size is a 1 × 1 snapshot.
  XSPackage package = flatProject().open();
  const Thumbnail tiny = thumbnail(package, {0, 0});
  ASSERT_TRUE(tiny.picture.has_value());
  EXPECT_EQ(tiny.picture->width, 1);
  EXPECT_EQ(tiny.picture->height, 1);
}

// Three ways to fail: no project member, a project of the wrong JSON type, and a cover whose bytes
// cannot be read. Each throws its own error type, and the package ends up closed each time.
TEST(XSThumbnailProviderTest, FailuresOfTheFallback) {
  XSPackage noProject = XSPackageWriter().open();
  try {
    thumbnail(noProject, {64, 64});
    FAIL() << "rendered";
  } catch (const XSReaderError& error) {
    EXPECT_EQ(error.path(), "project.json");
  }
  EXPECT_FALSE(noProject.isOpen());

  // An array is valid JSON but no project, so this ends in a parse error and not in a reader error
  // as above.
  XSPackage damaged = XSPackageWriter().project("[]").open();
  std::vector<std::string> lines;
  EXPECT_THROW(lines = categoryLines("XSThumbnailProvider",
                                     [&] {
                                       XSThumbnailProvider::renderedThumbnailImage(
                                           damaged, "p.xs", XCSColorScene(), {64, 64}, 1);
                                     }),
               XSParseError);
  EXPECT_FALSE(damaged.isOpen());

  XSPackageWriter unreadableCover = flatProject();
  unreadableCover.member(std::string(xs_members::kCover), pngBytes(2, 2));
  // A declared checksum that does not fit the bytes makes reading the cover throw. Unlike a cover
  // that reads but does not decode, this does not fall back to the scene, even though the project
  // is intact.
  unreadableCover.last(std::string(xs_members::kCover)).declaredCrc = 0x12345678;
  XSPackage cover = unreadableCover.open();
  EXPECT_THROW(thumbnail(cover, {64, 64}), zip::ZipError);
  EXPECT_FALSE(cover.isOpen());
}

TEST(XSThumbnailProviderTest, FilesOnDisk) {
  const XSThumbnailProvider xs;
  // Calls go through the base class, the way a caller that knows just the interface makes them.
  const ThumbnailProvider* provider = &xs;

  testing::TempFolder folder;
  // Perl also uses the .xs extension for its source files; such a text file must fail as an
  // archive and not yield a picture.
  const Url notZip = folder.write("perl.xs", "MODULE = Foo\n");
  EXPECT_THROW(provider->renderedThumbnailImage(notZip, {64, 64}, 1), zip::ZipError);

  // The device member is broken JSON, and the thumbnail must still succeed.
  const auto bytes = flatProject().device("dev1", "{ not json").bytes();
  const Url url = folder.write(
      "plate.xs", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  const auto reply = provider->thumbnailReply({url, {64, 64}, 1});
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->contextSize, (Size{64, 64}));
}

}  // namespace
}  // namespace vf
