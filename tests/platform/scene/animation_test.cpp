/*
 * Checks animated property changes from the bottom up: the timing curves alone, then the
 * transaction settings, then nodes that move. A set made inside a transaction with a duration
 * changes the model value at once, while the presentation value travels to it along the chosen
 * curve. The node tests share a clock that moves only when a test adds to it, so each mid-flight
 * value can be worked out exactly. Their usual order is to set, advance the clock, then compare
 * presentation with model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/scene/transaction.h"
#include "tests/platform/scene/scene_test_util.h"

namespace vf::scene {
namespace {

using testing::near;

// The expected values mirror each other, which helps when adding cases: easeIn at 0.75 is 1 minus
// easeOut at 0.25 (0.6218619 and 0.3781381), and easeInEaseOut at 0.1 and 0.9 adds up to 1.
TEST(TimingTest, CubicBezierCurvesMatchReferenceValues) {
  struct Case {
    TimingFunction function;
    double t;
    double expected;
  };
  // Reference values from bisecting the curves to full precision.
  const Case cases[] = {
      {TimingFunction::easeInEaseOut, 0.1, 0.0197225},
      {TimingFunction::easeInEaseOut, 0.25, 0.1291619},
      {TimingFunction::easeInEaseOut, 0.5, 0.5},
      {TimingFunction::easeInEaseOut, 0.9, 0.9802775},
      {TimingFunction::easeIn, 0.5, 0.3153568},
      {TimingFunction::easeIn, 0.75, 0.6218619},
      {TimingFunction::easeOut, 0.25, 0.3781381},
      {TimingFunction::easeOut, 0.9, 0.9829734},
      {TimingFunction::linear, 0.3, 0.3},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(evaluateTiming(c.function, c.t), c.expected, 1e-6)
        << static_cast<int>(c.function) << " at " << c.t;

  for (const auto f : {TimingFunction::linear, TimingFunction::easeIn, TimingFunction::easeOut,
                       TimingFunction::easeInEaseOut}) {
    // The ends are compared exactly, so a finished animation lands on its target without a
    // rounding error. Times outside 0 to 1 are held at the nearer end, and NaN counts as the
    // start.
    EXPECT_EQ(evaluateTiming(f, 0), 0);
    EXPECT_EQ(evaluateTiming(f, 1), 1);
    EXPECT_EQ(evaluateTiming(f, -2), 0);
    EXPECT_EQ(evaluateTiming(f, 3), 1);
    EXPECT_EQ(evaluateTiming(f, std::numeric_limits<double>::quiet_NaN()), 0);
    // No curve may run backwards; equal neighbours are allowed.
    double previous = 0;
    for (int i = 1; i <= 100; ++i) {
      const double value = evaluateTiming(f, i / 100.0);
      EXPECT_GE(value, previous);
      previous = value;
    }
  }
}

TEST(TransactionTest, SettingsNestAndAreZeroOutside) {
  EXPECT_EQ(Transaction::animationDuration(), 0);
  Transaction::setAnimationDuration(5);  // no transaction: ignored
  EXPECT_EQ(Transaction::animationDuration(), 0);
  {
    Transaction outer;
    // An outermost transaction starts with duration 0, so opening one doesn't animate anything by
    // itself.
    EXPECT_EQ(Transaction::animationDuration(), 0);
    Transaction::setAnimationDuration(0.28);
    Transaction::setTimingFunction(TimingFunction::easeInEaseOut);
    {
      Transaction inner;
      // A nested transaction starts with the settings of the one around it. Its own changes end
      // with it: the 0 set below doesn't reach the outer 0.28.
      EXPECT_EQ(Transaction::animationDuration(), 0.28);
      EXPECT_EQ(Transaction::timingFunction(), TimingFunction::easeInEaseOut);
      Transaction::setAnimationDuration(0);
    }
    EXPECT_EQ(Transaction::animationDuration(), 0.28);
  }
  EXPECT_EQ(Transaction::animationDuration(), 0);
  EXPECT_EQ(Transaction::timingFunction(), TimingFunction::linear);
}

// Installs a hand-driven animation clock for one test.
class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock reads the fixture's now at each call, so a test moves time by changing that field.
    setAnimationClock([this] { return now; });
  }
  // The installed clock points into this fixture, so it has to be replaced before the fixture is
  // destroyed.
  void TearDown() override { setAnimationClock({}); }

  // The transaction ends on return, so just this one set is animated and later plain sets are not.
  void animatePosition(Node& node, const Vec3& to, double duration, TimingFunction timing) {
    Transaction transaction;
    Transaction::setAnimationDuration(duration);
    Transaction::setTimingFunction(timing);
    node.setPosition(to);
  }

  // In the same unit as the durations. Tests only add to it, so the starting value doesn't matter.
  double now = 100;
};

TEST_F(AnimationTest, PositionMovesFromThePresentationValueOverTheDuration) {
  struct Case {
    TimingFunction timing;
    double fraction;
    float expectedX;
  };
  const Case cases[] = {
      {TimingFunction::linear, 0.5, 5.0f},
      {TimingFunction::linear, 0.25, 2.5f},
      {TimingFunction::easeInEaseOut, 0.5, 5.0f},
      {TimingFunction::easeInEaseOut, 0.25, 1.291619f},
  };
  // The clock isn't reset between cases; each new node's animation starts at the current time. For
  // the last case 0.5 of 2.0 has passed, a quarter, and the curve's 0.1291619 times 10 gives x
  // 1.291619.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fraction);
    auto node = Node::make();
    animatePosition(*node, {10, 0, 0}, 2.0, c.timing);
    EXPECT_TRUE(near(node->position(), {10, 0, 0}));  // the model value changes at once
    EXPECT_TRUE(near(node->presentationPosition(), {0, 0, 0}));
    EXPECT_TRUE(node->hasActiveAnimations());
    now += 2.0 * c.fraction;
    EXPECT_TRUE(near(node->presentationPosition(), {c.expectedX, 0, 0}, 1e-5f));
    EXPECT_TRUE(near(node->presentationWorldPosition(), {c.expectedX, 0, 0}, 1e-5f));
    now += 2.0;
    EXPECT_FALSE(node->hasActiveAnimations());
    EXPECT_TRUE(near(node->presentationPosition(), {10, 0, 0}));
  }
}

TEST_F(AnimationTest, APlainSetRetargetsARunningAnimation) {
  auto node = Node::make();
  animatePosition(*node, {10, 0, 0}, 1.0, TimingFunction::linear);
  now += 0.5;
  // The start point and start time stay and only the target changes, so the value on screen jumps:
  // halfway from 0 to 10 was 5, halfway from 0 to 20 is 10. The animation still ends at its first
  // end time.
  node->setPosition({20, 0, 0});  // no transaction: aims the running animation at 20
  EXPECT_TRUE(node->hasActiveAnimations());
  EXPECT_TRUE(near(node->presentationPosition(), {10, 0, 0}));
  now += 0.25;
  EXPECT_TRUE(near(node->presentationPosition(), {15, 0, 0}));
  now += 0.25;
  EXPECT_TRUE(near(node->presentationPosition(), {20, 0, 0}));
  EXPECT_FALSE(node->hasActiveAnimations());

  // A new animated set starts from what is on screen, mid-flight.
  animatePosition(*node, {0, 0, 0}, 1.0, TimingFunction::linear);
  now += 0.5;
  animatePosition(*node, {0, 10, 0}, 1.0, TimingFunction::linear);
  EXPECT_TRUE(near(node->presentationPosition(), {10, 0, 0}));
  now += 0.5;
  // The second animation began at (10, 0, 0), halfway from 20 back to 0, so half of its own way to
  // (0, 10, 0) is (5, 5, 0).
  EXPECT_TRUE(near(node->presentationPosition(), {5, 5, 0}));

  // Removing the animations doesn't freeze the node in place; it shows the model value at once.
  node->removeAllAnimations();
  EXPECT_TRUE(near(node->presentationPosition(), {0, 10, 0}));
}

TEST_F(AnimationTest, OrientationSlerpsAndTheSceneReportsRunningAnimations) {
  auto scene = Scene::make();
  auto parent = Node::make();
  auto camera = Node::make();
  scene->rootNode()->addChildNode(parent);
  parent->addChildNode(camera);
  // Set outside a transaction, so the parent doesn't animate and the scene's later report can come
  // only from the camera two levels down.
  parent->setPosition({0, 0, 1});
  EXPECT_FALSE(scene->hasActiveAnimations());
  {
    Transaction transaction;
    Transaction::setAnimationDuration(0.28);
    camera->setEulerAngles({0, 0, std::numbers::pi_v<float> / 2});
  }
  EXPECT_TRUE(scene->hasActiveAnimations());
  now += 0.14;
  // Half of 0.28 has passed on the default linear curve, so the quarter turn about z stands at 45
  // degrees and x points to (0.7071, 0.7071, 0).
  const Vec3 x = camera->presentationOrientation() * Vec3(1, 0, 0);
  EXPECT_TRUE(near(x, {std::sqrt(0.5f), std::sqrt(0.5f), 0}));
  // The model value is already the target; the presentation transform is mid-way.
  EXPECT_TRUE(near(camera->orientation() * Vec3(1, 0, 0), {0, 1, 0}));
  // With w 1 the point also takes the parent's offset, hence z 1.
  EXPECT_TRUE(near(Vec3(camera->presentationWorldTransform() * Vec4(1, 0, 0, 1)),
                   {std::sqrt(0.5f), std::sqrt(0.5f), 1}));
  now += 0.14;
  EXPECT_FALSE(scene->hasActiveAnimations());
  EXPECT_EQ(camera->presentationLocalTransform(), camera->localTransform());
}

TEST_F(AnimationTest, NoTransactionOrZeroDurationSetsAtOnce) {
  auto node = Node::make();
  node->setPosition({1, 2, 3});
  {
    Transaction transaction;  // duration 0
    node->setPosition({4, 5, 6});
  }
  EXPECT_FALSE(node->hasActiveAnimations());
  EXPECT_TRUE(near(node->presentationPosition(), {4, 5, 6}));
}

}  // namespace
}  // namespace vf::scene
