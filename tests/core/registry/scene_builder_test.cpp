/*
 * Drives SceneBuilder from URL to scene, through both loadScene, whose result is fetched with get,
 * and loadSceneNow. The first test covers the checks made before a file is opened, and those after
 * it write small files to a temporary folder and check from the file info that the right reader
 * ran. The last test covers the separate lookup from extension to thumbnail provider.
 */
#include "core/registry/scene_builder.h"

#include <gtest/gtest.h>

#include "core/meshes/dxf/dxf_thumbnail_provider.h"
#include "core/meshes/ply/asc_thumbnail_provider.h"
#include "core/meshes/ply/ply_thumbnail_provider.h"
#include "core/registry/thumbnail_providers.h"
#include "core/threemf/package_thumbnail_extractor.h"
#include "core/viewer/scene_error.h"
#include "core/viewer/stl_thumbnail_provider.h"
#include "core/xcs/xcs_thumbnail_provider.h"
#include "core/xs/xs_model_file_type.h"
#include "core/xs/xs_thumbnail_provider.h"
#include "platform/io/read_file.h"
#include "tests/core/threemf/project_fixtures.h"
#include "tests/core/viewer/mesh_fixtures.h"
#include "tests/platform/zip/raw_zip.h"

namespace vf {
namespace {

// Returns the case of the SceneError a load ends with. Other exception types aren't caught here,
// so they fail the calling test.
SceneError::Case failureOf(const Url& url) {
  try {
    // An error raised during the load is thrown again by get, so the handler sees it whether it
    // came from the call or from the result.
    SceneBuilder::loadScene(url, ColorMode::fullColor, ThreeMFColors()).get();
  } catch (const SceneError& error) {
    return error.errorCase();
  }
  ADD_FAILURE() << url.toString() << " did not fail with a SceneError";
  // Reached only when nothing was thrown. A value has to be returned, and this case is one that
  // the callers don't expect, so their comparison fails too.
  return SceneError::Case::requiresDirectoryAccess;
}

TEST(SceneBuilderTest, EntryChecksComeFirstInOrder) {
  using C = SceneError::Case;
  // The scheme is checked before the extension: a web URL of an STL is not a local file.
  EXPECT_EQ(failureOf(*Url::parse("https://example.com/a.stl")), C::notLocalFileURL);
  // This URL breaks both rules, so the error shows which check runs first.
  EXPECT_EQ(failureOf(*Url::parse("https://example.com/notes.txt")), C::notLocalFileURL);
  // A file URL that names another host is refused like a web address.
  EXPECT_EQ(failureOf(*Url::parse("file://otherhost/m/a.stl")), C::notLocalFileURL);
  // Neither check opens the file: these paths do not exist.
  EXPECT_EQ(failureOf(Url::fromLocalPath("/no/such/notes.txt")), C::unsupportedFileType);
  EXPECT_EQ(failureOf(Url::fromLocalPath("/no/such/model")), C::unsupportedFileType);
}

TEST(SceneBuilderTest, ReachesTheLoaderOfTheExtension) {
  testing::TempFolder folder;
  const auto cube = testing::boxTriangles({0, 0, 0}, {1, 1, 1});
  // The mixed-case endings here and in the OBJ below check that letter case doesn't matter to the
  // builder either.
  const auto stl = SceneBuilder::loadScene(folder.write("cube.STL", testing::binarySTL(cube)),
                                           ColorMode::fullColor, ThreeMFColors())
                       .get();
  ASSERT_TRUE(stl.fileInfo.has_value());
  EXPECT_EQ(stl.fileInfo->infoCase(), ModelFileInfo::Case::stl);
  // A box has six faces of two triangles each.
  EXPECT_EQ(stl.fileInfo->asSTL()->triangleCount, 12);

  const auto obj =
      SceneBuilder::loadSceneNow(folder.write("tri.Obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"),
                                 ColorMode::fullColor, ThreeMFColors());
  ASSERT_TRUE(obj.fileInfo.has_value());
  EXPECT_EQ(obj.fileInfo->infoCase(), ModelFileInfo::Case::obj);
}

// 3MF is built in: its files reach the 3MF reader, whose own errors pass through unchanged.
TEST(SceneBuilderTest, ThreeMFFilesReachTheThreeMFReader) {
  testing::TempFolder folder;
  // The empty file is written to get a URL in the folder; the package is then written to the same
  // path.
  const Url url = folder.write("cube.3MF", "");
  threemf::testing::plainCubePackage().writeTo(url.path());
  const auto result = SceneBuilder::loadSceneNow(url, ColorMode::fullColor, ThreeMFColors());
  ASSERT_TRUE(result.fileInfo.has_value());
  EXPECT_EQ(result.fileInfo->infoCase(), ModelFileInfo::Case::threeMF);
  ASSERT_NE(result.scene, nullptr);

  try {
    SceneBuilder::loadSceneNow(Url::fromLocalPath("/no/such/part.3MF"), ColorMode::fullColor,
                               ThreeMFColors());
    // Marks the missing exception as a failure. The handler names io::FileReadError, so the
    // reader's error wrapped in a SceneError would not pass.
    FAIL() << "a missing 3MF file opened";
  } catch (const io::FileReadError& error) {
    EXPECT_EQ(
        error.localizedDescription(),
        "The file \u201cpart.3MF\u201d couldn\u2019t be opened because there is no such file.");
  }
}

TEST(SceneBuilderTest, OpensXCSProjects) {
  testing::TempFolder folder;
  // A project with an empty canvas is enough, since the checks read just the file info.
  const auto url =
      folder.write("Project.XCS",
                   R"({"canvasId":"c","canvas":[],"extId":"F1","extName":"xTool F1","version":"1",)"
                   R"("device":{"id":"d","data":{"dataType":"Map","value":[]}}})");
  ::testing::internal::CaptureStdout();
  // Standard output is captured around this call and then dropped, which keeps what the load
  // prints out of the test log.
  const auto result = SceneBuilder::loadSceneNow(url, ColorMode::fullColor, modelColors(url));
  ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(result.fileInfo.has_value());
  EXPECT_EQ(result.fileInfo->infoCase(), ModelFileInfo::Case::xcs);
  // The machine name is the extName of the project, not its extId F1.
  EXPECT_EQ(result.fileInfo->asXCS()->machineName, "xTool F1");
}

TEST(SceneBuilderTest, OpensXSProjects) {
  testing::TempFolder folder;
  // The archive holds a single stored member, the project description with an empty list of
  // canvases.
  const auto zip = zip::testing::writeRawZip({zip::testing::storedMember(
      "project.json",
      R"({"projectName":"Sign","activeDeviceId":"F1","version":"1","modules":{"canvases":[]}})")});
  // The size is given explicitly because an archive contains zero bytes, at which a plain C string
  // would end.
  const auto url = folder.write(
      "Sign.XS", std::string_view(reinterpret_cast<const char*>(zip.data()), zip.size()));
  const auto result = SceneBuilder::loadScene(url, ColorMode::fullColor, modelColors(url)).get();
  ASSERT_TRUE(result.fileInfo.has_value());
  ASSERT_EQ(result.fileInfo->infoCase(), ModelFileInfo::Case::xs);
  EXPECT_EQ(result.fileInfo->asXS()->projectName, "Sign");
  // The result must carry the flat XS capabilities. The display name couldn't show this, as the 3D
  // variant shares it.
  EXPECT_EQ(result.capabilities, XSModelFileType());
}

TEST(ThumbnailProvidersTest, LookupByExtension) {
  const auto* stl = thumbnailProviderFor("stl");
  ASSERT_NE(stl, nullptr);
  // The cast gives null for an object of another class, so this checks which provider was returned
  // and not merely that there is one.
  EXPECT_NE(dynamic_cast<const STLThumbnailProvider*>(stl), nullptr);
  // The same pointer is expected, so STL and OBJ files are served by one provider object.
  EXPECT_EQ(thumbnailProviderFor("obj"), stl);
  EXPECT_NE(dynamic_cast<const DXFThumbnailProvider*>(thumbnailProviderFor("dxf")), nullptr);
  EXPECT_NE(dynamic_cast<const PackageThumbnailExtractor*>(thumbnailProviderFor("3mf")), nullptr);
  EXPECT_NE(dynamic_cast<const ASCThumbnailProvider*>(thumbnailProviderFor("asc")), nullptr);
  EXPECT_NE(dynamic_cast<const PLYThumbnailProvider*>(thumbnailProviderFor("ply")), nullptr);
  EXPECT_NE(dynamic_cast<const XCSThumbnailProvider*>(thumbnailProviderFor("xcs")), nullptr);
  EXPECT_NE(dynamic_cast<const XSThumbnailProvider*>(thumbnailProviderFor("xs")), nullptr);
  EXPECT_EQ(thumbnailProviderFor("txt"), nullptr);
  EXPECT_EQ(thumbnailProviderFor(""), nullptr);
  EXPECT_EQ(thumbnailProviderFor("STL"), nullptr);  // callers lower-case first
}

}  // namespace
}  // namespace vf
