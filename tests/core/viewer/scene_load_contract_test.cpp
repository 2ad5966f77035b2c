// The load contract: errors and their messages, the placeholder loader, and the stopwatch.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "core/viewer/model_file_loader.h"
#include "core/viewer/scene_error.h"
#include "core/viewer/timing.h"
#include "platform/text/number_parsing.h"

namespace vf {
namespace {

// The same sentence must come out of the error itself, of what() and of a bare exception_ptr, so
// that a handler knowing only the standard types still shows the right text. The debug name is
// separate and carries the case.
TEST(SceneErrorTest, MessagesAndEquality) {
  using C = SceneError::Case;
  const struct {
    C errorCase;
    const char* message;
    const char* debugName;
  } cases[] = {
      {C::notLocalFileURL, "Please provide a local file URL.", "SceneError.notLocalFileURL"},
      {C::unsupportedFileType, "This file type is not supported.",
       "SceneError.unsupportedFileType"},
      {C::noRenderableGeometry, "This file contains no renderable mesh geometry.",
       "SceneError.noRenderableGeometry"},
      {C::requiresDirectoryAccess,
       "This file references external resources that require folder access.",
       "SceneError.requiresDirectoryAccess"},
  };
  for (const auto& c : cases) {
    const SceneError error(c.errorCase);
    EXPECT_EQ(error.errorDescription(), c.message);
    EXPECT_EQ(error.localizedDescription(), c.message);
    EXPECT_STREQ(error.what(), c.message);
    EXPECT_EQ(error.debugName(), c.debugName);
    EXPECT_EQ(error, SceneError(c.errorCase));
    EXPECT_EQ(localizedDescription(std::make_exception_ptr(error)), c.message);
  }
  EXPECT_FALSE(SceneError(C::notLocalFileURL) == SceneError(C::unsupportedFileType));
}

TEST(MockModelFileLoaderTest, AnswersAnEmptySceneForAnyURL) {
  const auto loader = std::make_shared<MockModelFileLoader>();
  // One path need not exist and the other is not local, yet both succeed, because this loader does
  // not depend on what the address holds.
  for (const auto& url :
       {Url::fromLocalPath("/does/not/exist.mock"), *Url::parse("https://example.com/x")}) {
    auto result = loader->loadScene(url, ColorMode::fullColor, ThreeMFColors()).get();
    ASSERT_NE(result.scene, nullptr);
    EXPECT_TRUE(result.scene->rootNode()->childNodes().empty());
    ASSERT_NE(result.colorController, nullptr);
    EXPECT_TRUE(result.colorController->entries.empty());
    EXPECT_FALSE(result.fileInfo.has_value());
    EXPECT_FALSE(result.capabilities.has_value());
  }
}

TEST(ModelFileLoaderTest, LoadsRunOffTheCallingThreadAndCarryTheirErrors) {
  // Overrides only the synchronous loadSceneNow. The inherited loadScene runs it on another thread
  // and delivers its result, or its exception, through the future.
  struct Probe final : ModelFileLoader {
    // Mutable because loadSceneNow is const.
    mutable std::thread::id ranOn;
    SceneLoadResult loadSceneNow(const Url&, ColorMode, const ModelColors&) const override {
      ranOn = std::this_thread::get_id();
      throw SceneError(SceneError::Case::noRenderableGeometry);
    }
  };
  auto probe = std::make_shared<Probe>();
  auto future =
      probe->loadScene(Url::fromLocalPath("/x.stl"), ColorMode::objectColor, ThreeMFColors());
  // Rethrows what the load threw, and also waits for it to finish, so ranOn has been written
  // before it is read below.
  EXPECT_THROW(future.get(), SceneError);
  EXPECT_NE(probe->ranOn, std::this_thread::get_id());

  // A loader not owned by a shared_ptr works while it outlives the load.
  Probe local;
  // Calling get() within the same expression ends the load before local goes out of scope.
  EXPECT_THROW(
      local.loadScene(Url::fromLocalPath("/x.stl"), ColorMode::objectColor, ThreeMFColors()).get(),
      SceneError);
}

// Requires the whole captured text to be a single timing line and returns its number. The label
// goes into the pattern unescaped, so it must not contain regex characters. A result of -1 means
// no match or no number, which fails the comparisons with zero in the caller.
double secondsOf(const std::string& line, const std::string& label) {
  std::smatch match;
  const std::regex pattern(label + ": seconds=([0-9.e+-]+)s\n");
  EXPECT_TRUE(std::regex_match(line, match, pattern)) << line;
  // The expectation above does not leave the function, so a failed match has to be caught here
  // before group 1 is used.
  if (match.size() < 2) return -1;
  return text::parseDouble(match[1].str()).value_or(-1);
}

TEST(TimingTest, PrintsOneLineFromTheSameStart) {
  const Timing first("first");
  // Puts measurable time on the first watch, so its reading can be required to exceed zero. The
  // second starts afterwards and may read zero.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const Timing second("second");
  testing::internal::CaptureStdout();
  first.end();
  const auto a = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  second.end();
  const auto b = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  // Ending a watch does not stop it: a second call prints again, with a time at least as long.
  first.end();
  const auto c = testing::internal::GetCapturedStdout();

  const double firstElapsed = secondsOf(a, "first");
  EXPECT_GT(firstElapsed, 0);
  EXPECT_GE(secondsOf(b, "second"), 0);
  EXPECT_GE(secondsOf(c, "first"), firstElapsed);  // measured again from the same start
  EXPECT_EQ(first.label(), "first");
}

}  // namespace
}  // namespace vf
