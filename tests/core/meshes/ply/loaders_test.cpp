/*
 * Runs the PLY and ASC loaders end to end on temporary files. Each test writes a file, loads it,
 * and checks what comes back: the file info, the capabilities offered, the colour controller and
 * the scene nodes. Failures reach the tests as exceptions, which are either caught by type or
 * turned into their message. The TempFile has to stay in scope until the load is done.
 */
#include <gtest/gtest.h>

#include "core/meshes/ply/asc_file_loader.h"
#include "core/meshes/ply/asc_model_file_type.h"
#include "core/meshes/ply/ply_file_loader.h"
#include "core/meshes/ply/ply_model_file_type.h"
#include "core/meshes/ply/text_encoding_error.h"
#include "core/viewer/model_colors.h"
#include "core/viewer/scene_error.h"
#include "platform/io/read_file.h"
#include "platform/scene/material.h"
#include "tests/core/meshes/ply/ply_test_files.h"

namespace vf {
namespace {

using testing::plyHeader;
using testing::TempFile;

// Waits for the load to finish, so tests can read the result at once; an error in loading is
// thrown out of this call.
SceneLoadResult load(const ModelFileLoader& loader, const TempFile& file,
                     ColorMode mode = ColorMode::fullColor) {
  return loader.loadScene(Url::fromLocalPath(file.path()), mode, ThreeMFColors()).get();
}

// Returns the message of a failed load. A load that succeeds gives "(loaded)", which then shows up
// in the comparison, and an exception not derived from Error passes through to the test framework.
std::string failureOf(const ModelFileLoader& loader, const TempFile& file) {
  try {
    load(loader, file);
  } catch (const Error& error) {
    return error.localizedDescription();
  }
  return "(loaded)";
}

// A box of 1.24 by 2 by 0.5, with a different extent on each axis so that swapped axes show.
const std::string kCube =
    plyHeader({"format ascii 1.0", "element vertex 8", "property float x", "property float y",
               "property float z", "element face 6", "property list uchar int vertex_indices"}) +
    "0 0 0\n1.24 0 0\n1.24 2 0\n0 2 0\n0 0 0.5\n1.24 0 0.5\n1.24 2 0.5\n0 2 0.5\n"
    "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 1 2 6 5\n4 2 3 7 6\n4 3 0 4 7\n";

TEST(PLYFileLoaderTest, MeshWithoutColours) {
  const TempFile file("cube.ply", kCube);
  const auto result = load(PLYFileLoader(), file);
  ASSERT_TRUE(result.fileInfo && result.fileInfo->asPLY());
  const auto& info = *result.fileInfo->asPLY();
  // Faces are counted as triangles: six quads, each split in two, make 12.
  EXPECT_EQ(info.faceCount, 12);
  EXPECT_EQ(info.pointCount, 8);
  EXPECT_FALSE(info.isPointCloud());
  // 1.24 has no exact binary form and needs a tolerance; 2 and 0.5 are exact.
  EXPECT_FLOAT_EQ(*info.boundsWidth, 1.24f);
  EXPECT_EQ(*info.boundsHeight, 2.0);
  EXPECT_EQ(*info.boundsDepth, 0.5);
  EXPECT_FALSE(info.hasColor || info.hasNormals);
  EXPECT_TRUE(result.colorController->entries.empty());
  ASSERT_TRUE(result.capabilities.has_value());
  EXPECT_EQ(*result.capabilities, PLYModelFileType());  // colour modes not offered
  EXPECT_EQ(result.scene->rootNode()->childNodes().size(), 4u);
}

TEST(PLYFileLoaderTest, ColouredCloudSwitchesColourModesInPlace) {
  // With no face element the file is a point cloud. Each record is 15 bytes, three floats and
  // three colour bytes, with no padding between records.
  const TempFile file("cloud.ply", plyHeader({"format binary_little_endian 1.0", "element vertex 2",
                                              "property float x", "property float y",
                                              "property float z", "property uchar red",
                                              "property uchar green", "property uchar blue"}) +
                                       testing::LittleEndian()
                                           .put<float>({0, 0, 0})
                                           .put<std::uint8_t>({255, 0, 0})
                                           .put<float>({1, 1, 1})
                                           .put<std::uint8_t>({0, 255, 0})
                                           .text());
  const auto result = load(PLYFileLoader(), file, ColorMode::objectColor);
  EXPECT_TRUE(result.capabilities->supportsColorModes);
  EXPECT_TRUE(result.fileInfo->asPLY()->isPointCloud());
  ASSERT_EQ(result.colorController->entries.size(), 1u);
  // Relies on the model being the root's first child. The node is fetched once, before the switch,
  // so the colours have to appear on the node already in the scene.
  const auto model = result.scene->rootNode()->childNodes().front();
  EXPECT_EQ(model->geometry()->source(scene::Semantic::color), nullptr);
  result.colorController->applyColorMode(ColorMode::fullColor);
  EXPECT_NE(model->geometry()->source(scene::Semantic::color), nullptr);
}

TEST(PLYFileLoaderTest, Failures) {
  struct Row {
    const char* name;
    std::string contents;
    std::string message;
  };
  // The first header is valid and declares three vertices, but no body follows it, so the failure
  // is about geometry and not about the header. The second is refused for its format, which the
  // message repeats.
  const Row rows[] = {
      {"empty.ply",
       plyHeader({"format binary_little_endian 1.0", "element vertex 3", "property float x",
                  "property float y", "property float z"}),
       "This file contains no renderable mesh geometry."},
      {"big.ply", plyHeader({"format binary_big_endian 1.0", "element vertex 3"}),
       "Unsupported PLY format \"binary_big_endian\". Only ASCII and binary little-endian are "
       "supported."},
      {"text.ply", "solid cube\nendsolid\n", "The PLY file has an invalid or missing header."},
  };
  for (const auto& row : rows) {
    const TempFile file(row.name, row.contents);
    EXPECT_EQ(failureOf(PLYFileLoader(), file), row.message) << row.name;
  }
  // The file only supplies a path: its parent is an existing folder, which cannot be read as a
  // file.
  const TempFile directory("folder.ply", "");
  EXPECT_THROW(PLYFileLoader().loadSceneNow(Url::fromLocalPath(directory.path().parent_path()),
                                            ColorMode::fullColor, ThreeMFColors()),
               io::FileReadError);
}

TEST(PLYFileLoaderTest, LargeFileReadsWhole) {
  // Over a mebibyte, so the body spans many pages of the read buffer.
  constexpr int kCount = 100000;
  // Each record takes 12 bytes, so the body is 1,200,000 bytes. kCount must agree with the vertex
  // count written out in the header below.
  testing::LittleEndian records;
  for (int i = 0; i < kCount; ++i)
    records.put<float>({static_cast<float>(i), 0, 0});
  const TempFile file("line.ply",
                      plyHeader({"format binary_little_endian 1.0", "element vertex 100000",
                                 "property float x", "property float y", "property float z"}) +
                          records.text());
  const auto info = *load(PLYFileLoader(), file).fileInfo->asPLY();
  EXPECT_EQ(info.pointCount, kCount);
  // x runs from 0 to 99999, all exact as floats, so a lost last record would change the width as
  // well as the count.
  EXPECT_EQ(*info.boundsWidth, kCount - 1);
}

TEST(ASCFileLoaderTest, CloudsOfEachLayout) {
  struct Row {
    const char* contents;
    ASCFileInfo info;
  };
  // The extents are compared exactly, hence the f suffix on values such as 2.34f. A single point
  // has extents of zero, while a file without points has none at all and still loads, unlike a PLY
  // file without geometry.
  const Row rows[] = {
      {"0 0 0\n2.34 1 0.04\n", {2, 2.34f, 1.0, 0.04f, false, false}},
      {"0 0 0 255 0 0\n1 1 1 0 0 255\n", {2, 1.0, 1.0, 1.0, true, false}},
      {"0 0 0 0.0 0.0 1.0\n", {1, 0.0, 0.0, 0.0, false, true}},
      {"0 0 0 0.0 0.0 1.0 255 0 0\n", {1, 0.0, 0.0, 0.0, true, true}},
      {"# comments only\n", {0, std::nullopt, std::nullopt, std::nullopt, false, false}},
  };
  for (const auto& row : rows) {
    const TempFile file("cloud.asc", row.contents);
    const auto result = load(ASCFileLoader(), file, ColorMode::objectColor);
    ASSERT_TRUE(result.fileInfo && result.fileInfo->asASC()) << row.contents;
    EXPECT_EQ(*result.fileInfo->asASC(), row.info) << row.contents;
    // Colour modes depend on colours alone: the row with only normals offers none and has no
    // controller entry.
    EXPECT_EQ(result.capabilities->supportsColorModes, row.info.hasColor) << row.contents;
    EXPECT_EQ(result.colorController->entries.size(), row.info.hasColor ? 1u : 0u);
    // The cloud (when there is one) and the three lights.
    EXPECT_EQ(result.scene->rootNode()->childNodes().size(), row.info.pointCount > 0 ? 4u : 3u);
  }
}

TEST(ASCFileLoaderTest, ExtentsBeyondTheFloatRangeStayFinite) {
  const TempFile file("wide.asc", "-3e38 0 0\n3e38 1 0\n");
  const auto info = *load(ASCFileLoader(), file).fileInfo->asASC();
  // The span of about 6e38 is more than a float can hold (about 3.4e38), so subtracting in float
  // would give infinity. The expected value is therefore widened to double before it is doubled.
  EXPECT_DOUBLE_EQ(*info.boundsWidth, 2 * static_cast<double>(3e38f));
  EXPECT_EQ(*info.boundsHeight, 1.0);
}

TEST(ASCFileLoaderTest, ObjectColourShowsGreyUntilSwitched) {
  const TempFile file("red.asc", "0 0 0 255 0 0\n1 1 1 255 0 0\n");
  const auto result = load(ASCFileLoader(), file, ColorMode::objectColor);
  const auto cloud = result.scene->rootNode()->childNodes().front();
  // Both points are red in the file, so grey here shows that object colour ignores the file's
  // colours.
  EXPECT_EQ(*cloud->geometry()->firstMaterial()->diffuse.color(), Color::grey(2.0 / 3.0));
  result.colorController->applyColorMode(ColorMode::fullColor);
  EXPECT_EQ(cloud->geometry()->source(scene::Semantic::color)->vector(0), scene::Vec4(1, 0, 0, 1));
  // Only the name is compared, since supportsColorModes varies with the file's contents.
  EXPECT_EQ(result.capabilities->displayName, ASCModelFileType().displayName);
}

TEST(ASCFileLoaderTest, TextThatIsNotUTF8Fails) {
  // The byte 0xFF never occurs in UTF-8. One such byte fails the whole file, even though the first
  // line is a usable point.
  const TempFile file("latin.asc", "1 2 3\n\xff\n");
  try {
    load(ASCFileLoader(), file);
    // Without this, a load that succeeds would skip the catch block and the test would pass.
    ADD_FAILURE() << "loaded";
  } catch (const TextEncodingError& error) {
    EXPECT_EQ(error.localizedDescription(),
              "The file “latin.asc” couldn’t be opened using text encoding Unicode (UTF-8).");
  }
  // Created and then removed, so that the path is well formed and only the file is absent.
  const TempFile missing("gone.asc", "");
  std::filesystem::remove(missing.path());
  EXPECT_THROW(load(ASCFileLoader(), missing), io::FileReadError);
}

}  // namespace
}  // namespace vf
