#include "platform/update/updater_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/platform/update/feed_samples.h"
#include "tests/platform/update/loopback_http_server.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace vf::update;
using vf::testing::fileURLText;
using vf::update::testing::appcast;
using vf::update::testing::CannedResponse;
using vf::update::testing::LoopbackHttpServer;
using vf::update::testing::release;
using TempDir = vf::testing::TempFolder;

constexpr auto patience = std::chrono::seconds(30);  // a bound for a stuck test only

const AppVersion running{"1.2", "12"};

// Collects what a controller reports, from whichever thread reports it.
class Recorder {
 public:
  UpdaterController::ResultHandler handler() {
    return [this](const UpdateCheckResult& result) {
      std::lock_guard lock(mutex_);
      results_.push_back(result);
      threads_.push_back(std::this_thread::get_id());
      changed_.notify_all();
    };
  }
  std::function<void()> changeHandler(const UpdaterController& controller) {
    return [this, &controller] {
      bool canCheck = controller.canCheckForUpdates();
      std::lock_guard lock(mutex_);
      canCheckSeen_.push_back(canCheck);
      changed_.notify_all();
    };
  }
  // The first result, waiting for it when needed.
  UpdateCheckResult waitForResult() {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, patience, [this] { return !results_.empty(); })) {
      ADD_FAILURE() << "no result arrived";
      return CheckFailed{"no result"};
    }
    return results_.front();
  }
  // Waits until a change notification reported `value`.
  bool waitForCanCheck(bool value) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patience, [&] {
      return std::find(canCheckSeen_.begin(), canCheckSeen_.end(), value) != canCheckSeen_.end();
    });
  }
  void forgetCanCheck() {
    std::lock_guard lock(mutex_);
    canCheckSeen_.clear();
  }
  std::size_t resultCount() {
    std::lock_guard lock(mutex_);
    return results_.size();
  }
  std::thread::id resultThread() {
    std::lock_guard lock(mutex_);
    return threads_.empty() ? std::thread::id() : threads_.front();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<UpdateCheckResult> results_;
  std::vector<std::thread::id> threads_;
  std::vector<bool> canCheckSeen_;
};

UpdateCheckResult checkOnce(UpdaterController& controller) {
  Recorder recorder;
  controller.start();
  EXPECT_TRUE(controller.checkForUpdates(recorder.handler()));
  return recorder.waitForResult();
}

TEST(UpdaterControllerTest, CannotCheckBeforeStart) {
  UpdaterController controller(running, "http://127.0.0.1:9/appcast.xml");
  Recorder recorder;
  EXPECT_FALSE(controller.canCheckForUpdates());
  EXPECT_FALSE(controller.checkForUpdates(recorder.handler()));
  EXPECT_EQ(recorder.resultCount(), 0u);
}

TEST(UpdaterControllerTest, WithoutAFeedAnswersNotConfiguredAtOnce) {
  for (std::optional<std::string> setting :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("  \n")}) {
    UpdaterController controller(running, setting);
    controller.start();
    EXPECT_TRUE(controller.canCheckForUpdates());
    Recorder recorder;
    ASSERT_TRUE(controller.checkForUpdates(recorder.handler()));
    ASSERT_EQ(recorder.resultCount(), 1u);  // delivered before checkForUpdates returned
    EXPECT_TRUE(recorder.waitForResult().isNotConfigured());
    EXPECT_EQ(recorder.resultThread(), std::this_thread::get_id());
  }
}

TEST(UpdaterControllerTest, RefusedAddressFailsEveryCheckAtOnce) {
  // Only strings: the refused addresses are never contacted.
  for (const char* url :
       {"http://updates.example.com/appcast.xml", "ftp://127.0.0.1/appcast.xml"}) {
    UpdaterController controller(running, url);
    controller.start();
    ASSERT_TRUE(controller.configurationProblem()) << url;
    EXPECT_TRUE(controller.canCheckForUpdates());
    Recorder recorder;
    ASSERT_TRUE(controller.checkForUpdates(recorder.handler()));
    ASSERT_EQ(recorder.resultCount(), 1u);
    UpdateCheckResult result = recorder.waitForResult();
    const CheckFailed* failed = result.failed();
    ASSERT_TRUE(failed) << url;
    EXPECT_NE(failed->message.find("is not allowed"), std::string::npos) << failed->message;
  }
}

TEST(UpdaterControllerTest, ChecksFileFeeds) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string feed;
    UpdateCheckResult expected;
  };
  const Case cases[] = {
      {"newer", appcast(release("1.1", "11") + release("1.3", "13", "<p>Faster.</p>")),
       UpdateAvailable{"1.3", "13", "Vistaform 1.3", "https://vistaform.example/download", "",
                       "Faster."}},
      {"same", appcast(release("1.2", "12")), UpToDate{"1.2"}},
      {"malformed", "<rss><channel>",
       CheckFailed{"The update feed is not well-formed XML: no element "
                   "found (line 1, column 14)."}},
  };
  for (const Case& c : cases) {
    auto path = dir.writeFile(std::string(c.name) + ".xml", c.feed);
    UpdaterController controller(running, fileURLText(path));
    EXPECT_EQ(checkOnce(controller), c.expected) << c.name;
  }
}

