// A process that took offscreen snapshots on pool threads, or is taking them, ends cleanly
// whichever way it ends: its exit status, no crash in the driver's or libEGL's teardown and no
// hang. Each way runs several times, as the faults it guards against were timing-dependent.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

extern char** environ;

namespace vf::render::test {
namespace {

// The child's wait status, or nothing when it had not ended within a minute (it is killed).
std::optional<int> runChild(const std::string& mode) {
  std::string program = OFFSCREEN_EXIT_CHILD;
  char* arguments[] = {program.data(), const_cast<char*>(mode.c_str()), nullptr};
  pid_t child = 0;
  if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0) {
    ADD_FAILURE() << "could not start " << program;
    return std::nullopt;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status;
}

std::string describe(const std::optional<int>& status) {
  if (!status) return "hung";
  if (WIFSIGNALED(*status)) return "killed by signal " + std::to_string(WTERMSIG(*status));
  return "exit status " + std::to_string(WEXITSTATUS(*status));
}

TEST(OffscreenExit, EndsCleanlyWhileOrAfterSnapshotsRunOnPoolThreads) {
  struct Case {
    const char* mode;
    int status;
  };
  const Case cases[] = {{"after", 0}, {"during", 0}, {"exit", 0}, {"quick", 0}, {"starting", 7}};
  constexpr int kRuns = 5;
  for (const Case& c : cases) {
    for (int run = 0; run < kRuns; ++run) {
      const auto status = runChild(c.mode);
      EXPECT_EQ(describe(status), "exit status " + std::to_string(c.status))
          << c.mode << ", run " << run + 1;
    }
  }
}

}  // namespace
}  // namespace vf::render::test
