// Runs with VISTAFORM_TRACE=1 and nothing else set (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>

#include "platform/log/logger.h"
#include "platform/log/signposter.h"

namespace vf::log {
namespace {

TEST(LogEnvironment, TraceSwitchShowsIntervalsOnly) {
  ::testing::internal::CaptureStderr();
  Logger("s", "c").debug("hidden");
  { const auto interval = Signposter("s", "c").interval("step"); }
  // The interval's block has closed by now, so its end line is already in the captured text.
  const std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.find("debug"), std::string::npos) << out;
  // A search from position 0 matches at the very start or fails, so nothing was printed before the
  // begin line.
  EXPECT_EQ(out.rfind("[s:c] trace: begin step #", 0), 0u) << out;
  EXPECT_NE(out.find("\n[s:c] trace: end step #"), std::string::npos) << out;
}

}  // namespace
}  // namespace vf::log
