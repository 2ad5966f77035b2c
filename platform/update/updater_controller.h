#pragma once
// The application's updater: made at launch with the running version and the feed address
// from the settings, it checks a feed when asked and reports what it found. It only informs:
// nothing is downloaded but the feed, and nothing is installed, run or written to disk.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/update/feed_fetcher.h"
#include "platform/update/update_check.h"

namespace vf::update {

class UpdaterController {
 public:
  using ResultHandler = std::function<void(const UpdateCheckResult&)>;

  // `feedURL` is the address from the settings; none, or an empty one, means no feed is
  // configured (none is built in). The User-Agent of `options` is set from `currentVersion`.
  UpdaterController(AppVersion currentVersion, std::optional<std::string> feedURL,
                    FetchOptions options = {});
  // Cancels a check in flight and waits for its thread. Must not run inside a callback.
  ~UpdaterController();
  UpdaterController(const UpdaterController&) = delete;
  UpdaterController& operator=(const UpdaterController&) = delete;

  // Validates the feed address against the allow-list; checks are possible from now on.
  // Checks run only when asked: there is no schedule. Calling it again does nothing.
  void start();

  // True once started and while no check is in flight, also when no feed is configured or the
  // address was refused: a check then answers at once why it cannot run, which a greyed-out
  // menu item could not tell the user.
  bool canCheckForUpdates() const;

  // Starts a check unless one cannot start now (answers false; `onResult` is not called).
  // Without a feed, or with a refused address, `onResult` runs before this returns, on the
  // calling thread, with NotConfigured or CheckFailed. Otherwise the feed is read on the
  // updater's own thread and `onResult` runs there once, after canCheckForUpdates() turned
  // true again; the application posts it to its GUI thread.
  bool checkForUpdates(ResultHandler onResult);

  // Ends the check in flight, if any; its result is then never reported.
  void cancel();

  // Called, on any thread, whenever canCheckForUpdates() may have changed; the handler reads
  // the new value itself. It must not destroy the controller.
  void setCanCheckForUpdatesChanged(std::function<void()> handler);

  const AppVersion& currentVersion() const { return currentVersion_; }
  // The trimmed feed address; empty when none is configured.
  const std::string& feedURL() const { return feedURL_; }
  // Why start() refused the feed address, if it did.
  std::optional<std::string> configurationProblem() const;

 private:
  void runWorker();
  std::optional<UpdateCheckResult> runCheck();
  void notifyCanCheckChanged();

  const AppVersion currentVersion_;
  const std::string feedURL_;
  const FeedFetcher fetcher_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool started_ = false;
  bool inFlight_ = false;
  bool stopping_ = false;
  std::optional<std::string> configurationProblem_;
  std::optional<ResultHandler> job_;
  std::function<void()> canCheckChanged_;
  std::atomic<bool> cancelled_{false};
  std::thread worker_;
};

}  // namespace vf::update
