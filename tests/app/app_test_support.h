#pragma once
// What the application tests share: a private home for every test program (temporary config,
// data and runtime folders), settings in a temporary INI file, and fakes for the Open panels,
// the loaders, the scene view and the update UI. Temporary folders and small model files come
// from the shared test support.

#include <QSettings>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/content_view.h"
#include "app/file_dialogs.h"
#include "app/update_commands.h"
#include "app/vistaform_app.h"
#include "core/viewer/model_file_loader.h"
#include "platform/url/url.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/content_test_support.h"

namespace vf::app::testing {

using vf::testing::emptySTL;
using vf::testing::tetrahedronSTL;
using vf::testing::TempFolder;

// Settings in an INI file of their own.
class TestSettings {
 public:
  TestSettings();
  QSettings& get() { return *settings_; }
  const std::filesystem::path& file() const { return file_; }
  // A second view of the same file, as a later launch would read it.
  std::unique_ptr<QSettings> reopen() const;

 private:
  TempFolder folder_;
  std::filesystem::path file_;
  std::unique_ptr<QSettings> settings_;
};

// Records every panel request; a test completes them by hand.
class FakeFileDialogs final : public FileDialogs {
 public:
  struct FolderRequest {
    QString message;
    QString prompt;
    std::optional<Url> startIn;
    FolderChosen done;
  };

  void chooseFiles(FilesChosen done) override { fileRequests.push_back(std::move(done)); }
  void chooseFolder(const QString& message, const QString& prompt,
                    const std::optional<Url>& startIn, FolderChosen done) override {
    folderRequests.push_back({message, prompt, startIn, std::move(done)});
  }

  // Completes the oldest open file request.
  void choose(std::vector<Url> urls);
  void cancel();

  std::deque<FilesChosen> fileRequests;
  std::vector<FolderRequest> folderRequests;
  int fileRequestCount() const { return int(fileRequests.size()); }
};

using vf::testing::CountingMainQueue;
using vf::testing::FakeSceneViews;
using vf::testing::GatedLoader;
using vf::testing::newCountingMainQueue;
using vf::testing::sceneResult;
using vf::testing::servicesWith;
using vf::testing::spinEvents;
using vf::testing::spinUntil;

// Records what the update UI would show.
class RecordingPresenter final : public UpdatePresenter {
 public:
  void showChecking(std::function<void()> cancel) override {
    ++checkingShown;
    cancelCheck = std::move(cancel);
  }
  void hideChecking() override { ++checkingHidden; }
  void present(const update::UpdateMessage& message) override { messages.push_back(message); }

  int checkingShown = 0;
  int checkingHidden = 0;
  std::function<void()> cancelCheck;
  std::vector<update::UpdateMessage> messages;
};

// An application made of fakes: test settings, fake panels and loaders, stand-in scene views,
// a recording update UI, a recent-files list in a temporary folder.
struct TestApp {
  explicit TestApp(ContentLoadServices load = {}, std::optional<std::string> feed = std::nullopt,
                   BundleInfo bundle = {"1.2", "34"});
  // Makes the application (the constructor already did; a test that seeds the settings first
  // calls it again).
  void make(ContentLoadServices load, std::optional<std::string> feed, BundleInfo bundle);
  // Runs the launch and waits for the first-run decision.
  bool launch(const QStringList& urls = {});
  ~TestApp();

  TestSettings settings;
  TempFolder data;
  FakeFileDialogs dialogs;
  FakeSceneViews sceneViews;
  RecordingPresenter presenter;
  std::unique_ptr<VistaformApp> app;
};

}  // namespace vf::app::testing
