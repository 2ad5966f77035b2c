#include "core/viewer/core_resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/resources/camera_face_pictures.h"
#include "tests/support/temp_folder.h"

namespace vf {
namespace {

using testing::TempFolder;

namespace fs = std::filesystem;

TEST(CoreResourcesTest, BundleFoundInTheFirstCandidateThatHasIt) {
  TempFolder a, b, c;
  fs::create_directories(b.path() / "VistaformCore_VistaformCore.bundle");
  fs::create_directories(c.path() / "VistaformCore_VistaformCore.bundle");
  // A file of that name is not a bundle.
  std::ofstream(a.path() / "VistaformCore_VistaformCore.bundle") << "not a folder";

  const std::vector<fs::path> candidates{a.path() / "missing", a.path(), b.path(), c.path()};
  EXPECT_EQ(findCoreResourceBundle(candidates), b.path() / "VistaformCore_VistaformCore.bundle");
  EXPECT_EQ(findCoreResourceBundle(std::vector<fs::path>{a.path()}), std::nullopt);
  EXPECT_EQ(findCoreResourceBundle({}), std::nullopt);
}

TEST(CoreResourcesTest, CandidatesInOrder) {
  ::setenv("VISTAFORM_RESOURCES", "/opt/somewhere", 1);
  const auto candidates = coreResourceBundleCandidates();
  ::unsetenv("VISTAFORM_RESOURCES");
  ASSERT_EQ(candidates.size(), 3u);
  EXPECT_EQ(candidates[0].filename(), "vistaform");
  EXPECT_EQ(candidates[0].parent_path().filename(), "share");
  EXPECT_EQ(candidates[1], "/opt/somewhere");
  EXPECT_EQ(candidates[2], candidates[0].parent_path().parent_path().parent_path());
}

// The test program has no installed resource folder beside it, so this is the missing-bundle
// path: the program carries on with the pictures drawn in code.
TEST(CoreResourcesTest, PicturesAlwaysAvailable) {
  for (const auto name : resources::cameraFacePictureNames()) {
    const auto picture = coreResourceImage(name);
    ASSERT_NE(picture, nullptr) << name;
    EXPECT_EQ(picture->width, 32);
    EXPECT_EQ(picture->height, 32);
    EXPECT_EQ(coreResourceImage(name), picture);  // looked up once
  }
  EXPECT_EQ(coreResourceImage("Camera Side Face"), nullptr);
}

TEST(CoreResourcesTest, DrawnPicturesFillTheirFace) {
  const auto top = resources::drawCameraFacePicture("Camera Top Face");
  const auto front = resources::drawCameraFacePicture("Camera Front Face");
  ASSERT_TRUE(top && front);
  // (16, 8) lies inside the top face, (12, 21) inside the front face, (1, 1) outside the cube.
  EXPECT_EQ(top->pixel(16, 8)[3], 255);
  EXPECT_EQ(top->pixel(12, 21)[3], 0);
  EXPECT_EQ(front->pixel(12, 21)[3], 255);
  EXPECT_EQ(front->pixel(16, 8)[3], 0);
  EXPECT_EQ(top->pixel(1, 1)[3], 0);
  EXPECT_EQ(top->pixel(16, 8)[0], 0);  // black, for tinting
}

}  // namespace
}  // namespace vf
