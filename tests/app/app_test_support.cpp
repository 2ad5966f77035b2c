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
namespace {

void appendFloat(std::string& out, float value) {
  char bytes[4];
  std::memcpy(bytes, &value, 4);
  out.append(bytes, 4);
}

void appendUint32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string binarySTL(const std::vector<std::array<float, 9>>& triangles) {
  std::string out(80, ' ');
  out.replace(0, 6, "binary");
  appendUint32(out, std::uint32_t(triangles.size()));
  for (const auto& triangle : triangles) {
    for (int i = 0; i < 3; ++i)
      appendFloat(out, 0);  // normal: left to the reader
    for (float coordinate : triangle)
      appendFloat(out, coordinate);
    out.append(2, '\0');
  }
  return out;
}

}  // namespace

// --- TempFolder

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vf-app-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(const std::string& name, std::string_view bytes) const {
  const std::filesystem::path file = path_ / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return file;
}

std::string tetrahedronSTL() {
  return binarySTL({{0, 0, 0, 1, 0, 0, 0, 1, 0},
                    {0, 0, 0, 0, 0, 1, 1, 0, 0},
                    {0, 0, 0, 0, 1, 0, 0, 0, 1},
                    {1, 0, 0, 0, 0, 1, 0, 1, 0}});
}

std::string emptySTL() {
  return binarySTL({});
}

// --- TestSettings

TestSettings::TestSettings()
    : file_(folder_.path() / "Vistaform.conf"),
      settings_(std::make_unique<QSettings>(QString::fromStdString(file_.string()),
                                            QSettings::IniFormat)) {}

std::unique_ptr<QSettings> TestSettings::reopen() const {
  settings_->sync();
  return std::make_unique<QSettings>(QString::fromStdString(file_.string()), QSettings::IniFormat);
}

// --- FakeFileDialogs

void FakeFileDialogs::choose(std::vector<Url> urls) {
  FilesChosen done = std::move(fileRequests.front());
  fileRequests.pop_front();
  done(std::move(urls));
}

void FakeFileDialogs::cancel() {
  FilesChosen done = std::move(fileRequests.front());
  fileRequests.pop_front();
  done(std::nullopt);
}

// --- TestApp

TestApp::TestApp(ContentLoadServices load, std::optional<std::string> feed, BundleInfo bundle) {
  make(std::move(load), std::move(feed), std::move(bundle));
}

void TestApp::make(ContentLoadServices load, std::optional<std::string> feed, BundleInfo bundle) {
  app.reset();
  spinEvents();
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
  QObject::connect(&app->delegate(), &AppDelegate::firstRunDecisionMade, app.get(),
                   [&decided] { decided = true; });
  app->launch(urls);
  return spinUntil([&] { return decided; });
}

TestApp::~TestApp() {
  app.reset();
  spinEvents();  // deferred deletions of closed windows
}

}  // namespace vf::app::testing
