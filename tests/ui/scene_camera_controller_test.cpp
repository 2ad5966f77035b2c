/*
 * Tests the arithmetic of the orbit controller by itself, without a scene or a view. The camera
 * sits on a sphere around the focal point, given by azimuth, elevation and distance, and position
 * and up vector are derived from those numbers. Tests set the public fields directly and read the
 * derived vectors back.
 */
#include "ui/scene_camera_controller.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vf {
namespace {

// The default tolerance suits expected values written to four decimals.
void expectNear(const scene::Vec3& actual, const scene::Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(SceneCameraControllerTest, StartsOnTheHomeDirection) {
  const SceneCameraController controller;
  EXPECT_FLOAT_EQ(controller.azimuth, -0.78539819f);
  // The home direction is (0.8, -0.8, 0.7), whose squared length is 0.64 + 0.64 + 0.49 = 1.77. The
  // elevation is therefore about 0.554, and at distance 10 the height is 10 * 0.52615, or 5.2615.
  EXPECT_FLOAT_EQ(controller.elevation, static_cast<float>(std::asin(0.7 / std::sqrt(1.77))));
  EXPECT_FLOAT_EQ(controller.distance, 10.0f);
  EXPECT_FLOAT_EQ(controller.orbitSensitivity, 0.005f);
  expectNear(controller.position(), {6.0132f, -6.0132f, 5.2615f});
  expectNear(controller.upVector(), {-0.3720f, 0.3720f, 0.8504f});
  // The up vector is the normalised cross product of right and forward.
  const scene::Vec3 forward = glm::normalize(controller.focalPoint - controller.position());
  expectNear(controller.upVector(), glm::normalize(glm::cross(controller.rightVector(), forward)));
}

TEST(SceneCameraControllerTest, PansInTheViewPlane) {
  SceneCameraController controller;
  controller.azimuth = 0;
  controller.elevation = 0;
  controller.focalPoint = {1, 2, 3};
  // With both angles 0 the camera sits on the +X side, 10 from the focal point, so x is 1 + 10. It
  // looks along -X with +Y to its right.
  expectNear(controller.position(), {11, 2, 3});
  expectNear(controller.upVector(), {0, 0, 1});

  // A positive horizontal step moves the focal point against the right vector, here from y 2 to 1,
  // and a positive vertical step moves it against the up vector, from z 3 to 2.
  controller.pan(1, 0);
  expectNear(controller.focalPoint, {1, 1, 3});
  controller.pan(0, 1);
  expectNear(controller.focalPoint, {1, 1, 2});
  controller.pan(0, 0);
  expectNear(controller.focalPoint, {1, 1, 2});
  EXPECT_FLOAT_EQ(controller.distance, 10.0f);  // the camera moves with the focal point
  expectNear(controller.position(), {11, 1, 2});
}

TEST(SceneCameraControllerTest, OverTheTopPutsTheCameraOnTheFarSide) {
  SceneCameraController controller;
  controller.azimuth = 0;
  controller.elevation = 2.0f;  // past pi/2, never clamped
  // The cosine of 2 is about -0.42, so x becomes about -4.2 and the z part of the up vector turns
  // negative too.
  EXPECT_LT(controller.position().x, 0.0f);
  EXPECT_LT(controller.upVector().z, 0.0f);
  EXPECT_FLOAT_EQ(controller.elevation, 2.0f);
}

}  // namespace
}  // namespace vf
