/*
 * Checks that a switch of color mode swaps the geometry on live nodes, drops entries whose node is
 * gone and prints one timing line to standard output. The fixture owns the nodes and geometries,
 * and the controller's entries point at the same objects. Each test captures the output around
 * applyColorMode, then compares pointers, so identity and not content shows which geometry a node
 * carries.
 */
#include "core/viewer/scene_color_controller.h"

#include <gtest/gtest.h>

#include <regex>

namespace vf {
namespace {

std::shared_ptr<scene::Geometry> emptyGeometry() {
  return scene::Geometry::make({}, {});
}

struct Fixture {
  std::vector<std::shared_ptr<scene::Node>> nodes;
  std::vector<std::shared_ptr<scene::Geometry>> objectGeometries;
  std::vector<std::shared_ptr<scene::Geometry>> fullGeometries;
  SceneColorController controller;

  explicit Fixture(int count) {
    for (int i = 0; i < count; ++i) {
      nodes.push_back(scene::Node::make());
      objectGeometries.push_back(emptyGeometry());
      fullGeometries.push_back(emptyGeometry());
      // Filled by position: node, object color geometry, full color geometry. Exchanging the last
      // two would invert both modes.
      controller.entries.push_back({nodes.back(), objectGeometries.back(), fullGeometries.back()});
    }
  }
};

TEST(SceneColorControllerTest, SwitchesLiveNodesAndDropsReleasedOnes) {
  Fixture f(3);
  std::weak_ptr<scene::Node> second = f.nodes[1];
  // The entry refers to the node weakly, so dropping the fixture's pointer is enough to release
  // it.
  f.nodes[1].reset();
  ASSERT_TRUE(second.expired());

  testing::internal::CaptureStdout();
  f.controller.applyColorMode(ColorMode::fullColor);
  const auto line = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(
      std::regex_match(line, std::regex("recolorOnly mode=fullColor: seconds=[0-9.e-]+s\n")))
      << line;

  EXPECT_EQ(f.nodes[0]->geometry(), f.fullGeometries[0]);
  EXPECT_EQ(f.nodes[2]->geometry(), f.fullGeometries[2]);
  // The expired middle entry is erased during the switch and the others keep their order, so entry
  // 1 now belongs to node 2.
  ASSERT_EQ(f.controller.entries.size(), 2u);
  EXPECT_EQ(f.controller.entries[0].node.lock(), f.nodes[0]);
  EXPECT_EQ(f.controller.entries[1].node.lock(), f.nodes[2]);
  // The entry keeps both geometries alive but never the node.
  EXPECT_EQ(f.controller.entries[1].objectColorGeometry, f.objectGeometries[2]);

  testing::internal::CaptureStdout();
  f.controller.applyColorMode(ColorMode::objectColor);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(
      testing::internal::GetCapturedStdout().rfind("recolorOnly mode=objectColor: seconds=", 0),
      0u);
  EXPECT_EQ(f.nodes[0]->geometry(), f.objectGeometries[0]);
  EXPECT_EQ(f.nodes[2]->geometry(), f.objectGeometries[2]);
  EXPECT_EQ(f.controller.entries.size(), 2u);
}

TEST(SceneColorControllerTest, EmptyControllerOnlyPrintsItsLine) {
  SceneColorController controller;
  testing::internal::CaptureStdout();
  controller.applyColorMode(ColorMode::objectColor);
  const auto output = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(
      std::regex_match(output, std::regex("recolorOnly mode=objectColor: seconds=[0-9.e-]+s\n")))
      << output;
  EXPECT_TRUE(controller.entries.empty());
}

}  // namespace
}  // namespace vf
