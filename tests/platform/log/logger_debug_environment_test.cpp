// Runs with VISTAFORM_DEBUG=1 and nothing else set (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>

#include "platform/log/logger.h"
#include "platform/log/signposter.h"

namespace vf::log {
namespace {

TEST(LogEnvironment, DebugSwitchShowsDebugLinesOnly) {
  ::testing::internal::CaptureStderr();
  Logger("s", "c").debug("shown");
  { const auto interval = Signposter("s", "c").interval("step"); }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[s:c] debug: shown\n");
}

}  // namespace
}  // namespace vf::log
