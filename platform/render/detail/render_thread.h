#pragma once
// One thread that runs the jobs handed to it, in order, while their callers wait. The offscreen
// renderer keeps its EGL context current on this thread alone: a pool thread that took a
// snapshot would otherwise carry EGL state into the process's exit, where libEGL's and the
// driver's teardown race that thread's own end (double frees and crashes at exit).
//
// At exit (exit() or a return from main) a thread that is set up is stopped before the driver's
// own exit handlers run, letting the frame under way finish; a process that exits while a
// thread is still setting up ends at once instead (flushed, with its status), as quick_exit()
// would. quick_exit() and _exit() end the thread with the process.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace vf::render::detail {

class RenderThread {
 public:
  // Starts the thread; `tearDown` runs on it last, after the last job. Throws
  // RenderError::unavailable once the process is exiting.
  explicit RenderThread(std::function<void()> tearDown);
  // Stops the thread (see stop()).
  ~RenderThread();
  RenderThread(const RenderThread&) = delete;
  RenderThread& operator=(const RenderThread&) = delete;

  // Runs `job` on the thread and returns when it has, rethrowing what it threw. Throws
  // RenderError::unavailable without running it once the thread is stopping. Never call it
  // from a job.
  void run(const std::function<void()>& job);

  // Exit handlers run in reverse order of registration, and the GL driver and its shader
  // compiler register their own as they load and first compile: call this from a job after
  // each such step, so that the render threads' handler, registered again here, runs first.
  void registerExitHandler();
  // The thread is set up (driver loaded, a first frame drawn): from now on exit() stops it.
  // Registers the handler again too.
  void markReady();

  // Takes no jobs from now on: those not started fail as in run(), the running one finishes,
  // then tearDown runs and the thread ends. Returns when it has ended.
  void stop();

 private:
  struct Job {
    const std::function<void()>* work = nullptr;
    std::exception_ptr error;
    bool done = false;
  };

  void runJobs();

  std::function<void()> tearDown_;
  std::mutex mutex_;
  std::condition_variable jobsWaiting_;
  std::condition_variable jobDone_;
  std::deque<Job*> jobs_;
  bool stopping_ = false;
  bool ready_ = false;  // guarded by the registry of render threads
  std::thread thread_;
};

}  // namespace vf::render::detail
