#pragma once
// "Check for Updates…": the application's updater, started at launch with the feed address
// from the settings (none is built in), and what the menu and the windows show of it. A check
// only reads the feed and reports; nothing is downloaded, installed or run.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/update/feed_fetcher.h"
#include "platform/update/update_check.h"
#include "platform/update/update_texts.h"
#include "platform/update/updater_controller.h"

class QMessageBox;
class QSettings;

namespace vf::app {

// Shows the progress and the outcome of a check. The application uses message boxes; tests
// record what would be shown.
class UpdatePresenter {
 public:
  virtual ~UpdatePresenter() = default;
  // A check is running; `cancel` ends it (its result is then never shown).
  virtual void showChecking(std::function<void()> cancel) = 0;
  virtual void hideChecking() = 0;
  virtual void present(const update::UpdateMessage& message) = 0;
};

// Parentless, non-modal message boxes titled "Software Update". Release notes and failure
// reasons go into the details as plain text; "Open Download Page" opens only http(s) links.
class MessageBoxUpdatePresenter final : public UpdatePresenter {
 public:
  ~MessageBoxUpdatePresenter() override;
  void showChecking(std::function<void()> cancel) override;
  void hideChecking() override;
  void present(const update::UpdateMessage& message) override;

 private:
  QPointer<QMessageBox> checking_;
  QPointer<QMessageBox> result_;
};

// The feed address setting ("SUFeedURL"); read, never written. None when absent or blank.
std::optional<std::string> feedURLSetting(const QSettings& settings);

class UpdateCommands : public QObject {
  Q_OBJECT
 public:
  // Starts the updater at once. `presenter` must outlive this object.
  UpdateCommands(update::AppVersion version, std::optional<std::string> feedURL,
                 UpdatePresenter& presenter, update::FetchOptions options = {},
                 QObject* parent = nullptr);
  ~UpdateCommands() override;

  bool canCheckForUpdates() const;
  // Starts a check unless one cannot start now; its progress and result go to the presenter
  // on the GUI thread.
  void checkForUpdates();

  // Called on the GUI thread with every result shown (for tests).
  void setOnResult(std::function<void(const update::UpdateCheckResult&)> observer) {
    onResult_ = std::move(observer);
  }

  const update::UpdaterController& controller() const { return *controller_; }

 signals:
  void canCheckForUpdatesChanged();

 private:
  void deliver(const update::UpdateCheckResult& result);

  update::AppVersion version_;
  UpdatePresenter& presenter_;
  std::unique_ptr<update::UpdaterController> controller_;
  std::function<void(const update::UpdateCheckResult&)> onResult_;
};

}  // namespace vf::app
