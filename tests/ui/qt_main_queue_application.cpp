// Makes the QApplication and installs the GUI thread's main queue once, before any test runs,
// for tests of models whose pool work posts its results back to the GUI thread.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <memory>

#include "platform/concurrency/background_pool.h"
#include "ui/load_result_queue.h"
#include "ui/qt_main_queue.h"

namespace {

class QtMainQueueEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "viewer_ui_tests";
    static char* argv[] = {name, nullptr};
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    application_ = std::make_unique<QApplication>(argc, argv);
    mainQueue_ = std::make_unique<vf::QtMainQueue>();
    vf::concurrency::MainQueue::setShared(mainQueue_.get());
  }
  void TearDown() override {
    // Loads still running when the tests end post nowhere.
    // Loads the tests released end first: a job still posting when the process exits would
    // meet queues its exit handlers already took down.
    vf::concurrency::waitForBackgroundWork(std::chrono::seconds(10));
    vf::shutDownLoadResultQueue();
    vf::concurrency::MainQueue::setShared(nullptr);
    mainQueue_.reset();
    application_.reset();
  }

 private:
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<vf::QtMainQueue> mainQueue_;
};

[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtMainQueueEnvironment);

}  // namespace
