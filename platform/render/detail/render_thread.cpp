#include "platform/render/detail/render_thread.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/render/render_error.h"

namespace vf::render::detail {
namespace {

RenderError exitingError() {
  return RenderError::unavailable("the process is exiting");
}

// The live render threads: set up, or still starting; and whether exit() has begun.
struct Registry {
  std::mutex mutex;
  bool exiting = false;
  std::vector<RenderThread*> ready;
  int starting = 0;
};

Registry& registry() {
  // Never destroyed: it is used from exit handlers.
  static Registry* const instance = new Registry;
  return *instance;
}

// Registered more than once (see registerExitHandler()); only the first call, the latest
// registration, has work left.
void endRenderThreadsAtExit(int status, void*) {
  Registry& all = registry();
  std::lock_guard lock(all.mutex);
  all.exiting = true;
  if (all.starting > 0) {
    // A thread still setting up runs driver code that neither finishes safely under the
    // driver's own exit handlers nor outlives the libraries' teardown: the process ends here,
    // as quick_exit() would, with what it wrote flushed.
    std::fflush(nullptr);
    std::_Exit(status);
  }
  for (RenderThread* thread : all.ready)
    thread->stop();
}

void registerHandler() {
  ::on_exit(endRenderThreadsAtExit, nullptr);
}

// Also registered before main: from its run on, no render thread starts.
[[maybe_unused]] const bool kEndsAtExit = (registerHandler(), true);

}  // namespace

RenderThread::RenderThread(std::function<void()> tearDown) : tearDown_(std::move(tearDown)) {
  Registry& all = registry();
  std::lock_guard lock(all.mutex);
  if (all.exiting) throw exitingError();
  thread_ = std::thread([this] { runJobs(); });
  ++all.starting;
}

void RenderThread::registerExitHandler() {
  registerHandler();
}

void RenderThread::markReady() {
  Registry& all = registry();
  std::lock_guard lock(all.mutex);
  if (ready_) return;
  ready_ = true;
  --all.starting;
  all.ready.push_back(this);
  registerHandler();
}

RenderThread::~RenderThread() {
  {
    Registry& all = registry();
    std::lock_guard lock(all.mutex);
    if (ready_) {
      std::erase(all.ready, this);
    } else {
      --all.starting;
    }
  }
  stop();
}

void RenderThread::run(const std::function<void()>& job) {
  Job waiting;
  waiting.work = &job;
  std::unique_lock lock(mutex_);
  if (stopping_) throw exitingError();
  jobs_.push_back(&waiting);
  jobsWaiting_.notify_one();
  jobDone_.wait(lock, [&] { return waiting.done; });
  if (waiting.error) std::rethrow_exception(waiting.error);
}

void RenderThread::stop() {
  std::thread ending;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (Job* job : jobs_) {
      job->error = std::make_exception_ptr(exitingError());
      job->done = true;
    }
    jobs_.clear();
    ending = std::move(thread_);
    jobsWaiting_.notify_all();
    jobDone_.notify_all();
  }
  if (ending.joinable()) ending.join();
}

void RenderThread::runJobs() {
  std::unique_lock lock(mutex_);
  for (;;) {
    jobsWaiting_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) break;  // stopping
    Job* job = jobs_.front();
    jobs_.pop_front();
    lock.unlock();
    try {
      (*job->work)();
    } catch (...) {
      job->error = std::current_exception();
    }
    lock.lock();
    job->done = true;
    jobDone_.notify_all();
  }
  lock.unlock();
  tearDown_();
}

}  // namespace vf::render::detail
