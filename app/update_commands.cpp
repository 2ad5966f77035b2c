/*
 * Connects the updater controller to the user interface. UpdateCommands owns the controller,
 * starts it on construction and passes its callbacks through queued calls to its own thread, where
 * deliver hides the progress display, presents the outcome and then tells the observer. The
 * message box presenter keeps at most one current progress box and one current result box, both
 * non-modal, so its methods return while the boxes are still open.
 */
#include "app/update_commands.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

#include "platform/update/feed_address.h"

namespace vf::app {
namespace {

QString text(const std::string& value) {
  return QString::fromStdString(value);
}

QString translated(const char* key) {
  return QCoreApplication::translate("UpdateCommands", key);
}

QMessageBox* makeBox(QMessageBox::Icon icon, const QString& message) {
  auto* box = new QMessageBox(icon, translated(update::texts::windowTitle), message,
                              QMessageBox::NoButton, nullptr);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->setTextFormat(Qt::PlainText);
  return box;
}

}  // namespace

// --- MessageBoxUpdatePresenter

MessageBoxUpdatePresenter::~MessageBoxUpdatePresenter() {
  // The box has no parent to delete it. If it has already deleted itself, the QPointer is null and
  // the delete does nothing.
  delete checking_.data();
}

void MessageBoxUpdatePresenter::showChecking(std::function<void()> cancel) {
  hideChecking();
  QMessageBox* box = makeBox(QMessageBox::Information, translated(update::texts::checking));
  box->setStandardButtons(QMessageBox::Cancel);
  QObject::connect(box, &QMessageBox::rejected, box, [cancel = std::move(cancel)] { cancel(); });
  checking_ = box;
  box->show();
}

void MessageBoxUpdatePresenter::hideChecking() {
  if (QMessageBox* box = checking_.data()) {
    // Closing only schedules the box's deletion, so the pointer is cleared by hand; otherwise it
    // would refer to the closed box until the event loop runs.
    checking_.clear();
    box->disconnect();  // closing it is no cancel
    box->close();
  }
}

void MessageBoxUpdatePresenter::present(const update::UpdateMessage& message) {
  if (result_) result_->close();
  // Compared before translation, so the choice of icon does not depend on the language.
  const bool failed = message.text == update::texts::checkFailed;
  QMessageBox* box = makeBox(failed ? QMessageBox::Warning : QMessageBox::Information,
                             translated(message.text.c_str()));
  box->setInformativeText(text(message.informativeText));
  if (!message.details.empty()) box->setDetailedText(text(message.details));
  const std::optional<std::string> link = update::webLink(message.link);
  if (link) {
    QPushButton* open =
        box->addButton(translated(update::texts::openDownloadPage), QMessageBox::AcceptRole);
    box->addButton(translated(update::texts::later), QMessageBox::RejectRole);
    // Captured by value below, because the click comes after this method has returned.
    const QUrl target(text(*link));
    QObject::connect(open, &QPushButton::clicked, box,
                     [target] { QDesktopServices::openUrl(target); });
  } else {
    box->addButton(QMessageBox::Ok);
  }
  result_ = box;
  box->show();
}

// --- UpdateCommands

std::optional<std::string> feedURLSetting(const QSettings& settings) {
  const QString value =
      settings.value(QString::fromLatin1(update::feedURLSettingKey)).toString().trimmed();
  if (value.isEmpty()) return std::nullopt;
  return value.toStdString();
}

// version_ is copied before the parameter is moved into the controller. Members are initialised in
// the order of their declaration, so version_ must stay declared above controller_.
UpdateCommands::UpdateCommands(update::AppVersion version, std::optional<std::string> feedURL,
                               UpdatePresenter& presenter, update::FetchOptions options,
                               QObject* parent)
    : QObject(parent),
      version_(version),
      presenter_(presenter),
      controller_(std::make_unique<update::UpdaterController>(std::move(version),
                                                              std::move(feedURL), options)) {
  // The updater calls from its own thread; the menus hear of it on theirs.
  QPointer<UpdateCommands> self(this);
  // Installed before start(), so that changes during the start are reported too.
  controller_->setCanCheckForUpdatesChanged([self] {
    QMetaObject::invokeMethod(
        self.data(),
        [self] {
          if (self) emit self->canCheckForUpdatesChanged();
        },
        Qt::QueuedConnection);
  });
  controller_->start();
}

UpdateCommands::~UpdateCommands() {
  // The callback is removed first, so that the controller's own teardown has no callback into this
  // object, which is already being destroyed.
  controller_->setCanCheckForUpdatesChanged({});
  controller_.reset();
}

bool UpdateCommands::canCheckForUpdates() const {
  return controller_->canCheckForUpdates();
}

void UpdateCommands::checkForUpdates() {
  QPointer<UpdateCommands> self(this);
  const bool started =
      controller_->checkForUpdates([self](const update::UpdateCheckResult& result) {
        // Queued even when the controller answers at once. deliver therefore runs after
        // checkForUpdates has returned, and its hideChecking also closes a progress box shown
        // below for a check that finished in the meantime.
        QMetaObject::invokeMethod(
            self.data(),
            [self, result] {
              if (self) self->deliver(result);
            },
            Qt::QueuedConnection);
      });
  if (!started) return;
  // A check that could not run answered at once; only a real one shows progress.
  if (!controller_->canCheckForUpdates()) {
    // The presenter may keep this callback longer than this object lives, hence the guarded
    // pointer instead of a plain this.
    presenter_.showChecking([self] {
      if (self) self->controller_->cancel();
    });
  }
  emit canCheckForUpdatesChanged();
}

void UpdateCommands::deliver(const update::UpdateCheckResult& result) {
  presenter_.hideChecking();
  presenter_.present(update::updateMessage(result, version_));
  if (onResult_) onResult_(result);
}

}  // namespace vf::app
