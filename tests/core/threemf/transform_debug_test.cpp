// The transform diagnostics, switched on for this whole test program before its first test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "core/threemf/system_colors.h"
#include "core/threemf/threemf_scene_builder.h"
#include "core/threemf/transform_debug.h"
#include "platform/scene/material.h"
#include "tests/core/threemf/project_fixtures.h"

namespace vf::threemf {
namespace {

// Checks the diagnostic text at three levels: a single float, the lines made from one hand-built
// entry, and the output of loading a whole project. This variable exists for its initialiser,
// which sets the environment variables during static initialisation, before main runs any test.
// The load test depends on that and asserts both switches before it captures standard output and
// inspects the resulting scene.
const bool kSwitchedOn = [] {
  // The last argument overwrites a value already in the environment, so the caller's shell cannot
  // switch the output off.
  setenv("THREEMF_DEBUG_TRANSFORMS", "1", 1);
  setenv("THREEMF_DEBUG_VERBOSE", "1", 1);
  return true;
}();

TEST(TransformDebug, FloatsPrintInTheirShortestRoundTripForm) {
  // The cases cover whole numbers, which keep a ".0", negative zero, which keeps its sign, and
  // both sides of the change to exponents: 0.0001 stays fixed while 1e-5 does not.
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0.0"},      {-0.0f, "-0.0"},     {12.5f, "12.5"},  {0.1f, "0.1"},
      {100.0f, "100.0"},  {-257.6f, "-257.6"}, {1e-5f, "1e-05"}, {16777216.0f, "1.6777216e+07"},
      {0.0001f, "0.0001"}};
  for (const auto& [value, text] : cases)
    EXPECT_EQ(shortestFloatText(value), text);
}

TEST(TransformDebug, LinesNameSourcePlateOffsetAndPositions) {
  TransformDebugEntry entry{12,           TransformSource::buildOnly,
                            {1.5f, 2, 3}, std::nullopt,
                            std::nullopt, {0, 0},
                            std::nullopt, std::nullopt};
  // The second argument asks for the verbose line as well. Without a final transform finalPos
  // still prints as zeros, and only the verbose "final=nil" tells that apart from a real position
  // at the origin.
  EXPECT_EQ(transformDebugLines(entry, true),
            (std::vector<std::string>{
                "[3mf-debug] object=12 source=buildOnly plate=nil offset=(0.0, 0.0) "
                "itemPos=(1.5, 2.0, 3.0) finalPos=(0.0, 0.0, 0.0)",
                "[3mf-debug][verbose] object=12 itemRot=nil assembleRot=nil final=nil"}));
  entry.plateID = 2;
  entry.plateOffset = {-10, 0.5f};
  entry.source = TransformSource::buildOnlyWithAssembleMetadata;
  glm::mat4 final(1.0f);
  // glm matrices are indexed by column, so column 3 holds the translation, which is expected back
  // as finalPos (7.0, 8.0, 9.0).
  final[3] = glm::vec4(7, 8, 9, 1);
  entry.finalTransform = final;
  EXPECT_EQ(transformDebugLines(entry, false),
            (std::vector<std::string>{
                "[3mf-debug] object=12 source=buildOnlyWithAssembleMetadata plate=2 "
                "offset=(-10.0, 0.5) itemPos=(1.5, 2.0, 3.0) finalPos=(7.0, 8.0, 9.0)"}));
}

TEST(TransformDebug, LoadAddsLabelsAndPrintsOneLineAndOneVerboseLinePerObject) {
  // Fatal assertions, because with a switch off the line checks below would fail for a misleading
  // reason.
  ASSERT_TRUE(debugTransformsEnabled());
  ASSERT_TRUE(debugVerboseEnabled());
  ::testing::internal::CaptureStdout();
  const SceneLoadResult result = ThreeMFSceneBuilder::loadScene(
      testing::bambuProjectPackage().shared(), ColorMode::objectColor, ThreeMFColors());
  std::istringstream printed(::testing::internal::GetCapturedStdout());
  std::vector<std::string> debugLines;
  for (std::string line; std::getline(printed, line);) {
    // Keeps lines that start with the prefix, verbose ones included, and ignores anything else
    // printed during loading.
    if (line.rfind("[3mf-debug]", 0) == 0) debugLines.push_back(line);
  }
  // Three objects with two lines each: even indices hold the plain lines, odd ones the verbose
  // lines, for objects 2, 4 and 6.
  ASSERT_EQ(debugLines.size(), 6u);
  EXPECT_EQ(debugLines[0].rfind("[3mf-debug] object=2 source=buildOnlyWithAssembleMetadata plate=1 "
                                "offset=(",
                                0),
            0u)
      << debugLines[0];
  // Searched for separately because the plate offset printed before it is not pinned by this test.
  EXPECT_NE(debugLines[0].find(" itemPos=(100.0, 100.0, 5.0) finalPos=("), std::string::npos);
  // The item rotation is the identity and the assemble rotation a quarter turn about z. The check
  // stops at the opening brackets of the final matrix, so its values are left open.
  EXPECT_EQ(debugLines[1].rfind("[3mf-debug][verbose] object=2 itemRot=[[1.000,0.000,0.000],"
                                "[0.000,1.000,0.000],[0.000,0.000,1.000]] assembleRot=[[0.000,"
                                "1.000,0.000],[-1.000,0.000,0.000],[0.000,0.000,1.000]] final=[[",
                                0),
            0u)
      << debugLines[1];
  EXPECT_EQ(debugLines[2].rfind("[3mf-debug] object=4 source=buildOnly plate=2 ", 0), 0u)
      << "an identity assemble transform counts as none";
  EXPECT_EQ(debugLines[4].rfind("[3mf-debug] object=6 source=buildOnly plate=3 ", 0), 0u);
  EXPECT_NE(debugLines[5].find("assembleRot=nil"), std::string::npos);

  // Components, the plates, then one label per object in id order.
  const scene::Node& container = *result.scene->rootNode()->childNodes().at(0);
  // The labels come last, at indices 5 to 7; the five nodes before them are components and plates.
  ASSERT_EQ(container.childNodes().size(), 8u);
  const auto labelColour = [&](std::size_t i) {
    return *container.childNodes()[i]->geometry()->firstMaterial()->emission.color();
  };
  // Green goes with object 2, whose source has assemble metadata, and orange with the two
  // buildOnly objects.
  EXPECT_EQ(labelColour(5), kSystemGreen);
  EXPECT_EQ(labelColour(6), kSystemOrange);
  EXPECT_EQ(labelColour(7), kSystemOrange);
  // Object 2's label stands 1.5 above its item position, moved with the plate like its parts.
  const scene::Vec3 label = container.childNodes()[5]->position();
  const scene::Vec3 part = container.childNodes()[0]->position();
  // Comparing with a part of the same object cancels the plate offset, which both share. Height is
  // compared with a fixed number instead: the item's z of 5 plus 1.5 gives 6.5.
  EXPECT_NEAR(label.x, part.x + 6, 1e-3);
  EXPECT_NEAR(label.y, part.y, 1e-3);
  EXPECT_NEAR(label.z, 5 + 1.5, 1e-5);
  EXPECT_FALSE(container.childNodes()[5]->geometry()->elements().empty()) << "the text has glyphs";
}

}  // namespace
}  // namespace vf::threemf
