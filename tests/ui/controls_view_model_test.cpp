/*
 * Pins down when the controls' model stores a value, notifies observers, calls back to recolour or
 * reload, and issues a camera preset request. The fixture subscribes to the fields and logs the
 * two callbacks, so a test performs a write and then compares notification counts with the log.
 * Preset and request ID are checked apart, because a request can repeat the same preset and a
 * preset can change without a request. The constructor's own writes are not counted, since the
 * subscriptions are added after the model is built.
 */
#include "ui/controls_view_model.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vf {
namespace {

using Field = ControlsViewModel::Field;

// Counts the notifications of every field and records callback calls in order.
class ControlsViewModelTest : public ::testing::Test {
 protected:
  ControlsViewModelTest()
      : model(
            STLModelFileType(),
            [this](ColorMode mode) {
              // The log includes the mode the model holds during the call, which proves that the
              // new mode is stored before the callback runs.
              calls.push_back(std::string("apply ") + std::string(toString(mode)) +
                              " stored=" + std::string(toString(model.colorMode())));
              return applyAnswer;
            },
            [this] {
              calls.push_back("reload stored=" + std::string(toString(model.colorMode())));
            }) {
    for (Field field :
         {Field::colorMode, Field::projectionMode, Field::capabilities, Field::cameraPreset,
          Field::cameraPresetRequestID, Field::applyColorMode, Field::reloadModel})
      subscriptions.push_back(model.subscribe(field, [this, field] { ++notified[field]; }));
  }

  // A field that never notified is inserted with zero, so asking for it is fine.
  int count(Field field) { return notified[field]; }
  int total() {
    int sum = 0;
    for (const auto& [field, n] : notified)
      sum += n;
    return sum;
  }

  bool applyAnswer = true;
  std::vector<std::string> calls;
  ControlsViewModel model;
  std::map<Field, int> notified;
  // Declared last and so destroyed first: the observers go away before the map they write to and
  // the model they watch.
  std::vector<observation::Subscription> subscriptions;
};

TEST_F(ControlsViewModelTest, StartsInFullColourOrthographicWithTheTypesPreset) {
  EXPECT_EQ(model.colorMode(), ColorMode::fullColor);
  EXPECT_EQ(model.projectionMode(), CameraProjectionMode::orthographic);
  EXPECT_EQ(model.capabilities(), STLModelFileType());
  EXPECT_EQ(model.cameraPreset(), CameraViewPreset::home);
  EXPECT_EQ(model.cameraPresetRequestID(), 0);
  EXPECT_EQ(total(), 0);
}

TEST_F(ControlsViewModelTest, SetColorModeRunsTheCallbacksOnlyForANewMode) {
  model.setColorMode(ColorMode::fullColor);  // the stored mode
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(total(), 0);

  // The callback answers true here, so the log has no reload entry.
  model.setColorMode(ColorMode::objectColor);  // switched in place
  EXPECT_EQ(calls, (std::vector<std::string>{"apply objectColor stored=objectColor"}));
  EXPECT_EQ(count(Field::colorMode), 1);

  calls.clear();
  applyAnswer = false;  // no in-place switch: one reload, after the mode is stored
  model.setColorMode(ColorMode::fullColor);
  EXPECT_EQ(calls, (std::vector<std::string>{"apply fullColor stored=fullColor",
                                             "reload stored=fullColor"}));
  EXPECT_EQ(model.colorMode(), ColorMode::fullColor);
  // One notification per change of mode; falling back to a reload adds none.
  EXPECT_EQ(count(Field::colorMode), 2);
}

TEST_F(ControlsViewModelTest, MissingColourCallbackReloads) {
  // An empty function counts as "cannot switch in place", so the model goes straight to the
  // reload.
  model.setApplyColorMode({});
  model.setColorMode(ColorMode::objectColor);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "reload stored=objectColor");
}

