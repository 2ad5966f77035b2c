/*
 * Exercises the scene tree: finding and walking children, moving nodes between parents, bounding
 * boxes gathered through child transforms, cloning, and the revision counter. Several tests start
 * from the same small tree, in which three nodes share one name so that search order becomes
 * visible. Children are owned by their parents while the link back up is weak, so tests hold their
 * own pointers to nodes they detach. Structural edits that would form a cycle are expected to
 * throw and leave the tree as it was.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/node.h"
#include "platform/scene/revision.h"
#include "platform/scene/scene.h"
#include "tests/platform/scene/scene_test_util.h"

namespace vf::scene {
namespace {

using testing::near;

// Wraps the points as the only vertex source, with no elements, since bounding boxes depend on
// vertices alone.
std::shared_ptr<Geometry> pointsGeometry(std::vector<Vec3> points) {
  return Geometry::make({GeometrySource::vertices(points)}, {});
}

// Reduces nodes to names so that order can be compared between different trees, such as a subtree
// and its clone. Nodes sharing a name look alike here, so identity has to be checked through
// pointers.
std::vector<std::string> names(const std::vector<std::shared_ptr<Node>>& nodes) {
  std::vector<std::string> result;
  for (const auto& n : nodes)
    result.push_back(n->name());
  return result;
}

// root
// ├── a
// │   ├── target (a1)
// │   └── a2
// │       └── target (deep)
// └── b
//     └── target (b1)
struct Tree {
  std::shared_ptr<Node> root = Node::make("root");
  std::shared_ptr<Node> a = Node::make("a");
  std::shared_ptr<Node> a1 = Node::make("target");
  std::shared_ptr<Node> a2 = Node::make("a2");
  std::shared_ptr<Node> deep = Node::make("target");
  std::shared_ptr<Node> b = Node::make("b");
  std::shared_ptr<Node> b1 = Node::make("target");
  // Member initialisers have already created every node when this body runs, so only linking is
  // left. The order of the calls sets the sibling order that the pre-order expectations rely on.
  Tree() {
    root->addChildNode(a);
    a->addChildNode(a1);
    a->addChildNode(a2);
    a2->addChildNode(deep);
    root->addChildNode(b);
    b->addChildNode(b1);
  }
};

TEST(NodeHierarchyTest, ChildLookupByNameRecursiveOrDirect) {
  Tree t;
  EXPECT_EQ(t.root->childNode("target", true), t.a1);  // pre-order: a's child before b's
  EXPECT_EQ(t.root->childNode("target", false), nullptr);
  EXPECT_EQ(t.root->childNode("b", false), t.b);
  EXPECT_EQ(t.a2->childNode("target", false), t.deep);
  EXPECT_EQ(t.root->childNode("root", true), nullptr);   // the node itself is not a child
  EXPECT_EQ(t.root->childNode("targe", true), nullptr);  // exact names only
  EXPECT_EQ(t.root->childNode("", true), nullptr);
}

TEST(NodeHierarchyTest, PassingTestAndEnumerationArePreOrderWithoutSelf) {
  Tree t;
  const auto all = t.root->childNodes([](const Node&) { return true; });
  EXPECT_EQ(names(all), (std::vector<std::string>{"a", "target", "a2", "target", "b", "target"}));
  // A node that fails the test does not hide its descendants: deep is found even though its parent
  // a2 does not match.
  const auto targets = t.root->childNodes([](const Node& n) { return n.name() == "target"; });
  EXPECT_EQ(targets, (std::vector<std::shared_ptr<Node>>{t.a1, t.deep, t.b1}));

  std::vector<Node*> visited;
  t.root->enumerateChildNodes([&](Node& n, bool& stop) {
    visited.push_back(&n);
    // The flag takes effect after the current visit, so deep is still recorded, and the walk ends
    // before b and b1.
    stop = &n == t.deep.get();
  });
  EXPECT_EQ(visited, (std::vector<Node*>{t.a.get(), t.a1.get(), t.a2.get(), t.deep.get()}));

  // A visitor that detaches nodes still visits every node once.
  std::size_t count = 0;
  t.root->enumerateChildNodes([&](Node& n, bool&) {
    ++count;
    // Detaching a1 shifts a2 into its slot in the parent's child list, so a walk by position over
    // the live list would skip a2 and deep.
    if (n.name() == "target") n.removeFromParentNode();
  });
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(t.root->childNode("target", true), nullptr);
}

TEST(NodeHierarchyTest, AddingReparentsAndInsertPlacesInOrder) {
  Tree t;
  // The node still belongs to a, so adding it to b has to take it out of the old parent's list as
  // well as append it to the new one.
  t.b->addChildNode(t.a1);
  EXPECT_EQ(t.a1->parent(), t.b);
  EXPECT_EQ(t.a->childNodes(), (std::vector<std::shared_ptr<Node>>{t.a2}));
  EXPECT_EQ(t.b->childNodes(), (std::vector<std::shared_ptr<Node>>{t.b1, t.a1}));

  // The node must be removed from its old slot before it is inserted, or it would appear twice
  // under b.
  t.b->insertChildNode(t.a1, 0);  // moving within the same parent
  EXPECT_EQ(t.b->childNodes(), (std::vector<std::shared_ptr<Node>>{t.a1, t.b1}));
  auto late = Node::make("late");
  t.b->insertChildNode(late, 99);  // past the end appends
  EXPECT_EQ(t.b->childNodes().back(), late);

  t.b1->removeFromParentNode();
  EXPECT_EQ(t.b1->parent(), nullptr);
  EXPECT_EQ(t.b->childNodes().size(), 2u);
  t.b1->removeFromParentNode();  // already detached: nothing happens
}

TEST(NodeHierarchyTest, ANodeCannotBecomeItsOwnDescendant) {
  Tree t;
  EXPECT_THROW(t.a->addChildNode(t.a), std::invalid_argument);
  // The root is three levels above deep, so the check has to climb the whole parent chain and not
  // just compare the direct parent.
  EXPECT_THROW(t.deep->addChildNode(t.root), std::invalid_argument);
  // Inserting must apply the same check as adding, since either could close a loop.
  EXPECT_THROW(t.a2->insertChildNode(t.a, 0), std::invalid_argument);
  EXPECT_THROW(t.a->addChildNode(nullptr), std::invalid_argument);
  // The tree is untouched.
  EXPECT_EQ(t.a->parent(), t.root);
  EXPECT_EQ(t.root->childNodes().size(), 2u);
}

// A strong link upwards would form an ownership cycle with the parent's child list, and neither
// node would ever be freed.
TEST(NodeHierarchyTest, ParentIsHeldWeakly) {
  auto child = Node::make("child");
  {
    auto parent = Node::make("parent");
    parent->addChildNode(child);
    EXPECT_EQ(child->parent(), parent);
  }
  // The block's end released the last owner of the parent, so the surviving child must report no
  // parent instead of a dangling one.
  EXPECT_EQ(child->parent(), nullptr);
}

TEST(NodeHierarchyTest, BoundingBoxCoversChildrenThroughTheirTransformsAndPivots) {
  auto root = Node::make();
  auto body = Node::make(pointsGeometry({{-1, -1, -1}, {1, 1, 1}}));
  auto arm = Node::make(pointsGeometry({{0, 0, 0}, {2, 0, 0}}));
  auto hand = Node::make(pointsGeometry({{0, 0, 0}, {1, 1, 0}}));
  root->addChildNode(body);
  body->addChildNode(arm);
  arm->addChildNode(hand);
  arm->setPosition({1, 0, 0});
  // The turn carries the hand's box into body space through the arm, so a child's box has to be
  // transformed again at each level.
  arm->setEulerAngles({0, 0, std::numbers::pi_v<float> / 2});  // arm's +x is body's +y
  hand->setPosition({2, 0, 0});
  hand->setScale({2, 2, 2});
  hand->setPivot(glm::translate(Mat4(1.0f), Vec3(1, 0, 0)));

  // hand in arm: 2 * (p - (1, 0, 0)) + (2, 0, 0) -> x 0..2, y 0..2.
  const auto armBox = arm->boundingBox();
  EXPECT_TRUE(near(armBox.min, {0, 0, 0}));
  EXPECT_TRUE(near(armBox.max, {2, 2, 0}));
  // arm in body: rotated a quarter turn and moved by (1, 0, 0) -> x -1..1, y 0..2.
  const auto bodyBox = body->boundingBox();
  EXPECT_TRUE(near(bodyBox.min, {-1, -1, -1}));
  // Only the 2 on y comes from the arm and hand; the other limits are those of the body's own
  // cube.
  EXPECT_TRUE(near(bodyBox.max, {1, 2, 1}));
  // The body's own transform and pivot do not enter its own box, only its parent's.
  body->setPivot(glm::translate(Mat4(1.0f), Vec3(0, 1, 0)));
  body->setPosition({5, 0, 0});
  EXPECT_TRUE(near(body->boundingBox().max, {1, 2, 1}));
  // Subtracting the pivot moves the body's y range from -1..2 to -2..1, then the position shifts x
  // from -1..1 to 4..6.
  EXPECT_TRUE(near(root->boundingBox().min, {4, -2, -1}));
  EXPECT_TRUE(near(root->boundingBox().max, {6, 1, 1}));
}

TEST(NodeHierarchyTest, BoundingBoxSkipsNonFiniteVerticesAndEmptyIsZero) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto node =
      Node::make(pointsGeometry({{1, 2, 3}, {inf, 0, 0}, {0, nan, 0}, {-1, 0, -inf}, {4, 5, 6}}));
  const auto box = node->boundingBox();
  EXPECT_TRUE(box.valid);
  // One bad component discards the whole vertex. Keeping the finite parts of (inf, 0, 0) would
  // pull the y and z minimum down to 0.
  EXPECT_TRUE(near(box.min, {1, 2, 3}));
  EXPECT_TRUE(near(box.max, {4, 5, 6}));

  struct Case {
    const char* label;
    std::shared_ptr<Node> node;
  };
  auto withEmptyChild = Node::make();
  withEmptyChild->addChildNode(Node::make());
  withEmptyChild->childNodes().front()->setPosition({10, 10, 10});  // placing nothing adds nothing
  const Case empties[] = {
      {"no geometry", Node::make()},
      {"only non-finite vertices", Node::make(pointsGeometry({{inf, inf, inf}, {nan, 0, 0}}))},
      {"no vertices", Node::make(pointsGeometry({}))},
      {"an empty child", withEmptyChild},
  };
  for (const auto& c : empties) {
    SCOPED_TRACE(c.label);
    const auto empty = c.node->boundingBox();
    EXPECT_FALSE(empty.valid);
    // Both corners must be plain zeros, so code that reads them without testing valid still gets
    // finite numbers.
    EXPECT_EQ(empty.min, Vec3(0));
    EXPECT_EQ(empty.max, Vec3(0));
  }
}

TEST(NodeHierarchyTest, CloneCopiesTheSubtreeAndSharesContent) {
  Tree t;
  t.a->setGeometry(pointsGeometry({{0, 0, 0}}));
  t.a->setLight(Light::make(LightType::omni));
  t.a->setCamera(Camera::make());
  t.a->setPosition({1, 2, 3});
  t.a->setPivot(glm::translate(Mat4(1.0f), Vec3(0, 0, 1)));
  t.a->setOpacity(0.5);

  // Geometry, light and camera are shared by pointer, whereas nodes are duplicated all the way
  // down and the top copy starts without a parent.
  const auto copy = t.a->clone();
  const auto everything = [](const Node&) { return true; };
  EXPECT_EQ(copy->parent(), nullptr);
  EXPECT_EQ(copy->name(), "a");
  EXPECT_EQ(copy->geometry(), t.a->geometry());
  EXPECT_EQ(copy->light(), t.a->light());
  EXPECT_EQ(copy->camera(), t.a->camera());
  EXPECT_EQ(copy->localTransform(), t.a->localTransform());
  EXPECT_EQ(copy->opacity(), 0.5);
  // Names are compared because the copied nodes are different objects; this shows that shape and
  // order survived.
  ASSERT_EQ(names(copy->childNodes(everything)), names(t.a->childNodes(everything)));
  const auto deepCopy = copy->childNode("a2", false)->childNode("target", false);
  // The following lines dereference this pointer, so a failure has to end the test here.
  ASSERT_NE(deepCopy, nullptr);
  EXPECT_NE(deepCopy, t.deep);
  EXPECT_EQ(deepCopy->parent()->parent(), copy);
  // Moving the copy must leave the original in place, which shows that the transform is not part
  // of the shared content.
  copy->setPosition({0, 0, 0});
  EXPECT_TRUE(near(t.a->position(), {1, 2, 3}));
}

TEST(NodeHierarchyTest, EveryNodeMutatorBumpsTheRevision) {
  auto node = Node::make();
  auto child = Node::make();
  // The entries run in order on the same two nodes: remove needs the add before it, and insert
  // then puts the detached child back. Clearing animations must count as a change even though this
  // test never adds one.
  const std::pair<const char*, std::function<void()>> mutators[] = {
      {"name", [&] { node->setName("n"); }},
      {"geometry", [&] { node->setGeometry(pointsGeometry({})); }},
      {"light", [&] { node->setLight(Light::make(LightType::ambient)); }},
      {"camera", [&] { node->setCamera(Camera::make()); }},
      {"hidden", [&] { node->setHidden(true); }},
      {"opacity", [&] { node->setOpacity(0.3); }},
      {"order", [&] { node->setRenderingOrder(2); }},
      {"position",
       [&] {
         node->setPosition({1, 0, 0});
       }},
      {"orientation", [&] { node->setOrientation(Quat(1, 0, 0, 0)); }},
      {"euler",
       [&] {
         node->setEulerAngles({0, 0, 1});
       }},
      {"scale",
       [&] {
         node->setScale({2, 2, 2});
       }},
      {"pivot", [&] { node->setPivot(Mat4(1.0f)); }},
      {"transform", [&] { node->setTransform(Mat4(1.0f)); }},
      {"look at",
       [&] {
         node->lookAt({0, 5, 0});
       }},
      {"add", [&] { node->addChildNode(child); }},
      {"remove", [&] { child->removeFromParentNode(); }},
      {"insert", [&] { node->insertChildNode(child, 0); }},
      {"animations", [&] { node->removeAllAnimations(); }},
  };
  for (const auto& [label, mutate] : mutators) {
    // The counter is read afresh for each entry, so a change made by one mutator cannot hide a
    // missing one in the next. Only growth is required, not a step of exactly one.
    const auto before = sceneRevision();
    mutate();
    EXPECT_GT(sceneRevision(), before) << label;
  }
}

}  // namespace
}  // namespace vf::scene
