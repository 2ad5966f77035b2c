/*
 * Drives the real control strip with simulated mouse clicks and checks both directions of its link
 * to the model: clicks change the model, and model changes show in the tiles and groups. The
 * fixture shows the strip before each test and turns the event loop after each click, so the
 * assertions read a settled widget. The colour and reload callbacks only count their calls. One
 * test carries the model's preset over to a camera by hand, and the last one reads painted pixels.
 */
#include "ui/controls_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QtTest/QTest>

#include "camera_test_scenes.h"
#include "ui/control_group.h"
#include "ui/icon_tile_button.h"

namespace vf {
namespace {

using ui::IconTileButton;

class ControlsViewTest : public ::testing::Test {
 protected:
  ControlsViewTest()
      : model(
            MockModelFileType(),
            [this](ColorMode) {
              ++recolours;
              // Answering true means the colour was switched in place, so a test can expect no
              // reload.
              return true;
            },
            [this] { ++reloads; }),
        strip(model) {
    // A child's isVisible() is true only when its ancestors are shown too, so the group checks
    // depend on this.
    strip.show();
    QApplication::processEvents();
  }

  void click(IconTileButton* tile) {
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    QApplication::processEvents();
  }

  int recolours = 0;
  int reloads = 0;
  ControlsViewModel model;
  // Declared after the model it is built on, so it is destroyed first.
  ControlsView strip;
};

TEST_F(ControlsViewTest, TilesHaveTooltipsAndAccessibleNames) {
  struct Case {
    IconTileButton* tile;
    const char* tooltip;
    const char* name;
  };
  for (const Case& c : {Case{strip.perspectiveButton(), "Perspective", "Perspective"},
                        Case{strip.orthographicButton(), "Orthographic", "Orthographic"},
                        Case{strip.fullColorButton(), "Full Color", "View in Color"},
                        Case{strip.monochromeButton(), "Monochrome", "View in Monochrome"},
                        Case{strip.topViewButton(), "Top View", "Top View"},
                        Case{strip.frontViewButton(), "Front View", "Front View"},
                        Case{strip.homeButton(), "Home", "Home"}}) {
    EXPECT_EQ(c.tile->toolTip(), c.tooltip);
    // The two colour tiles have an accessible name that differs from their tooltip, so the two
    // texts are checked separately.
    EXPECT_EQ(c.tile->accessibleName(), c.name);
    EXPECT_EQ(c.tile->size(), QSize(30, 28));
  }
  EXPECT_EQ(strip.cameraPresetGroup()->accessibleName(), "Camera Presets");
}

TEST_F(ControlsViewTest, GroupsFollowTheCapabilities) {
  EXPECT_TRUE(strip.projectionGroup()->isVisible());
  EXPECT_TRUE(strip.colorModeGroup()->isVisible());
  EXPECT_TRUE(strip.cameraPresetGroup()->isVisible());

  ModelCapabilities colourOnly = MockModelFileType();
  colourOnly.supportsProjectionToggle = false;
  colourOnly.supportsCameraPresets = false;
  // This change goes through applyCapabilities and the later ones through setFileType; the strip
  // has to follow both.
  model.applyCapabilities(colourOnly);
  QApplication::processEvents();
  EXPECT_FALSE(strip.projectionGroup()->isVisible());
  EXPECT_TRUE(strip.colorModeGroup()->isVisible());
  EXPECT_FALSE(strip.cameraPresetGroup()->isVisible());
  // The one group shown starts at the strip's leading edge: no spacing before or after it.
  EXPECT_EQ(strip.colorModeGroup()->x(), 0);
  // Hidden groups must add neither width nor spacing to the hint.
  EXPECT_EQ(strip.sizeHint().width(), strip.colorModeGroup()->sizeHint().width());

  // Copied from the colour-only type, so with this last flag off no group remains and the strip's
  // width falls to 0.
  ModelCapabilities none = colourOnly;
  none.supportsColorModes = false;
  model.setFileType(none);
  QApplication::processEvents();
  EXPECT_FALSE(strip.colorModeGroup()->isVisible());
  EXPECT_EQ(strip.sizeHint().width(), 0);

  // Groups that were hidden must come back when the type supports them again.
  model.setFileType(MockModelFileType());
  QApplication::processEvents();
  EXPECT_TRUE(strip.projectionGroup()->isVisible());
  EXPECT_TRUE(strip.cameraPresetGroup()->isVisible());
}

TEST_F(ControlsViewTest, SelectionFollowsTheModel) {
  EXPECT_TRUE(strip.orthographicButton()->isSelected());
  EXPECT_FALSE(strip.perspectiveButton()->isSelected());
  EXPECT_TRUE(strip.fullColorButton()->isSelected());
  EXPECT_FALSE(strip.monochromeButton()->isSelected());
  // A preset tile is a plain press button: it asks for a view and does not stay selected.
  EXPECT_FALSE(strip.homeButton()->isSelectable());

  click(strip.perspectiveButton());
  EXPECT_EQ(model.projectionMode(), CameraProjectionMode::perspective);
  EXPECT_TRUE(strip.perspectiveButton()->isSelected());
  EXPECT_FALSE(strip.orthographicButton()->isSelected());

  click(strip.monochromeButton());
  EXPECT_EQ(model.colorMode(), ColorMode::objectColor);
  EXPECT_TRUE(strip.monochromeButton()->isSelected());
  click(strip.monochromeButton());  // the selected tile again: no callback
  // Two clicks on monochrome give one recolour, because the second asks for the mode already
  // stored.
  EXPECT_EQ(recolours, 1);
  EXPECT_EQ(reloads, 0);
}

TEST_F(ControlsViewTest, PresetTilesCountEveryPress) {
  for (int i = 0; i < 3; ++i)
    click(strip.topViewButton());
  // Three presses of the same tile count as three requests although the preset changes only at the
  // first; the two clicks below bring the ID to 5.
  EXPECT_EQ(model.cameraPresetRequestID(), 3);
  EXPECT_EQ(model.cameraPreset(), CameraViewPreset::topDown);
  click(strip.frontViewButton());
  EXPECT_EQ(model.cameraPreset(), CameraViewPreset::front);
  click(strip.homeButton());
  EXPECT_EQ(model.cameraPreset(), CameraViewPreset::home);
  EXPECT_EQ(model.cameraPresetRequestID(), 5);
  // Three tiles have two gaps between them.
  EXPECT_EQ(strip.cameraPresetGroup()->separatorCount(), 2);
  EXPECT_TRUE(strip.cameraPresetGroup()->isOutlined());
  EXPECT_FALSE(strip.projectionGroup()->isOutlined());
}

TEST_F(ControlsViewTest, PresetClickMovesTheCameraOfAnEmbeddedView) {
  SceneViewInputs inputs = test::inputsFor(test::boxScene(), model.capabilities());
  // The inputs are a copy, so the preset and request ID must be copied again after the click. The
  // ID goes from 0 to 1, and that difference marks the preset as a new request.
  inputs.cameraPreset = model.cameraPreset();
  inputs.cameraPresetRequestID = model.cameraPresetRequestID();
  auto camera = test::framedView(inputs);
  click(strip.frontViewButton());
  inputs.cameraPreset = model.cameraPreset();
  inputs.cameraPresetRequestID = model.cameraPresetRequestID();
  updateSceneViewCamera(*camera, inputs, {});
  // The front view corresponds to an azimuth of minus a quarter turn.
  EXPECT_FLOAT_EQ(camera->cameraController()->azimuth, static_cast<float>(-3.14159265358979 / 2));
  EXPECT_EQ(camera->lastAppliedCameraPresetRequestID, 1);
}

TEST_F(ControlsViewTest, TilesDrawTheirOutlines) {
  // The selected tile's 2-point outline is stronger than the unselected tile's 1-point one.
  const QImage selected = strip.orthographicButton()->grab().toImage();
  const QImage unselected = strip.perspectiveButton()->grab().toImage();
  // Adds up how dark the top two pixel rows are: a white pair adds 0 and a black pair 510. Eight
  // pixels are left out at each end to keep the corners out of the sum, which leaves x from 8 to
  // 21 in an image 30 pixels wide.
  const auto edgeDarkness = [](const QImage& image) {
    double sum = 0;
    for (int x = 8; x < image.width() - 8; ++x)
      sum += 255 - qGray(image.pixel(x, 0)) + 255 - qGray(image.pixel(x, 1));
    return sum;
  };
  // An outline filling both rows should give about twice the sum of one filling a single row; the
  // factor 1.5 leaves room for differences in shade.
  EXPECT_GT(edgeDarkness(selected), edgeDarkness(unselected) * 1.5);
}

}  // namespace
}  // namespace vf
