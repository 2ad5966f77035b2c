// vistaform [FILE|URL]...: the desktop application. Files and "vistaform://" URLs open in the
// instance already running for this user when there is one.

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/app_resources.h"
#include "app/app_settings.h"
#include "app/single_instance.h"
#include "app/url_routing.h"
#include "app/vistaform_app.h"
#include "ui/load_result_queue.h"
#include "ui/qt_main_queue.h"
#include "ui/stall_trace.h"

namespace {

constexpr char kUsage[] =
    "usage: vistaform [FILE|URL]...\n"
    "Opens 3MF, STL, OBJ, DXF, ASC, PLY, XCS and XS files, each in its own window.\n";

// When `exitNow` is set, main returns `status` before it looks for another instance or opens a
// window.
struct CommandLine {
  QStringList urls;
  bool exitNow = false;
  int status = 0;
};

// The loop starts at 1 because argument 0 is the program's name. After "--" each argument is taken
// as a file or URL, so "-- --help" tries to open a file called "--help" and prints no usage.
CommandLine parseCommandLine(const QStringList& arguments) {
  CommandLine line;
  const std::filesystem::path workingDirectory = QDir::currentPath().toStdString();
  bool optionsEnded = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const std::string argument = arguments[i].toStdString();
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      std::fputs(kUsage, stdout);
      line.exitNow = true;
      return line;
    }
    if (!optionsEnded && argument == "--version") {
      std::printf("Vistaform %s (%s)\n", VISTAFORM_SHORT_VERSION, VISTAFORM_BUILD_VERSION);
      line.exitNow = true;
      return line;
    }
    // The size test lets a lone "-" through as an ordinary argument. "-x" ends the run with status
    // 2.
    if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
      std::fprintf(stderr, "vistaform: unknown option %s\n%s", argument.c_str(), kUsage);
      line.exitNow = true;
      line.status = 2;
      return line;
    }
    const std::string url = vf::app::urlTextFromArgument(argument, workingDirectory);
    if (url.empty()) {
      std::fprintf(stderr, "vistaform: not opening %s: only files and vistaform:// URLs open\n",
                   argument.c_str());
      // A refused argument costs only itself, and the others still open. If each one is refused,
      // the list is empty and the launch goes on without URLs.
      continue;
    }
    line.urls << QString::fromStdString(url);
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  vf::app::configureApplicationIdentity();
  vf::traceEventLoopStalls(application);

  // This must follow the QApplication constructor, which takes the options Qt itself understands
  // out of the arguments. Otherwise they would be refused here as unknown.
  const CommandLine line = parseCommandLine(QCoreApplication::arguments());
  if (line.exitNow) return line.status;

  // Declared outside the block below, so the listener outlives the app it is connected to. It
  // stays null when there is no usable socket path, and the application then runs alone.
  std::unique_ptr<vf::app::SingleInstance> instance;
  if (const auto socket = vf::app::defaultInstanceSocketPath()) {
    instance = std::make_unique<vf::app::SingleInstance>(*socket);
    if (instance->claim(line.urls) == vf::app::SingleInstance::Role::forwarded) return 0;
  }

  vf::QtMainQueue mainQueue;
  vf::concurrency::MainQueue::setShared(&mainQueue);
  const std::unique_ptr<QSettings> settings = vf::app::makeUserSettings();
  int status = 0;
  {
    // The block ends the app and its environment before the load queue is shut down and the shared
    // main queue is unset. `settings` is declared outside because the environment holds only a
    // plain pointer to it.
    vf::app::AppEnvironment environment;
    environment.settings = settings.get();
    vf::app::VistaformApp app(std::move(environment));
    if (instance) {
      // Connected before launch and the event loop, so URLs sent by another launch in the meantime
      // find a receiver.
      QObject::connect(instance.get(), &vf::app::SingleInstance::urlsReceived, &app,
                       &vf::app::VistaformApp::handleForwardedURLs);
    }
    app.launch(line.urls);
    status = QApplication::exec();
  }
  // Loads still running post their outcomes nowhere from now on.
  vf::shutDownLoadResultQueue();
  vf::concurrency::MainQueue::setShared(nullptr);
  return status;
}
