// The test program's own home: before Qt starts, HOME and the XDG folders point into a
// temporary folder, so no test can read or write the user's settings, recent files or sockets.
// Then the QApplication the widget tests need, Qt's own file dialogs, and the GUI thread's
// main queue.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLocale>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app_resources.h"
#include "platform/concurrency/background_pool.h"
#include "tests/support/temp_folder.h"
#include "ui/load_result_queue.h"
#include "ui/qt_main_queue.h"

namespace {

class AppTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    home_ = std::make_unique<vf::testing::TempFolder>();
    const std::filesystem::path& home = home_->path();
    for (const char* folder : {"config", "data", "runtime", "cache"})
      std::filesystem::create_directories(home / folder);
    ::chmod((home / "runtime").c_str(), 0700);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    application_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    vf::app::configureApplicationIdentity();
    mainQueue_ = std::make_unique<vf::QtMainQueue>();
    vf::concurrency::MainQueue::setShared(mainQueue_.get());
  }
  void TearDown() override {
    // Loads the tests released end first: a job still posting when the process exits would
    // meet queues its exit handlers already took down.
    vf::concurrency::waitForBackgroundWork(std::chrono::seconds(10));
    vf::shutDownLoadResultQueue();
    vf::concurrency::MainQueue::setShared(nullptr);
    mainQueue_.reset();
    application_.reset();
    home_.reset();
  }

 private:
  std::unique_ptr<vf::testing::TempFolder> home_;
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<vf::QtMainQueue> mainQueue_;
};

[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppTestEnvironment);

}  // namespace
