/*
 * Captures standard error and checks the exact lines that loggers and signposters write there.
 * Debug output and tracing hang on process-wide switches, so tests that depend on one set it
 * themselves and turn it off again. Reading the captured text also ends the capture, so each phase
 * starts a new one. Where threads, ids or timings make the text vary, patterns take the place of
 * fixed strings.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/logger.h"
#include "platform/log/signposter.h"
#include "tests/support/text_lines.h"

namespace vf::log {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

using vf::testing::linesOf;

TEST(Logger, OneLinePerMessageWithSubsystemCategoryAndLevel) {
  setDebugLogging(false);
  const Logger logger("com.tallowbrook.vistaform", "XSFileLoader");
  CaptureStderr();
  logger.debug("hidden");
  logger.info("opened");
  logger.notice("cover missing");
  logger.error("chunk 3 skipped");
  // Line breaks inside a message are written as the visible escapes \n and \r, so one message
  // cannot pass for several lines.
  logger.fault("two\nlines\r");
  const std::string out = GetCapturedStderr();
  EXPECT_EQ(out,
            "[com.tallowbrook.vistaform:XSFileLoader] info: opened\n"
            "[com.tallowbrook.vistaform:XSFileLoader] notice: cover missing\n"
            "[com.tallowbrook.vistaform:XSFileLoader] error: chunk 3 skipped\n"
            "[com.tallowbrook.vistaform:XSFileLoader] fault: two\\nlines\\r\n");
}

TEST(Logger, DebugLinesOnlyWhenSwitchedOn) {
  // Built before the switch is turned on, so the logger must look at it for each message and not
  // keep its state from construction.
  const Logger logger("s", "c");
  setDebugLogging(true);
  CaptureStderr();
  logger.debug("visible");
  EXPECT_EQ(GetCapturedStderr(), "[s:c] debug: visible\n");
  setDebugLogging(false);
  CaptureStderr();
  logger.debug("hidden");
  EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(Logger, LinesOfManyThreadsStayWhole) {
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  const std::string filler(300, 'x');
  CaptureStderr();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop changes it while the thread runs; filler may be a reference
    // because it outlives the joins below.
    threads.emplace_back([t, &filler] {
      const Logger logger("s", "thread" + std::to_string(t));
      for (int i = 0; i < kLines; ++i)
        logger.info(std::to_string(i) + filler);
    });
  }
  // All threads must have finished before the capture is read, or lines would be missing.
  for (std::thread& thread : threads)
    thread.join();
  const std::vector<std::string> lines = linesOf(GetCapturedStderr());
  // 8 × 200 = 1600 lines. Their order is not checked, as threads may interleave freely.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  const std::regex whole(R"(\[s:thread[0-7]\] info: [0-9]+x{300})");
  for (const std::string& line : lines)
    ASSERT_TRUE(std::regex_match(line, whole)) << line;
}

TEST(Signposter, TraceLinesOnlyWhenTracing) {
  const Signposter signposter("com.tallowbrook.Vistaform", "SceneBuilder");
  setTracing(false);
  CaptureStderr();
  { const auto quiet = signposter.interval("loadScene"); }
  EXPECT_EQ(GetCapturedStderr(), "");

  setTracing(true);
  CaptureStderr();
  {
    auto outer = signposter.interval("loadScene");
    auto inner = signposter.interval("sceneNodeBuild");
    inner.end();
    inner.end();  // a second end is an error, not a second timing
    // The move hands over the running interval, so only moved writes an end line when the block
    // closes.
    auto moved = std::move(outer);
    EXPECT_FALSE(outer.isActive());  // NOLINT(bugprone-use-after-move): checks the move
    EXPECT_TRUE(moved.isActive());
  }
  // Tracing goes off only after the block, since the last end line is written by the destructor at
  // its close.
  setTracing(false);
  const std::vector<std::string> lines = linesOf(GetCapturedStderr());
  // Two begins, the inner end, the error for ending it twice, and the outer end make five.
  ASSERT_EQ(lines.size(), 5u);
  const std::string prefix = R"(\[com\.tallowbrook\.Vistaform:SceneBuilder\] trace: )";
  const std::regex begin(prefix + R"(begin (\w+) #(\d+))");
  const std::regex end(prefix + R"(end (\w+) #(\d+) \d+\.\d{3} ms)");
  std::smatch outerBegin, innerBegin, innerEnd, outerEnd;
  ASSERT_TRUE(std::regex_match(lines[0], outerBegin, begin)) << lines[0];
  ASSERT_TRUE(std::regex_match(lines[1], innerBegin, begin)) << lines[1];
  ASSERT_TRUE(std::regex_match(lines[2], innerEnd, end)) << lines[2];
  std::smatch again;
  ASSERT_TRUE(std::regex_match(
      lines[3], again, std::regex(prefix + R"(end (\w+) #(\d+) \[Error\] Interval already ended)")))
      << lines[3];
  EXPECT_EQ(again[2], innerBegin[2]);
  ASSERT_TRUE(std::regex_match(lines[4], outerEnd, end)) << lines[4];
  EXPECT_EQ(outerBegin[1], "loadScene");
  EXPECT_EQ(innerEnd[1], "sceneNodeBuild");
  EXPECT_EQ(innerBegin[2], innerEnd[2]);  // ids pair the lines of overlapping intervals
  EXPECT_EQ(outerBegin[2], outerEnd[2]);
  EXPECT_NE(outerBegin[2], innerBegin[2]);
}

}  // namespace
}  // namespace vf::log
