/*
 * Runs update checks one at a time on a single worker thread that is created by the first check
 * needing the network. checkForUpdates() leaves the handler in job_ and wakes the worker, which
 * fetches, parses and weighs the feed, then reports back. mutex_ guards the flags, the job and the
 * change handler; cancelled_ is also atomic because the fetch reads it without the lock. Handlers
 * are called with the mutex released, so they may call back into the controller.
 */
#include "platform/update/updater_controller.h"

#include "platform/update/feed_address.h"
#include "platform/update/update_error.h"

namespace vf::update {

namespace {

std::string trimmed(const std::optional<std::string>& text) {
  if (!text) return {};
  constexpr std::string_view space = " \t\r\n";
  std::size_t first = text->find_first_not_of(space);
  if (first == std::string::npos) return {};
  std::size_t last = text->find_last_not_of(space);
  return text->substr(first, last - first + 1);
}

FetchOptions withUserAgent(FetchOptions options, const AppVersion& version) {
  options.userAgent = userAgentFor(version.shortVersion);
  return options;
}

}  // namespace

UpdaterController::UpdaterController(AppVersion currentVersion, std::optional<std::string> feedURL,
                                     FetchOptions options)
    : currentVersion_(std::move(currentVersion)),
      feedURL_(trimmed(feedURL)),
      fetcher_(withUserAgent(std::move(options), currentVersion_)) {}

UpdaterController::~UpdaterController() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so the worker cannot miss the wake-up between testing its condition and
    // going to sleep. The join comes after the lock is released, because the worker needs the
    // mutex to finish.
    stopping_ = true;
    cancelled_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void UpdaterController::start() {
  {
    std::lock_guard lock(mutex_);
    if (started_) return;
    started_ = true;
    if (!feedURL_.empty()) {
      try {
        // Called only for its exception; the address itself is used later by runCheck().
        checkedFeedAddress(feedURL_);
      } catch (const UpdateError& error) {
        configurationProblem_ = error.localizedDescription();
      }
    }
  }
  notifyCanCheckChanged();
}

bool UpdaterController::canCheckForUpdates() const {
  std::lock_guard lock(mutex_);
  return started_ && !inFlight_;
}

std::optional<std::string> UpdaterController::configurationProblem() const {
  std::lock_guard lock(mutex_);
  return configurationProblem_;
}

bool UpdaterController::checkForUpdates(ResultHandler onResult) {
  std::unique_lock lock(mutex_);
  if (!started_ || inFlight_ || stopping_) return false;
  if (feedURL_.empty() || configurationProblem_) {
    UpdateCheckResult answer = feedURL_.empty()
                                   ? UpdateCheckResult(NotConfigured{})
                                   : UpdateCheckResult(CheckFailed{*configurationProblem_});
    lock.unlock();
    if (onResult) onResult(answer);
    return true;
  }
  inFlight_ = true;
  // Clears what an earlier cancel() left behind, which would otherwise end this check at once.
  cancelled_ = false;
  job_ = std::move(onResult);
  if (!worker_.joinable()) worker_ = std::thread([this] { runWorker(); });
  lock.unlock();
  wake_.notify_one();
  notifyCanCheckChanged();
  return true;
}

void UpdaterController::cancel() {
  std::lock_guard lock(mutex_);
  // inFlight_ stays true until the worker has wound down, so a new check is refused until then.
  if (inFlight_) cancelled_ = true;
}

void UpdaterController::setCanCheckForUpdatesChanged(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  canCheckChanged_ = std::move(handler);
}

void UpdaterController::notifyCanCheckChanged() {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    handler = canCheckChanged_;
  }
  if (handler) handler();
}

// One thread for the controller's life, woken for each check, so a result handler may start
// the next check without waiting for its own thread to end.
void UpdaterController::runWorker() {
  for (;;) {
    ResultHandler onResult;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || job_; });
      if (stopping_) return;
      onResult = std::move(*job_);
      // Moving the handler out leaves the optional engaged; without the reset the wait would end
      // at once and run the check again.
      job_.reset();
    }
    std::optional<UpdateCheckResult> result = runCheck();
    bool deliver = false;
    {
      std::lock_guard lock(mutex_);
      inFlight_ = false;
      // Decided before any handler runs, since the change handler may start a new check and so
      // clear cancelled_. It also catches a cancel() that arrived while the feed was being parsed.
      deliver = result && !cancelled_ && !stopping_;
    }
    notifyCanCheckChanged();
    if (deliver && onResult) {
      try {
        onResult(*result);
      } catch (...) {
        // A handler's exception must not end the process from this thread; the check itself
        // is over either way.
      }
    }
  }
}

std::optional<UpdateCheckResult> UpdaterController::runCheck() {
  try {
    std::string feed = fetcher_.fetch(feedURL_, &cancelled_);
    // Catches a cancel that came too late for the transfer to notice.
    if (cancelled_) return std::nullopt;
    return evaluateAppcast(AppcastParser::parse(feed), currentVersion_);
  } catch (const UpdateError& error) {
    if (error.kind() == UpdateError::Kind::cancelled) return std::nullopt;
    return CheckFailed{error.localizedDescription()};
  } catch (...) {
    return CheckFailed{localizedDescription(std::current_exception())};
  }
}

}  // namespace vf::update
