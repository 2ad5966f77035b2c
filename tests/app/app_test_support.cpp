/*
 * Builds an application out of fakes and drives it for the tests. TestApp::make hands the
 * application pointers to TestApp's own members, and launch runs it until the first-run decision.
 * A file panel is just a stored callback, pending until choose or cancel answers it. The
 * application has to go before the members it points to.
 */
#include "tests/app/app_test_support.h"

#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "app/app_delegate.h"
#include "core/viewer/scene_error.h"
#include "platform/scene/scene.h"

namespace vf::app::testing {

// --- TestSettings

TestSettings::TestSettings()
    : file_(folder_.path() / "Vistaform.conf"),
      settings_(std::make_unique<QSettings>(QString::fromStdString(file_.string()),
                                            QSettings::IniFormat)) {}

std::unique_ptr<QSettings> TestSettings::reopen() const {
  // QSettings may delay its writes, so pending values are put into the file before a second object
  // opens it.
  settings_->sync();
  return std::make_unique<QSettings>(QString::fromStdString(file_.string()), QSettings::IniFormat);
}

// --- FakeFileDialogs

void FakeFileDialogs::choose(std::vector<Url> urls) {
  // The request leaves the queue before its callback runs, so a callback that asks for files again
  // adds a fresh one. At least one request must be pending.
  FilesChosen done = std::move(fileRequests.front());
  fileRequests.pop_front();
  done(std::move(urls));
}

void FakeFileDialogs::cancel() {
  FilesChosen done = std::move(fileRequests.front());
  fileRequests.pop_front();
  // No value means the panel was cancelled, which differs from an empty list.
  done(std::nullopt);
}

// --- TestApp

TestApp::TestApp(ContentLoadServices load, std::optional<std::string> feed, BundleInfo bundle) {
  make(std::move(load), std::move(feed), std::move(bundle));
}

void TestApp::make(ContentLoadServices load, std::optional<std::string> feed, BundleInfo bundle) {
  // The previous application and its deferred deletions finish before a new one takes over the
  // same settings and fakes.
  app.reset();
  spinEvents();
  // Without a feed the key is left alone, so a value seeded earlier survives.
  if (feed)
    settings.get().setValue(QString::fromLatin1(update::feedURLSettingKey),
                            QString::fromStdString(*feed));
  AppEnvironment environment;
  environment.settings = &settings.get();
  environment.bundle = std::move(bundle);
  environment.load = std::move(load);
  environment.sceneView = sceneViews.factory();
  environment.fileDialogs = &dialogs;
  environment.updatePresenter = &presenter;
  environment.recentFilesList = data.path() / "recently-used.xbel";
  app = std::make_unique<VistaformApp>(std::move(environment));
}

bool TestApp::launch(const QStringList& urls) {
  bool decided = false;
  // Connected before launching, so a decision made while launch is still running is caught too.
  QObject::connect(&app->delegate(), &AppDelegate::firstRunDecisionMade, app.get(),
                   [&decided] { decided = true; });
  app->launch(urls);
  return spinUntil([&] { return decided; });
}

TestApp::~TestApp() {
  // Reset by hand so that the events below run while the fakes still exist.
  app.reset();
  spinEvents();  // deferred deletions of closed windows
}

}  // namespace vf::app::testing