TEST(UpdaterControllerTest, ChecksOnItsOwnThreadOverHttp) {
  LoopbackHttpServer server;
  server.route("/appcast.xml", {200, {}, appcast(release("2.0", "20"))});
  server.route("/gone", {404, {}, ""});

  UpdaterController controller(running, server.url("/appcast.xml"));
  Recorder recorder;
  controller.start();
  ASSERT_TRUE(controller.checkForUpdates(recorder.handler()));
  UpdateCheckResult found = recorder.waitForResult();
  const UpdateAvailable* update = found.updateAvailable();
  ASSERT_TRUE(update);
  EXPECT_EQ(update->shortVersion, "2.0");
  EXPECT_NE(recorder.resultThread(), std::this_thread::get_id());
  EXPECT_EQ(server.requests().at(0).headers.at("user-agent"), "Vistaform/1.2");

  UpdaterController missing(running, server.url("/gone"));
  UpdateCheckResult result = checkOnce(missing);
  const CheckFailed* failed = result.failed();
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message, "The update server answered with HTTP status 404.");
}

TEST(UpdaterControllerTest, CannotCheckWhileACheckIsInFlight) {
  LoopbackHttpServer server;
  CannedResponse held{200, {}, appcast(release("1.2", "12"))};
  held.heldUntilReleased = true;
  server.route("/appcast.xml", held);

  UpdaterController controller(running, server.url("/appcast.xml"));
  Recorder recorder;
  controller.setCanCheckForUpdatesChanged(recorder.changeHandler(controller));
  controller.start();
  ASSERT_TRUE(recorder.waitForCanCheck(true));

  bool canCheckInHandler = false;
  ASSERT_TRUE(controller.checkForUpdates([&](const UpdateCheckResult& result) {
    canCheckInHandler = controller.canCheckForUpdates();
    recorder.handler()(result);
  }));
  EXPECT_FALSE(controller.canCheckForUpdates());
  EXPECT_TRUE(recorder.waitForCanCheck(false));
  ASSERT_TRUE(server.waitForRequests(1));
  Recorder second;
  EXPECT_FALSE(controller.checkForUpdates(second.handler()));  // one check at a time

  server.release();
  EXPECT_TRUE(recorder.waitForResult().upToDate());
  EXPECT_TRUE(canCheckInHandler);
  EXPECT_TRUE(controller.canCheckForUpdates());
  EXPECT_EQ(second.resultCount(), 0u);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(UpdaterControllerTest, HandlerMayStartTheNextCheck) {
  TempDir dir;
  UpdaterController controller(
      running, fileURLText(dir.writeFile("feed.xml", appcast(release("1.2", "12")))));
  Recorder second;
  bool restarted = false;
  controller.start();
  ASSERT_TRUE(controller.checkForUpdates(
      [&](const UpdateCheckResult&) { restarted = controller.checkForUpdates(second.handler()); }));
  EXPECT_TRUE(second.waitForResult().upToDate());
  EXPECT_TRUE(restarted);
}

TEST(UpdaterControllerTest, CancelledCheckReportsNothing) {
  LoopbackHttpServer server;
  CannedResponse held{200, {}, appcast(release("9.0", "90"))};
  held.heldUntilReleased = true;
  server.route("/appcast.xml", held);

  UpdaterController controller(running, server.url("/appcast.xml"));
  Recorder recorder;
  controller.setCanCheckForUpdatesChanged(recorder.changeHandler(controller));
  controller.start();
  ASSERT_TRUE(controller.checkForUpdates(recorder.handler()));
  ASSERT_TRUE(server.waitForRequests(1));
  recorder.forgetCanCheck();
  controller.cancel();
  ASSERT_TRUE(recorder.waitForCanCheck(true));  // the check wound down without an answer
  EXPECT_EQ(recorder.resultCount(), 0u);
  EXPECT_TRUE(controller.canCheckForUpdates());
}

TEST(UpdaterControllerTest, DestroyingEndsACheckInFlight) {
  LoopbackHttpServer server;
  CannedResponse held{200, {}, appcast(release("9.0", "90"))};
  held.heldUntilReleased = true;
  server.route("/appcast.xml", held);
  Recorder recorder;
  {
    UpdaterController controller(running, server.url("/appcast.xml"));
    controller.start();
    ASSERT_TRUE(controller.checkForUpdates(recorder.handler()));
    ASSERT_TRUE(server.waitForRequests(1));
  }
  EXPECT_EQ(recorder.resultCount(), 0u);
}

}  // namespace
