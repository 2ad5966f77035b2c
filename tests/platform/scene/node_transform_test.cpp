/*
 * Checks how a node turns position, rotation, scale and pivot into matrices, how those combine
 * with its parents, and how aiming at a target picks an orientation. Expected values are worked
 * out by hand or rebuilt with glm, then compared within a tolerance because the rotations are
 * inexact. A node accepts either separate components or a whole matrix, and the tests follow the
 * switch between the two forms. The aiming tests go from ordinary directions to ones where the up
 * vector gives no usable answer, then to a node under a moved and turned parent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/node.h"
#include "tests/platform/scene/scene_test_util.h"

namespace vf::scene {
namespace {

using testing::isFinite;
using testing::near;

constexpr float kPi = std::numbers::pi_v<float>;

// Two opposite corners are enough, since only the bounds of the vertices matter here.
std::shared_ptr<Geometry> boxGeometry(const Vec3& min, const Vec3& max) {
  const Vec3 corners[] = {min, max};
  return Geometry::make({GeometrySource::vertices(corners)}, {});
}

TEST(NodeTransformTest, PivotThenScaleNormalisesABox) {
  // A 30 x 10 x 5 box away from the origin, centred by its pivot and scaled to 1.5 across.
  auto parent = Node::make();
  auto model = Node::make(boxGeometry({10, 20, 30}, {40, 30, 35}));
  parent->addChildNode(model);
  // The box is read before the pivot and scale are set, and its centre is (25, 25, 32.5). Using
  // that as the pivot moves the content's middle to the node's origin.
  const auto box = model->boundingBox();
  model->setPivot(glm::translate(Mat4(1.0f), box.center()));
  // The scale is 0.05, so the sides 30, 10 and 5 become 1.5, 0.5 and 0.25, and the limits below
  // are half of each.
  model->setScale(Vec3(1.5f / 30.0f));

  const auto world = parent->boundingBox();
  ASSERT_TRUE(world.valid);
  EXPECT_TRUE(near(world.min, {-0.75f, -0.25f, -0.125f}));
  EXPECT_TRUE(near(world.max, {0.75f, 0.25f, 0.125f}));
  // The node's own box is unaffected by its pivot and scale.
  EXPECT_TRUE(near(model->boundingBox().min, {10, 20, 30}));
  // Its content's centre sits at the node's position.
  EXPECT_TRUE(near(model->convertPosition(box.center(), nullptr), {0, 0, 0}));
}

TEST(NodeTransformTest, LocalTransformIsTranslationRotationScaleThenInversePivot) {
  Node node;
  node.setPosition({1, 2, 3});
  node.setEulerAngles({0, 0, kPi / 2});
  node.setScale({2, 2, 2});
  node.setPivot(glm::translate(Mat4(1.0f), Vec3(1, 0, 0)));
  // (2, 0, 0) - pivot = (1, 0, 0); scaled (2, 0, 0); rotated (0, 2, 0); moved (1, 4, 3).
  EXPECT_TRUE(near(Vec3(node.localTransform() * Vec4(2, 0, 0, 1)), {1, 4, 3}));
  // transform() leaves the pivot out, so (1, 0, 0) lands where localTransform() puts (2, 0, 0).
  EXPECT_TRUE(near(Vec3(node.transform() * Vec4(1, 0, 0, 1)), {1, 4, 3}));
}

TEST(NodeTransformTest, WorldTransformAndConversionsComposeParents) {
  auto root = Node::make();
  auto arm = Node::make();
  auto hand = Node::make();
  auto other = Node::make();
  root->addChildNode(arm);
  arm->addChildNode(hand);
  root->addChildNode(other);
  arm->setPosition({10, 0, 0});
  arm->setEulerAngles({0, 0, kPi / 2});
  hand->setPosition({0, 0, 1});
  hand->setScale({3, 3, 3});
  other->setPosition({0, 5, 0});

  // The arm's rotation is about z, so the hand's offset along z is unchanged and is simply added
  // to the arm's position.
  EXPECT_TRUE(near(hand->worldPosition(), {10, 0, 1}));
  // Hand's +x is the arm's +x rotated to world +y, scaled by 3.
  EXPECT_TRUE(near(hand->convertPosition({1, 0, 0}, nullptr), {10, 3, 1}));
  // Vectors ignore translation: (1, 0, 0) is scaled to 3 and turned onto +y, without the arm's 10
  // or the hand's 1.
  EXPECT_TRUE(near(hand->convertVector({1, 0, 0}, nullptr), {0, 3, 0}));
  // The world point (10, 3, 1) seen from a node at (0, 5, 0) is (10, -2, 1).
  EXPECT_TRUE(near(hand->convertPosition({1, 0, 0}, other.get()), {10, -2, 1}));
  // In the arm's space only the hand's own scale and offset apply: (3, 0, 0) + (0, 0, 1).
  EXPECT_TRUE(near(hand->convertPosition({1, 0, 0}, arm.get()), {3, 0, 1}));
  // Goes from hand to other and back, which only returns the starting point if the two conversions
  // are exact inverses.
  const Vec3 back =
      other->convertPosition(hand->convertPosition({0.5f, 2, -1}, other.get()), hand.get());
  EXPECT_TRUE(
      near(hand->convertPosition(back, nullptr), hand->convertPosition({0.5f, 2, -1}, nullptr)));
  const Quat expected = glm::angleAxis(kPi / 2, Vec3(0, 0, 1));
  // A quaternion and its negative describe the same rotation, so the sign of the dot product is
  // dropped. The hand's scale of 3 must not leak into the result.
  EXPECT_NEAR(std::abs(glm::dot(hand->worldOrientation(), expected)), 1.0f, 1e-5f);
}

TEST(NodeTransformTest, EulerAnglesRoundTripAndComposeXThenYThenZ) {
  // The y angles stay inside a quarter turn either way. At exactly a quarter turn, x and z rotate
  // about the same axis and could not be recovered separately.
  const Vec3 cases[] = {
      {0, 0, 0},    {0, 0, 0.5f},        {0, 0, -2.0f},        {0, 0, kPi / 2},
      {0, 0, 3.0f}, {0.3f, -0.4f, 1.2f}, {-1.0f, 1.2f, -0.7f},
  };
  for (const Vec3& angles : cases) {
    Node node;
    node.setEulerAngles(angles);
    EXPECT_TRUE(near(node.eulerAngles(), angles, 1e-5f)) << testing::str(angles);
    // With column vectors the rightmost factor acts first, so the z turn reaches a vector before y
    // and x.
    const Mat4 expected = glm::rotate(Mat4(1.0f), angles.x, Vec3(1, 0, 0)) *
                          glm::rotate(Mat4(1.0f), angles.y, Vec3(0, 1, 0)) *
                          glm::rotate(Mat4(1.0f), angles.z, Vec3(0, 0, 1));
    for (const Vec3 v : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0.2f, -0.5f, 0.9f)})
      EXPECT_TRUE(near(Vec3(node.transform() * Vec4(v, 1)), Vec3(expected * Vec4(v, 1))));
  }
}

TEST(NodeTransformTest, ExplicitMatrixIsKeptAndDecomposedUntilATrsSet) {
  const Mat4 trs = glm::scale(
      glm::rotate(glm::translate(Mat4(1.0f), Vec3(1, 2, 3)), 0.5f, Vec3(0, 0, 1)), Vec3(2, 3, 4));
  // glm indexes by column and then row, so the next line changes the x part of the y axis, which
  // leaves the axes no longer perpendicular.
  Mat4 sheared = trs;
  sheared[1][0] += 0.25f;  // a shear the components cannot express

  Node node;
  node.setTransform(sheared);
  // Exact equality is intended: a matrix rebuilt from position, rotation and scale would lose the
  // shear.
  EXPECT_EQ(node.transform(), sheared);
  EXPECT_TRUE(near(node.position(), {1, 2, 3}));
  // The shear disturbs the extracted rotation, so only a rough angle can be expected.
  EXPECT_NEAR(node.eulerAngles().z, 0.5f, 0.1f);

  node.setTransform(trs);
  EXPECT_EQ(node.transform(), trs);
  EXPECT_TRUE(near(node.position(), {1, 2, 3}));
  EXPECT_TRUE(near(node.scale(), {2, 3, 4}));
  EXPECT_TRUE(near(node.eulerAngles(), {0, 0, 0.5f}));

  // A later component set rebuilds the matrix from the decomposed components.
  node.setPosition({7, 8, 9});
  const Mat4 expected = glm::scale(
      glm::rotate(glm::translate(Mat4(1.0f), Vec3(7, 8, 9)), 0.5f, Vec3(0, 0, 1)), Vec3(2, 3, 4));
  for (int c = 0; c < 4; ++c)
    EXPECT_TRUE(near(Vec3(node.transform()[c]), Vec3(expected[c])));

  // A mirroring matrix keeps its handedness through the decomposition.
  node.setTransform(glm::scale(Mat4(1.0f), Vec3(-1, 1, 1)));
  // Setting the position, even to the value it already has, forces a rebuild from components. If
  // the decomposition dropped the mirroring, x would come back as +1 and not -1.
  node.setPosition({0, 0, 0});
  EXPECT_TRUE(near(Vec3(node.transform() * Vec4(1, 2, 3, 1)), {-1, 2, 3}));
}

// The front is given in the node's own axes, while target and up are world directions, which match
// local ones here because the nodes have no parent.
struct LookAtCase {
  const char* label;
  Vec3 position;
  Vec3 target;
  Vec3 up;
  Vec3 front;
};

TEST(NodeTransformTest, LookAtPointsTheFrontAtTheTargetWithUpTowardUp) {
  const Vec3 home = glm::normalize(Vec3(0.8f, -0.8f, 0.7f));
  const LookAtCase cases[] = {
      {"camera on +z", {0, 0, 3}, {0, 0, 0}, {0, 1, 0}, {0, 0, -1}},
      {"thumbnail camera, z up", home * 4.19f, {0, 0, 0}, {0, 0, 1}, {0, 0, -1}},
      {"off-axis target", {1, 2, 3}, {-4, 0.5f, 2}, {0, 0, 1}, {0, 0, -1}},
      {"front along +z", {0, 0, 0}, {3, -2, 1}, {0, 1, 0}, {0, 0, 1}},
      {"front along +x", {0, 0, 0}, {0, 0, -5}, {0, 1, 0}, {1, 0, 0}},
      {"front along +y", {2, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {"unnormalised up and front", {0, -6, 0}, {0, 0, 0}, {0, 0, 7}, {0, 0, -3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Node node;
    node.setPosition(c.position);
    node.lookAt(c.target, c.up, c.front);
    const Quat q = node.orientation();
    // The checks after this one rely on real numbers, so a NaN orientation stops the test first.
    ASSERT_TRUE(isFinite(q));
    // Both sides are normalised because one case passes a front and an up longer than 1, whose
    // lengths must not affect the aim.
    EXPECT_TRUE(near(q * glm::normalize(c.front), glm::normalize(c.target - c.position)));
    // The own up (+y, unless the front is along y) lies in the plane of front and up, on up's side.
    if (std::abs(glm::normalize(c.front).y) < 0.99f) {
      const Vec3 up = q * Vec3(0, 1, 0);
      // This vector is perpendicular to both the aim and the requested up. A zero dot product with
      // it means no sideways roll, and the sign check afterwards rejects an upside-down result.
      const Vec3 side = glm::cross(glm::normalize(c.target - c.position), glm::normalize(c.up));
      EXPECT_NEAR(glm::dot(up, side), 0.0f, 1e-5f);
      EXPECT_GT(glm::dot(up, c.up), 0.0f);
    }
  }
}

TEST(NodeTransformTest, LookAtStraightAlongUpStaysFiniteAndStillAims) {
  struct Case {
    const char* label;
    Vec3 position;
    Vec3 up;
    float startTilt;  // radians about x before aiming; 0 keeps the default up (+y)
  };
  // When the direction runs along up, their cross product is zero and normalising it would give
  // NaN. The 1e-8 offset makes the product tiny but not zero, so a test for exact zero would miss
  // it.
  const Case cases[] = {
      {"straight down, z up", {0, 0, 5}, {0, 0, 1}, 0},
      {"straight up, z up", {0, 0, -5}, {0, 0, 1}, 0},
      {"straight down, z down", {0, 0, 5}, {0, 0, -1}, 0},
      {"nearly parallel after cancellation", {1e-8f, 0, 5}, {0, 0, 1}, 0},
      // The current up is itself along the direction: any perpendicular up will do.
      {"current up parallel too", {0, 0, 5}, {0, 0, 1}, kPi / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Node node;
    node.setEulerAngles({c.startTilt, 0, 0});
    // Recorded before aiming because, when the requested up is useless, the node is expected to
    // fall back on the up it already had.
    const Vec3 upBefore = node.orientation() * Vec3(0, 1, 0);
    node.setPosition(c.position);
    node.lookAt({0, 0, 0}, c.up, {0, 0, -1});
    const Quat q = node.orientation();
    ASSERT_TRUE(isFinite(q));
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    EXPECT_TRUE(near(q * Vec3(0, 0, -1), glm::normalize(-c.position), 1e-4f));
    // An untilted node has +y as its up, perpendicular to the aim, so it can be kept. A quarter
    // turn about x lays it along z, the aim itself, so no particular up can be demanded.
    if (c.startTilt == 0) {
      EXPECT_TRUE(near(q * Vec3(0, 1, 0), upBefore, 1e-4f));
    }
  }
}

TEST(NodeTransformTest, LookAtDegenerateTargetsKeepTheOrientation) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The first target is the node's own position, which gives no direction at all; the other two
  // are not finite.
  for (const Vec3 target : {Vec3(1, 2, 3), Vec3(inf, 0, 0), Vec3(nan, 0, 0)}) {
    Node node;
    node.setPosition({1, 2, 3});
    node.setEulerAngles({0, 0, 0.4f});
    node.lookAt(target);
    EXPECT_TRUE(near(node.eulerAngles(), {0, 0, 0.4f}));
  }
}

TEST(NodeTransformTest, LookAtTakesAWorldTargetUnderATransformedParent) {
  auto root = Node::make();
  auto rig = Node::make();
  auto camera = Node::make();
  root->addChildNode(rig);
  rig->addChildNode(camera);
  rig->setPosition({10, 0, 0});
  rig->setEulerAngles({0, 0, kPi / 3});
  camera->setPosition({0, 0, 4});
  // The target is in world space, while the stored orientation is relative to a rig moved by 10
  // and turned by 60 degrees. Without converting into the rig's space the aim would be wrong.
  camera->lookAt({-3, 5, 1}, {0, 0, 1}, {0, 0, -1});

  // The check is made in world space from the camera's real position, (10, 0, 4), so it covers the
  // parent's rotation and offset together.
  const Vec3 worldFront = camera->convertVector({0, 0, -1}, nullptr);
  EXPECT_TRUE(
      near(glm::normalize(worldFront), glm::normalize(Vec3(-3, 5, 1) - camera->worldPosition())));
  // The camera's own up only has to lean towards world up, since it must also stay perpendicular
  // to the slanted aim.
  EXPECT_GT(glm::dot(camera->convertVector({0, 1, 0}, nullptr), Vec3(0, 0, 1)), 0.0f);
}

}  // namespace
}  // namespace vf::scene
