/*
 * Looks up the work area for pairs of machine and mode, through listed modes, the machine's own
 * fallback and the general default, then repeats one lookup from eight threads at once.
 */
#include "core/laser/work_area.h"

#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace vf {
namespace {

TEST(WorkArea, ByMachineAndMode) {
  struct Case {
    std::string_view machine;
    std::optional<std::string_view> mode;
    Size expected;
  };
  // The two fallbacks differ: "P2S" with a mode in the wrong case still gets its own 600 x 300,
  // while "P2S " with a trailing space is an unknown machine and gets 319 x 319.
  const Case cases[] = {
      {"P2S", "LASER_CONVEYOR_FEEDER", {600, 3200}},
      {"P2S", "FREE_PLANE", {500, 250}},
      {"P2", "LASER_CYLINDER", {625, 500}},
      {"D1_PRO", std::nullopt, {410, 400}},
      {"F1", "LASER_PLANE", {115, 115}},
      // No mode, or one the machine does not list: its LASER_PLANE area.
      {"S1", std::nullopt, {498, 319}},
      {"S1", "LASER_CYLINDER", {498, 319}},
      {"S1", "LASER_CONVEYOR_FEEDER", {498, 3200}},
      {"M1_ULTRA", "", {380, 300}},
      {"GS004-CLASS-4", "INNER_LASER", {200, 200}},
      {"GS009-CLASS-4", "LASER_CYLINDER", {200, 375}},
      {"P3", "LASER_CYLINDER_ROLLER", {915, 800}},
      {"P3", "LASER_CONVEYOR_FEEDER", {610, 3000}},
      {"P3", "LIFTING_PLATFORM_PROCESS", {915, 458}},
      // P3 has no LASER_PLANE: the default.
      {"P3", std::nullopt, {319, 319}},
      {"P3", "LASER_PLANE", {319, 319}},
      // Identifiers are exact.
      {"p2s", "LASER_PLANE", {319, 319}},
      {"", std::nullopt, {319, 319}},
      {"X9", "LASER_CONVEYOR_FEEDER", {319, 319}},
      {"P2S ", "LASER_PLANE", {319, 319}},
      {"P2S", "laser_conveyor_feeder", {600, 300}},
  };
  for (const Case& c : cases) {
    // The "(none)" keeps a missing mode apart from an empty one in the failure output.
    SCOPED_TRACE(std::string(c.machine) + " " + std::string(c.mode.value_or("(none)")));
    EXPECT_EQ(workArea(c.machine, c.mode), c.expected);
  }
}

TEST(WorkArea, FirstLookupsFromSeveralThreadsAgree) {
  std::vector<Size> results(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i) {
    // The vector already has its full size, so each thread writes its own element and nothing
    // reallocates. The index is captured by value because the loop goes on changing it.
    threads.emplace_back([&results, i] { results[i] = workArea("D1", "LASER_PLANE"); });
  }
  // The results may be read only after every thread has been joined.
  for (auto& thread : threads)
    thread.join();
  for (const auto& size : results)
    EXPECT_EQ(size, (Size{410, 400}));
}

}  // namespace
}  // namespace vf
