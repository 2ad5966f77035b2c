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
#include "ui/load_result_queue.h"
#include "ui/qt_main_queue.h"

namespace {

std::filesystem::path privateHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vf-app-home-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

class AppTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    home_ = privateHome();
    for (const char* folder : {"config", "data", "runtime", "cache"})
      std::filesystem::create_directories(home_ / folder);
    ::chmod((home_ / "runtime").c_str(), 0700);
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home_ / "runtime").c_str(), 1);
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
    vf::shutDownLoadResultQueue();
    vf::concurrency::MainQueue::setShared(nullptr);
    mainQueue_.reset();
    application_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

 private:
  std::filesystem::path home_;
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<vf::QtMainQueue> mainQueue_;
};

[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppTestEnvironment);

}  // namespace
