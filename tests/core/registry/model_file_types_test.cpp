/*
 * Checks the descriptor functions of the model types, and the lookup that picks one from a URL,
 * against tables of expected values. The first test calls each function in the table and compares
 * the capabilities field by field. The next fixes what equality of two capability values means,
 * and the last relies on that equality to tell apart descriptors that share a display name.
 */
#include "core/registry/model_file_types.h"

#include <gtest/gtest.h>

#include "core/meshes/dxf_model_file_type.h"
#include "core/meshes/ply/asc_model_file_type.h"
#include "core/meshes/ply/ply_model_file_type.h"
#include "core/threemf/threemf_model_file_type.h"
#include "core/xcs/xcs_model_file_type.h"
#include "core/xs/xs_model_file_type.h"

namespace vf {
namespace {

// One row of the descriptor table: the flags in requirement order.
struct Row {
  // A function rather than a stored value, so the test can call it twice and compare the loaders
  // of the two results.
  ModelCapabilities (*descriptor)();
  const char* name;
  // The rows fill these flags by position, so a flag added or moved here shifts the columns of the
  // whole table.
  bool colorModes, plate, transformDebug, embeddedThumbnail, projection, presets, orbit;
  CameraOrbitStyle orbitStyle;
  CameraPanStyle panStyle;
  CameraViewPreset preset;
  std::string_view help;
  bool contrasting;
};

// Short names that keep each table row on one line.
constexpr auto T = CameraOrbitStyle::turntable;
constexpr auto K = CameraOrbitStyle::sceneKit;
constexpr auto C = CameraPanStyle::cameraSpace;
constexpr auto W = CameraPanStyle::worldSpace;
constexpr auto H = CameraViewPreset::home;
constexpr auto D = CameraViewPreset::topDown;

// The flat and the 3D descriptor of XCS carry the same display name, as do those of XS. They
// differ in the projection, preset and orbit flags, the orbit style, the starting view, the help
// text and the background.
const Row kRows[] = {
    {ThreeMFModelFileType, "3MF", 1, 1, 1, 1, 1, 1, 1, T, C, H, kOrbitMouseHelp, 0},
    {STLModelFileType, "STL", 0, 1, 1, 1, 1, 1, 1, T, C, H, kOrbitMouseHelp, 1},
    {OBJModelFileType, "OBJ", 0, 0, 0, 0, 1, 1, 1, T, C, H, kOrbitMouseHelp, 1},
    {DXFModelFileType, "DXF", 0, 0, 0, 0, 0, 0, 0, K, C, D, kPanMouseHelp, 1},
    {ASCModelFileType, "ASC", 0, 0, 0, 0, 1, 1, 1, T, C, H, kOrbitMouseHelp, 1},
    {PLYModelFileType, "PLY", 0, 0, 0, 0, 1, 1, 1, T, C, H, kOrbitMouseHelp, 1},
    {XCSModelFileType, "XCS", 0, 0, 0, 0, 0, 0, 0, K, W, D, kPanMouseHelp, 1},
    {XSModelFileType, "XS", 0, 0, 0, 0, 0, 0, 0, K, W, D, kPanMouseHelp, 1},
    {XCS3DModelFileType, "XCS", 0, 0, 0, 0, 1, 1, 1, T, W, H, kOrbitMouseHelp, 0},
    {XS3DModelFileType, "XS", 0, 0, 0, 0, 1, 1, 1, T, W, H, kOrbitMouseHelp, 0},
    {MockModelFileType, "Mock", 1, 1, 1, 1, 1, 1, 1, T, C, H, kOrbitMouseHelp, 0},
};

TEST(ModelFileTypesTest, DescriptorTable) {
  for (const auto& row : kRows) {
    const auto type = row.descriptor();
    SCOPED_TRACE(row.name);
    EXPECT_EQ(type.displayName, row.name);
    EXPECT_EQ(type.supportsColorModes, row.colorModes);
    EXPECT_EQ(type.supportsPlateRendering, row.plate);
    EXPECT_EQ(type.supportsTransformDebug, row.transformDebug);
    EXPECT_EQ(type.supportsEmbeddedThumbnail, row.embeddedThumbnail);
    EXPECT_EQ(type.supportsProjectionToggle, row.projection);
    EXPECT_EQ(type.supportsCameraPresets, row.presets);
    EXPECT_EQ(type.supportsOrbit, row.orbit);
    EXPECT_EQ(type.cameraOrbitStyle, row.orbitStyle);
    EXPECT_EQ(type.cameraPanStyle, row.panStyle);
    EXPECT_EQ(type.defaultCameraPreset, row.preset);
    EXPECT_EQ(type.mouseHelp, row.help);
    EXPECT_EQ(type.prefersContrastingBackground, row.contrasting);
    ASSERT_NE(type.loader, nullptr);
    // Every read makes a new loader value.
    EXPECT_NE(row.descriptor().loader, type.loader);
  }
}

TEST(ModelFileTypesTest, SnapshotsOfDifferentTypesDifferByName) {
  // The pair is chosen because the OBJ and ASC rows above agree in everything but the name, so one
  // assignment is enough to make the two equal.
  auto obj = OBJModelFileType();
  const auto asc = ASCModelFileType();
  EXPECT_NE(obj, asc);
  obj.displayName = asc.displayName;
  EXPECT_EQ(obj, asc);  // the loaders are not compared
}

TEST(ModelFileTypesTest, ExtensionRule) {
  struct Case {
    const char* path;
    const char* expected;  // display name, or null for none
  };
  // The ending after the last dot of the file name decides, in either letter case. So
  // model.stl.zip has no type, the dot in the folder v1.2 doesn't count, and a file named just
  // .stl is still an STL. The ending has to match in full: st and stlx find nothing.
  const Case cases[] = {
      {"/m/Model.STL", "STL"}, {"/m/model.stl", "STL"},   {"/m/MODEL.Stl", "STL"},
      {"/m/part.3MF", "3MF"},  {"/m/a.obj", "OBJ"},       {"/m/a.dxf", "DXF"},
      {"/m/a.asc", "ASC"},     {"/m/a.ply", "PLY"},       {"/m/a.xcs", "XCS"},
      {"/m/drawing.xs", "XS"}, {"/m/.stl", "STL"},        {"/m/v1.2/model", nullptr},
      {"/m/notes", nullptr},   {"/m/notes.txt", nullptr}, {"/m/model.stl.zip", nullptr},
      {"/m/model.", nullptr},  {"/m/model.st", nullptr},  {"/m/model.stlx", nullptr},
  };
  for (const auto& c : cases) {
    const auto type = modelFileType(Url::fromLocalPath(c.path));
    if (c.expected == nullptr) {
      EXPECT_FALSE(type.has_value()) << c.path;
    } else {
      // The name is read through the optional on the next line, so a missing type must stop the
      // test here.
      ASSERT_TRUE(type.has_value()) << c.path;
      EXPECT_EQ(type->displayName, c.expected) << c.path;
    }
  }
  // The scheme is not examined, and the registry never answers a 3D variant.
  const auto web = modelFileType(*Url::parse("https://example.com/a.stl"));
  ASSERT_TRUE(web.has_value());
  EXPECT_EQ(web->displayName, "STL");
  const auto xs = modelFileType(Url::fromLocalPath("/m/drawing.xs"));
  ASSERT_TRUE(xs.has_value());
  // The display name XS would fit both variants, so the whole values are compared.
  EXPECT_EQ(*xs, XSModelFileType());
  EXPECT_NE(*xs, XS3DModelFileType());
}

}  // namespace
}  // namespace vf