TEST_F(ControlsViewModelTest, WritesNotifyOnlyOnChangeExceptCallbacksAndIncrements) {
  // These three writes repeat the starting values: orthographic, request 0 and home.
  model.setProjectionMode(CameraProjectionMode::orthographic);
  model.writeCameraPresetRequestID(0);
  model.writeCameraPreset(CameraViewPreset::home);
  EXPECT_EQ(total(), 0);

  model.setProjectionMode(CameraProjectionMode::perspective);
  EXPECT_EQ(count(Field::projectionMode), 1);
  model.writeCameraPreset(std::nullopt);  // present against absent differs
  model.writeCameraPreset(std::nullopt);  // absent equals absent
  EXPECT_EQ(count(Field::cameraPreset), 1);

  // Two function objects cannot be compared for equality, so each assignment notifies, giving 2
  // for reload and 1 for colour.
  model.setReloadModel([] {});
  model.setReloadModel([] {});
  model.setApplyColorMode([](ColorMode) { return true; });
  EXPECT_EQ(count(Field::reloadModel), 2);
  EXPECT_EQ(count(Field::applyColorMode), 1);
}

TEST_F(ControlsViewModelTest, SetFileTypeIsNoPresetRequest) {
  model.setFileType(STLModelFileType());  // equal snapshot and preset
  EXPECT_EQ(total(), 0);

  ModelCapabilities drawing = STLModelFileType();
  drawing.displayName = "DXF";
  drawing.defaultCameraPreset = CameraViewPreset::topDown;
  // The preset moves from home to topDown, yet the request ID stays 0. This is where setFileType
  // differs from applyCapabilities, which turns a new default preset into a request.
  model.setFileType(drawing);
  EXPECT_EQ(count(Field::capabilities), 1);
  EXPECT_EQ(count(Field::cameraPreset), 1);
  EXPECT_EQ(model.cameraPreset(), CameraViewPreset::topDown);
  EXPECT_EQ(count(Field::cameraPresetRequestID), 0);
  EXPECT_EQ(model.cameraPresetRequestID(), 0);
}

TEST_F(ControlsViewModelTest, CapabilitiesDifferingOnlyInTheLoaderAreStoredSilently) {
  ModelCapabilities copy = STLModelFileType();
  copy.loader = nullptr;
  // Equality of capabilities leaves the loader out, so observers hear nothing. The new value must
  // still replace the old one, or later loads would use the former loader.
  model.applyCapabilities(copy);
  EXPECT_EQ(total(), 0);
  EXPECT_EQ(model.capabilities().loader, nullptr);  // stored nonetheless
  EXPECT_EQ(model.cameraPresetRequestID(), 0);
}

TEST_F(ControlsViewModelTest, NewDefaultPresetIsARequestEvenWhenThePresetAlreadyHoldsIt) {
  // This first request sets the preset to topDown and the ID to 1; clearing the counts leaves only
  // what applyCapabilities causes.
  model.requestCameraPreset(CameraViewPreset::topDown);
  notified.clear();

  ModelCapabilities flat = STLModelFileType();
  flat.defaultCameraPreset = CameraViewPreset::topDown;
  // The type's default changes from home to topDown, which is a request and takes the ID from 1 to
  // 2. The preset already is topDown, so that field stays quiet.
  model.applyCapabilities(flat);
  EXPECT_EQ(count(Field::capabilities), 1);
  EXPECT_EQ(count(Field::cameraPreset), 0);
  EXPECT_EQ(count(Field::cameraPresetRequestID), 1);
  EXPECT_EQ(model.cameraPresetRequestID(), 2);
}

TEST_F(ControlsViewModelTest, SameDefaultPresetKeepsTheUsersPreset) {
  model.requestCameraPreset(CameraViewPreset::front);
  ModelCapabilities coloured = STLModelFileType();
  coloured.supportsColorModes = true;  // default preset still home
  // The comparison is between the old and new defaults, not with the current preset. Home equals
  // home, so the user's front view and request ID 1 survive.
  model.applyCapabilities(coloured);
  EXPECT_EQ(model.cameraPreset(), CameraViewPreset::front);
  EXPECT_EQ(model.cameraPresetRequestID(), 1);
  EXPECT_TRUE(model.capabilities().supportsColorModes);
}

TEST_F(ControlsViewModelTest, RepeatedRequestsAlwaysCount) {
  model.requestCameraPreset(CameraViewPreset::front);
  model.requestCameraPreset(CameraViewPreset::front);
  // The ID rises with each request, while the preset changes only once, from home to front. An
  // observer that must react to a repeated press has to watch the ID.
  EXPECT_EQ(model.cameraPresetRequestID(), 2);
  EXPECT_EQ(count(Field::cameraPresetRequestID), 2);
  EXPECT_EQ(count(Field::cameraPreset), 1);
}

}  // namespace
}  // namespace vf
