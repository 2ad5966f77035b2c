/*
 * Checks the descriptors that tell the viewer what each file type can do and which loader opens
 * it. A descriptor's abilities can be copied into a ModelCapabilities value, with an optional
 * override for colour modes, and compared with a descriptor again. Such comparisons look at the
 * abilities and not at the loader object. The last test covers the texts of the enumerations,
 * which are matched exactly.
 */
#include "core/viewer/model_file_type.h"

#include <gtest/gtest.h>

#include "core/viewer/model_file_loader.h"
#include "core/viewer/obj_file_loader.h"
#include "core/viewer/stl_file_loader.h"

namespace vf {
namespace {

TEST(ModelFileTypeTest, CoreDescriptors) {
  const auto stl = STLModelFileType();
  EXPECT_EQ(stl.displayName, "STL");
  EXPECT_FALSE(stl.supportsColorModes);
  EXPECT_TRUE(stl.supportsPlateRendering && stl.supportsTransformDebug &&
              stl.supportsEmbeddedThumbnail);
  EXPECT_TRUE(stl.supportsProjectionToggle && stl.supportsCameraPresets && stl.supportsOrbit);
  EXPECT_EQ(stl.cameraOrbitStyle, CameraOrbitStyle::turntable);
  EXPECT_EQ(stl.cameraPanStyle, CameraPanStyle::cameraSpace);
  EXPECT_EQ(stl.defaultCameraPreset, CameraViewPreset::home);
  EXPECT_EQ(stl.mouseHelp, kOrbitMouseHelp);
  EXPECT_TRUE(stl.prefersContrastingBackground);
  // The loader is held through a base pointer, so the cast is what shows that the descriptor
  // carries the right concrete loader.
  EXPECT_NE(dynamic_cast<const STLFileLoader*>(stl.loader.get()), nullptr);

  const auto obj = OBJModelFileType();
  EXPECT_EQ(obj.displayName, "OBJ");
  // Negating the joined flags requires all three to be off, whereas the EXPECT_TRUE checks with &&
  // require all of theirs to be on.
  EXPECT_FALSE(obj.supportsPlateRendering || obj.supportsTransformDebug ||
               obj.supportsEmbeddedThumbnail);
  const auto* objLoader = dynamic_cast<const OBJFileLoader*>(obj.loader.get());
  ASSERT_NE(objLoader, nullptr);
  EXPECT_FALSE(objLoader->directoryURL.has_value());

  const auto mock = MockModelFileType();
  EXPECT_EQ(mock.displayName, "Mock");
  EXPECT_TRUE(mock.supportsColorModes && mock.supportsPlateRendering && mock.supportsOrbit);
  EXPECT_FALSE(mock.prefersContrastingBackground);
  EXPECT_NE(dynamic_cast<const MockModelFileLoader*>(mock.loader.get()), nullptr);
}

TEST(ModelFileTypeTest, CapabilitiesCopyAndEquality) {
  const auto overridden = ModelCapabilities::copying(STLModelFileType(), true);
  EXPECT_TRUE(overridden.supportsColorModes);
  // Putting back the one overridden flag must restore equality, which shows that the override
  // changed nothing else.
  auto backToSTL = overridden;
  backToSTL.supportsColorModes = false;
  EXPECT_EQ(backToSTL, STLModelFileType());
  // No value keeps the descriptor's own setting, while an explicit false replaces it. The mock
  // type supports colour modes, so only the override can turn them off in the next check.
  EXPECT_FALSE(ModelCapabilities::copying(STLModelFileType(), std::nullopt).supportsColorModes);
  EXPECT_FALSE(ModelCapabilities::copying(MockModelFileType(), false).supportsColorModes);

  // Two snapshots of one descriptor are equal although each holds its own loader.
  const auto a = STLModelFileType();
  const auto b = STLModelFileType();
  // The loader pointers differ, so the equality below holds only if the comparison leaves them
  // out. Including them would make each new descriptor unequal to the last.
  EXPECT_NE(a.loader, b.loader);
  EXPECT_EQ(a, b);
  // Default capabilities are the same as those of the mock type, so a change to one has to be made
  // in the other.
  EXPECT_EQ(ModelCapabilities(), ModelCapabilities::copying(MockModelFileType(), std::nullopt));
  EXPECT_NE(STLModelFileType(), OBJModelFileType());
}

// Parsing is case-sensitive, and unknown text gives no value rather than a default. toString must
// return the same spelling that the parser accepts.
TEST(ModelFileTypeTest, EnumerationTexts) {
  EXPECT_EQ(cameraProjectionModeFromString("orthographic"), CameraProjectionMode::orthographic);
  EXPECT_EQ(cameraProjectionModeFromString("perspective"), CameraProjectionMode::perspective);
  EXPECT_EQ(cameraProjectionModeFromString("Orthographic"), std::nullopt);
  EXPECT_EQ(toString(CameraProjectionMode::orthographic), "orthographic");
  EXPECT_EQ(colorModeFromString("fullColor"), ColorMode::fullColor);
  EXPECT_EQ(colorModeFromString("objectColor"), ColorMode::objectColor);
  EXPECT_EQ(colorModeFromString("fullcolor"), std::nullopt);
  EXPECT_EQ(toString(ColorMode::objectColor), "objectColor");
}

}  // namespace
}  // namespace vf
